// The hidden files a program of ours writes beside an output before putting it in place:
// named ".NAME.epd-tmp.PID.XXXXXX", so that a later run can tell one that a run of ours
// left when it was killed (its process gone) and remove it; and listed while they live, so
// that a stop by a signal can remove them even where nothing else can be done.
#pragma once

#include <string>
#include <vector>

namespace epdfile {

// The pattern of a temporary beside `target`, for mkstemp(3).
std::string temporary_pattern(const std::string& target);

// While a temporary lives its path is listed; `path` must stay valid until it is unlisted.
// Both are safe beside a signal handler that calls remove_listed_temporaries().
void list_temporary(const char* path);
void unlist_temporary(const char* path);
// Removes every listed temporary. Async-signal-safe.
void remove_listed_temporaries();

// A temporary that a run of ours left in `dir` when it ended without finishing: of any
// output, or only of `name` when it is given.
struct LeftTemporary {
  std::string path;
  long pid;  // the run's process, which has ended
};
// Removes them (a folder with what it holds), each said on standard error as
// "WHO: removed PATH, left by process PID, which ended without finishing".
std::vector<LeftTemporary> remove_left_temporaries(const std::string& dir, const std::string& name,
                                                   const char* who);

}  // namespace epdfile
