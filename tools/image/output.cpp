// Writing tables as C source, and writing files so that a failure leaves nothing behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "csource/c_table.h"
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

// "photo.h" becomes PHOTO_H; a name that starts with a digit gets a letter in front.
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

std::string system_error(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Closes and, unless released, removes the temporary file.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    // A hidden name beside the target; built with append, which g++ 12 does not misread.
    name_ = (dir / std::string(".").append(target.filename().string()).append(".XXXXXX")).string();
    fd_ = mkstemp(name_.data());
    if (fd_ < 0) {
      throw ImageError(system_error("cannot create a file there"));
    }
  }
  ~TemporaryFile() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    if (!kept_) {
      ::unlink(name_.c_str());
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void write_all(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        throw ImageError(system_error("cannot write"));
      }
      done += static_cast<std::size_t>(n);
    }
  }

  // mkstemp makes the file private; give it the permissions of any new file.
  void make_ordinary() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }

  void rename_to(const std::filesystem::path& target) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      throw ImageError(system_error("cannot write"));
    }
    if (::rename(name_.c_str(), target.c_str()) != 0) {
      throw ImageError(system_error("cannot write"));
    }
    kept_ = true;
  }

 private:
  std::string name_;
  int fd_ = -1;
  bool kept_ = false;
};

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

void write_file_atomically(const std::filesystem::path& path,
                           const std::vector<std::uint8_t>& bytes) {
  TemporaryFile file(path);
  file.write_all(bytes);
  file.make_ordinary();
  file.rename_to(path);
}

void write_files_atomically(const std::vector<OutputFile>& files) {
  std::vector<std::unique_ptr<TemporaryFile>> written;
  const OutputFile* current = nullptr;
  try {
    for (const OutputFile& file : files) {
      current = &file;
      written.push_back(std::make_unique<TemporaryFile>(file.path));
      written.back()->write_all(file.bytes);
      written.back()->make_ordinary();
    }
    // Renames within a folder that took a new file: only a vanished folder stops them.
    for (std::size_t i = 0; i < files.size(); ++i) {
      current = &files[i];
      written[i]->rename_to(files[i].path);
    }
  } catch (const ImageError& e) {
    throw ImageError(current->path.string() + ": " + e.what());
  }
}

}  // namespace epdimg
