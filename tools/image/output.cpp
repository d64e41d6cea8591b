// Writing tables as C source and headers, and writing outputs whole or not at all.
#include <cctype>
#include <memory>

#include "csource/c_table.h"
#include "files/output_file.h"
#include "tools/image/image.h"

namespace epdimg {
namespace {

constexpr int kBytesPerLine = 16;

// C++ gives the tables C linkage, so that C and C++ programs link them under one name. A
// const table inside an extern "C" block has internal linkage in C++ unless declared extern
// first; C warns about an extern definition; so each table is declared, then defined.
constexpr const char* kOpenLinkage = "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n";
constexpr const char* kCloseLinkage = "\n#ifdef __cplusplus\n}\n#endif\n";

std::string heading(const std::string& source_name) {
  return "// Made by epd-image from " + source_name +
         "; remake it with the tool rather than editing it.\n";
}

std::string declaration(const Table& table) {
  return "const unsigned char " + table.name + "[" + std::to_string(table.bytes.size()) + "]";
}

void append_table(std::string& out, const Table& table) {
  out += "\n// " + table.comment + "\n";
  out += "extern " + declaration(table) + ";\n";
  out += declaration(table) + " = {\n";
  for (std::size_t i = 0; i < table.bytes.size(); ++i) {
    out += i % kBytesPerLine == 0 ? "    " : " ";
    out += epdsrc::hex_byte(table.bytes[i]) + ",";
    if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == table.bytes.size()) {
      out += "\n";
    }
  }
  out += "};\n";
}

// "photo.h" becomes PHOTO_H; a name that starts with a digit gets a prefix.
std::string include_guard(const std::string& file_name) {
  std::string guard;
  for (char c : file_name) {
    const auto u = static_cast<unsigned char>(c);
    guard += std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '_';
  }
  if (guard.empty() || std::isdigit(static_cast<unsigned char>(guard[0]))) {
    guard.insert(0, "EPD_");
  }
  return guard;
}

}  // namespace

bool is_identifier(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
    return false;
  }
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
      return false;
    }
  }
  return true;
}

std::string c_source(const std::vector<Table>& tables, const std::string& source_name,
                     const std::string& include) {
  std::string out = heading(source_name);
  if (!include.empty()) {
    out += "#include \"" + include + "\"\n";
  }
  out += kOpenLinkage;
  for (const Table& table : tables) {
    append_table(out, table);
  }
  out += kCloseLinkage;
  return out;
}

std::string c_header(const std::vector<Table>& tables, const std::string& source_name,
                     const std::string& file_name) {
  const std::string guard = include_guard(file_name);
  std::string out = heading(source_name);
  out += "#ifndef " + guard + "\n#define " + guard + "\n";
  out += kOpenLinkage;
  for (const Table& table : tables) {
    out += "\n// " + table.comment + "\n";
    out += "extern " + declaration(table) + ";\n";
  }
  out += kCloseLinkage;
  out += "\n#endif  // " + guard + "\n";
  return out;
}

void write_output(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string error =
      epdfile::write_whole_file(path, bytes.data(), bytes.size(), epdfile::Dash::kIsStandardOutput);
  if (!error.empty()) {
    throw ImageError(error);
  }
}

void write_outputs(const std::vector<Output>& outputs) {
  // Every file is opened and written before any is put in place: the usual faults (no such
  // folder, no right to write there, a full disk) stop the run with nothing replaced.
  std::vector<std::unique_ptr<epdfile::OutputFile>> files;
  for (const Output& output : outputs) {
    files.push_back(
        std::make_unique<epdfile::OutputFile>(output.path, epdfile::Dash::kIsStandardOutput));
    files.back()->write(output.bytes.data(), output.bytes.size());
    if (!files.back()->ok()) {
      throw ImageError(output.path + ": " + files.back()->error());
    }
  }
  for (const auto& file : files) {
    if (!file->commit()) {
      throw ImageError(file->path() + ": " + file->error());
    }
  }
}

}  // namespace epdimg
