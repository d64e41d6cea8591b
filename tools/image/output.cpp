// Writing tables as C++ source, and writing the output whole or not at all.
#include <cctype>

#include "csource/c_table.h"
#include "files/output_file.h"
#include "tools/image/image.h"

namespace epdimg {
namespace {

constexpr int kBytesPerLine = 16;

void append_table(std::string& out, const Table& table) {
  out += "\n// " + table.comment + "\n";
  out += "extern \"C\" const unsigned char " + table.name + "[" +
         std::to_string(table.bytes.size()) + "] = {\n";
  for (std::size_t i = 0; i < table.bytes.size(); ++i) {
    out += i % kBytesPerLine == 0 ? "    " : " ";
    out += epdsrc::hex_byte(table.bytes[i]) + ",";
    if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == table.bytes.size()) {
      out += "\n";
    }
  }
  out += "};\n";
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
  std::string out = "// Made by epd-image from " + source_name +
                    "; remake it with the tool rather than editing it.\n";
  if (!include.empty()) {
    out += "#include \"" + include + "\"\n";
  }
  for (const Table& table : tables) {
    append_table(out, table);
  }
  return out;
}

void write_output(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string error =
      epdfile::write_whole_file(path, bytes.data(), bytes.size(), epdfile::Dash::kIsStandardOutput);
  if (!error.empty()) {
    throw ImageError(error);
  }
}

}  // namespace epdimg
