/*
 * Gives each path an identity and compares a new one with those kept so far, in the order they
 * were added. identify() takes device and inode from the system and, for names that are not open
 * streams, a canonical path as well. Each entry is a snapshot from its add(), so paths belong here
 * before the run creates its outputs.
 */
#include "files/path_clash.h"

#include <sys/stat.h>

#include <filesystem>

#include "files/streams.h"

namespace epdfile {
namespace {

namespace fs = std::filesystem;

bool writes(PathUse use) {
  return use != PathUse::kRead;
}

}  // namespace

RunPaths::Entry RunPaths::identify(const std::string& name, const std::string& path, PathUse use,
                                   OwnedName owns) {
  Entry e{name, use, owns, false, false, 0, 0, ""};
  struct stat st {};
  const int stream = use == PathUse::kRead && path == "-" ? 0 : named_stream(path);
  e.exists = stream >= 0 ? ::fstat(stream, &st) == 0 : ::stat(path.c_str(), &st) == 0;
  if (e.exists) {
    e.never_clashes = S_ISCHR(st.st_mode);
    e.device = st.st_dev;
    e.inode = st.st_ino;
  }
  if (stream < 0) {
    std::error_code error;
    e.canonical = fs::weakly_canonical(fs::absolute(path, error), error).string();
  }
  return e;
}

bool RunPaths::same_file(const Entry& a, const Entry& b) {
  // Once either exists, device and inode decide: hard links match under different canonical paths,
  // and a missing file never equals an existing one.
  if (a.exists || b.exists) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
  }
  return !a.canonical.empty() && a.canonical == b.canonical;
}

// Whether `file` is one of the files that `folder` writes or removes.
bool RunPaths::inside(const Entry& file, const Entry& folder) {
  if (folder.use != PathUse::kFolder || file.canonical.empty() || !folder.owns) {
    return false;
  }
  const fs::path path(file.canonical);
  if (!folder.owns(path.filename().string())) {
    return false;
  }
  // The direct parent is compared by identity, so a folder reached through a link still matches;
  // files in deeper folders do not.
  const Entry parent = identify("", path.parent_path().string(), PathUse::kFolder, nullptr);
  return same_file(parent, folder);
}

std::string Clash::sentence(const std::string& name) const {
  return name + (in_folder ? " and " + with + " are a folder and one of its files"
                           : " is the same file as " + with);
}

Clash RunPaths::add(const std::string& name, const std::string& path, PathUse use, OwnedName owns) {
  const Entry entry = identify(name, path, use, owns);
  for (const Entry& earlier : entries_) {
    if ((!writes(use) && !writes(earlier.use)) || entry.never_clashes || earlier.never_clashes) {
      continue;
    }
    if (same_file(entry, earlier)) {
      return {earlier.name, false};
    }
    // Tried both ways round, since a folder may be added before or after its file.
    if (inside(entry, earlier) || inside(earlier, entry)) {
      return {earlier.name, true};
    }
  }
  entries_.push_back(entry);
  return {};
}

RunPaths& program_paths() {
  static RunPaths paths;
  return paths;
}

}  // namespace epdfile
