// Starting programs, timing them, and finding ImageMagick.
#include "bench/support/processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace epdbench {
namespace {

namespace fs = std::filesystem;

// Starts `argv` with its output to `out_fd` (and its errors away); the process id, or -1.
pid_t spawn(const std::vector<std::string>& argv, int out_fd) {
  std::vector<char*> args;
  for (const std::string& a : argv) {
    // The pointers borrow the strings of `argv`, which outlive the call; the cast only meets
    // posix_spawn's signature.
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so args[0] has to be a path. It returns an error number, and
  // `pid` is not to be relied on after a failure, hence the reset to -1.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for `pid`; whether it exited with 0. `usage` gets what it used.
bool exited_cleanly(pid_t pid, rusage* usage = nullptr) {
  int status = 0;
  rusage ignored{};
  // The test of `pid` comes first because wait4 takes -1 to mean any child: after a failed spawn
  // it could otherwise collect some other process. A program killed by a signal fails WIFEXITED
  // and counts as not clean.
  return pid > 0 && wait4(pid, &status, 0, usage ? usage : &ignored) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// What the program prints on standard output.
std::string output_of(const std::vector<std::string>& argv) {
  char name[] = "/tmp/epd-bench-out-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    return "";
  }
  const bool ok = exited_cleanly(spawn(argv, fd));
  close(fd);
  // The file is opened anew by name because the child shared the offset of `fd` and left it at the
  // end of its output. It is removed whether or not the program succeeded.
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(name);
  return ok ? text.str() : "";
}

// A file shorter than two bytes, or one that cannot be opened, leaves zeros in `head` and so is no
// script.
bool is_script(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[2] = {};
  in.read(head, 2);
  return head[0] == '#' && head[1] == '!';
}

}  // namespace

std::optional<RunCost> run_measured(const std::vector<std::string>& argv) {
  const int null = open("/dev/null", O_WRONLY);
  rusage usage{};
  const auto start = std::chrono::steady_clock::now();
  const bool ok = exited_cleanly(spawn(argv, null), &usage);
  const auto end = std::chrono::steady_clock::now();
  close(null);
  if (!ok) {
    return std::nullopt;
  }
  // ru_maxrss of 51200 becomes 50 MB.
  return RunCost{std::chrono::duration<double, std::milli>(end - start).count(),
                 static_cast<double>(usage.ru_maxrss) / 1024};  // kilobytes on Linux
}

std::optional<double> run_timed(const std::vector<std::string>& argv) {
  const std::optional<RunCost> cost = run_measured(argv);
  if (!cost) {
    return std::nullopt;
  }
  return cost->ms;
}

std::string find_program(const Wanted& wanted) {
  const auto says = [&](const std::string& program) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), wanted.asked.begin(), wanted.asked.end());
    return output_of(argv).find(wanted.answer) != std::string::npos;
  };
  if (const char* chosen = std::getenv(wanted.setting); chosen && *chosen) {
    // A setting that is present decides alone: if its program does not answer as wanted, the
    // result is empty and PATH is not searched.
    return says(chosen) ? chosen : "";
  }
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry in PATH means the current folder.
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / wanted.name;
    std::error_code error;
    // The order matters: says() runs the candidate, so the checks that only look at the file come
    // first. The error code keeps an unreadable folder from throwing.
    if (fs::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0 &&
        !is_script(candidate) && says(candidate.string())) {
      return candidate.string();
    }
  }
  return "";
}

std::string first_line(const std::vector<std::string>& argv) {
  const std::string text = output_of(argv);
  // Without a newline find() gives npos, and substr then returns the whole text.
  return text.substr(0, text.find('\n'));
}

// Sorts its own copy, so the caller's order stays. For 4, 1, 3, 2 the sorted middle pair is 2 and
// 3 and the result 2.5; for three values it is the one at index 1.
double median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace epdbench
