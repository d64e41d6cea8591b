// The standard streams as a program of ours uses them: paths that name a stream already
// open, descriptors 0 to 2 that must be open before any file is, and a last check that
// what went to standard output got there.
#pragma once

#include <string_view>

namespace epdfile {

// The descriptor that `path` names: "-" and /dev/stdout standard output, /dev/stderr
// standard error, /dev/stdin standard input, /dev/fd/N and /proc/self/fd/N descriptor N;
// -1 for any other path. Such a stream is written in place, never replaced.
int named_stream(std::string_view path);

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later takes the place of a standard stream (and gets its messages).
void open_closed_standard_streams();

// Flushes standard output and checks that everything written to it got there; false, with
// "WHO: cannot write standard output: why" on standard error, when it did not.
bool standard_output_written(const char* who);

// A tool's exit status: `status`, or 1 in place of 0 when its standard output failed.
int exit_status(int status, const char* who);

// What every tool does first: the standard streams opened where they are closed, and the
// signals that stop a run caught, so that none leaves a temporary file behind.
void start_tool();

}  // namespace epdfile
