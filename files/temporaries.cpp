/*
 * A temporary carries its target's name and its process's number, which lets a later sweep of the
 * folder tell which process left it. Paths of living temporaries also stand in a fixed table of
 * atomic slots, which the signal path can walk without locking or allocating.
 */
#include "files/temporaries.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "files/printable.h"

namespace epdfile {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMark = ".epd-tmp.";
constexpr std::size_t kRandomPart = 6;  // mkstemp's XXXXXX

// Enough for every output of a run open at once: the trace, log, waveform, a frame and its
// page. A temporary beyond them is only not removed on a stop.
constexpr int kListed = 32;
// A null slot is free; the pointers are borrowed from the callers.
std::atomic<const char*> listed[kListed];

// The process of a temporary's name ".NAME.epd-tmp.PID.XXXXXX", with NAME when `name` is
// given; -1 for any other name.
long pid_of(std::string_view file, const std::string& name) {
  // The shortest name, such as ".a.epd-tmp.7.AbCdEf", has 2 + 9 + 2 + 6 = 19 characters.
  if (file.size() < 2 + kMark.size() + 2 + kRandomPart || file[0] != '.' ||
      file[file.size() - kRandomPart - 1] != '.') {
    return -1;
  }
  // The last mark counts, so a NAME may itself contain the mark.
  const std::size_t mark = file.rfind(kMark, file.size() - kRandomPart - 1);
  if (mark == std::string_view::npos || mark < 2 ||
      (!name.empty() && file.substr(1, mark - 1) != name)) {
    return -1;
  }
  // In ".out.epd-tmp.4711.AbCdEf" the mark is at 4, so the digits start at 13 and number 24 - 6 -
  // 1 - 4 - 9 = 4.
  const std::string_view digits =
      file.substr(mark + kMark.size(), file.size() - kRandomPart - 1 - mark - kMark.size());
  long pid = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // Zero and negative numbers are refused because kill() takes them for process groups.
  return error == std::errc() && end == digits.data() + digits.size() && pid > 0 ? pid : -1;
}

bool has_ended(long pid) {
  // Signal 0 only probes. Failure with EPERM means the process lives under another user, so ESRCH
  // alone counts as ended.
  return pid != static_cast<long>(::getpid()) && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
         errno == ESRCH;
}

}  // namespace

std::string temporary_pattern(const std::string& target) {
  const fs::path path(target);
  const fs::path dir = path.has_parent_path() ? path.parent_path() : ".";
  return (dir / ("." + path.filename().string() + std::string(kMark) + std::to_string(::getpid()) +
                 ".XXXXXX"))
      .string();
}

void list_temporary(const char* path) {
  for (auto& slot : listed) {
    // Reset for each slot, since a failed exchange overwrites it with the slot's value.
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) {
      return;
    }
  }
}

void unlist_temporary(const char* path) {
  for (auto& slot : listed) {
    // Pointers are compared, not text: pass the very pointer that was listed.
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr)) {
      return;
    }
  }
}

void remove_listed_temporaries() {
  for (auto& slot : listed) {
    if (const char* path = slot.load()) {
      ::unlink(path);
    }
  }
}

std::vector<LeftTemporary> remove_left_temporaries(const std::string& dir, const std::string& name,
                                                   const char* who) {
  std::vector<LeftTemporary> removed;
  std::error_code error;
  // A folder that cannot be opened yields no entries, hence an empty result.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.empty() ? "." : dir, error)) {
    const long pid = pid_of(entry.path().filename().string(), name);
    if (pid < 0 || !has_ended(pid)) {
      continue;
    }
    std::error_code ignored;
    if (fs::remove_all(entry.path(), ignored) > 0) {
      removed.push_back({entry.path().string(), pid});
      std::fprintf(stderr, "%s: removed %s, left by process %ld, which ended without finishing\n",
                   who, printable(entry.path().string()).c_str(), pid);
    }
  }
  return removed;
}

}  // namespace epdfile
