// The state files fuzzed: any text as the emulated panel's state (EPD_SIM_STATE) and as the
// refresh policy's (epd-show --update), as it comes and with its check line made to match,
// so that the fields behind the check are read too. Beyond what the sanitizers catch:
//   - a text is refused with a reason in words, or read as a state;
//   - a state read writes out as a text that reads back as the same state.
// The seeds are files the programs wrote (EPD_SIM_STATE=panel-asleep epd-show --update
// --state policy-known assets/test_card.png), one cut short, and a file of another kind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "epd/shown_file.h"
#include "files/record_file.h"
#include "sim/outputs/state_file.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "state fuzzer: %s\n", what);
  std::abort();
}

// The text with its last line replaced by a check line that matches what comes before.
std::string with_check(const std::string& text) {
  const std::size_t last = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
  const std::string body = last == std::string::npos ? std::string() : text.substr(0, last + 1);
  const std::uint32_t crc = epdfile::crc32(body.data(), body.size());
  char line[32];
  std::snprintf(line, sizeof line, "check %08X\n", static_cast<unsigned>(crc));
  return body + line;
}

void panel_state(const std::string& text) {
  std::string problem;
  const auto state = epdsim::parse_state(text, problem);
  if (!state) {
    if (problem.empty()) {
      fail("a panel state was refused without a reason");
    }
    return;
  }
  std::string again;
  if (epdsim::parse_state(epdsim::state_text(*state), again) != state) {
    fail("a panel state does not read back as itself");
  }
}

bool same(const EPD_Shown& a, const EPD_Shown& b) {
  return std::memcmp(a.black, b.black, sizeof a.black) == 0 &&
         std::memcmp(a.red, b.red, sizeof a.red) == 0 && a.known == b.known &&
         a.partial_count == b.partial_count && a.full_ms == b.full_ms && a.shown_ms == b.shown_ms;
}

// A file of this process's own, in memory where the system has a folder for that: a file
// rewritten on a disk is flushed to it at every turn.
std::string scratch_path() {
  const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(folder) + "/epd-fuzz-state-" + std::to_string(getpid());
}

// The policy's state is read from a file.
void policy_state(const std::string& text) {
  static const std::string path = scratch_path();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
      std::fclose(file) != 0) {
    fail("cannot write the input to a file");
  }
  static EPD_Shown shown;
  static EPD_Shown again;
  char problem[256] = "";
  const int read = EPD_Shown_Read(path.c_str(), &shown, problem, sizeof problem);
  if (read == EPD_SHOWN_FILE_REFUSED && problem[0] == '\0') {
    fail("a policy state was refused without a reason");
  }
  if (read == EPD_SHOWN_FILE_READ &&
      (EPD_Shown_Write(path.c_str(), &shown, problem, sizeof problem) != 0 ||
       EPD_Shown_Read(path.c_str(), &again, problem, sizeof problem) != EPD_SHOWN_FILE_READ ||
       !same(shown, again))) {
    fail("a policy state does not read back as itself");
  }
  std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string checked = with_check(text);
  panel_state(text);
  panel_state(checked);
  policy_state(text);
  policy_state(checked);
  return 0;
}
