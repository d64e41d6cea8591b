// The paths one run reads and writes, compared before anything is written: an output on
// an input, or two outputs on one file, would lose one of them. Two paths are one file when
// they are the same path after links and dots, or name the same file by device and inode
// (a hard link, a descriptor; "-" is standard input when read, standard output when
// written). Terminals and other character devices (/dev/null) can take
// any number of writers and never clash.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace epdfile {

enum class PathUse {
  kRead,       // read only: never clashes with another read
  kWrite,      // written
  kReadWrite,  // read at the start and written at the end
  kFolder,     // a folder that is written into: it clashes with its own files (`owns`)
};

// For a folder: whether a file of this name inside it is one the folder writes or removes.
using OwnedName = bool (*)(std::string_view name);

// An earlier path that a new one clashes with.
struct Clash {
  std::string with;  // its name
  bool in_folder;    // one of the two is a file of the other, a folder; else the same file
  explicit operator bool() const { return !with.empty(); }
  // "NAME is the file of WITH", "NAME is a file of the folder WITH", or the other way.
  std::string sentence(const std::string& name) const;
};

class RunPaths {
 public:
  // Adds a path, named as the user gave it ("--log FILE", "EPD_SIM_LOG=FILE"). Returns the
  // earlier path that it clashes with, and then does not keep it.
  Clash add(const std::string& name, const std::string& path, PathUse use,
            OwnedName owns = nullptr);

 private:
  struct Entry {
    std::string name;
    PathUse use;
    OwnedName owns;
    bool exists;
    bool never_clashes;  // a character device
    unsigned long device;
    unsigned long inode;
    std::string canonical;
  };
  static Entry identify(const std::string& name, const std::string& path, PathUse use,
                        OwnedName owns);
  static bool same_file(const Entry& a, const Entry& b);
  static bool inside(const Entry& file, const Entry& folder);

  std::vector<Entry> entries_;
};

// The paths that the program itself reads and writes (epd-show's picture and state file),
// added before its board starts: the emulated board, which runs inside the program, starts
// its own comparison from them and refuses an output of its own on one of them.
RunPaths& program_paths();

}  // namespace epdfile
