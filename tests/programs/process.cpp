/*
 * Builds one shell command from a program, its arguments and its settings, runs it and reads back
 * its exit status and output. Both streams go to files in a temporary folder local to the call, so
 * they are read before it returns.
 */
#include "tests/programs/process.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace epdtest {
namespace {

// A word for the shell, in single quotes.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    // A quote cannot be escaped inside single quotes, so it's becomes 'it'\''s': close, escaped
    // quote, reopen.
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

std::string text_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ProcessRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment) {
  TempDir streams;
  // env takes leading NAME=value words as settings and the next word as the program, so the
  // settings come first.
  std::string command = "env";
  for (const std::string& setting : environment) {
    command += " " + quoted(setting);
  }
  command += " " + quoted(program);
  for (const std::string& arg : args) {
    command += " " + quoted(arg);
  }
  command += " </dev/null >" + quoted((streams / "out").string()) + " 2>" +
             quoted((streams / "err").string());
  const int status = std::system(command.c_str());
  ProcessRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = text_of(streams / "out");
  run.err = text_of(streams / "err");
  return run;
}

}  // namespace epdtest
