// What a person gets out of a run: the PNG frames and their page, the command log, the
// waveform, the terminal preview and the lines on standard error.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "epd/2in13_epd.h"
#include "files/output_file.h"
#include "panel/facts.h"
#include "sim/outputs/frames.h"
#include "sim/outputs/frames_manifest.h"
#include "sim/outputs/preview.h"
#include "tests/support/panel_script.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using epdsim::Colour;
using epdtest::Stream;

// A file that cannot be opened gives an empty string, not an error. A check that some text is
// absent would then pass too, so the tests also look for text that must be there.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Three bytes per pixel, red, green, blue, rows from the top with no padding between them. Width
// and height stay 0 when the image could not be opened, so callers assert the size before they
// index.
struct Png {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<png_byte> rgb;
};

// Reads in libpng's two steps: the first call takes the size from the header, the second decodes
// into a buffer of that size. Failures are added without stopping, because gtest's fatal
// assertions need a function that returns void.
Png read_png(const fs::path& path) {
  png_image image{};
  // libpng refuses the structure unless the version is set and the rest starts as zeros.
  image.version = PNG_IMAGE_VERSION;
  Png out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return out;
  }
  // The format must be chosen before the buffer is sized, since PNG_IMAGE_SIZE depends on it: 250
  // x 122 pixels at 3 bytes make 91,500 bytes.
  image.format = PNG_FORMAT_RGB;
  out.width = image.width;
  out.height = image.height;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, which the index arithmetic of the callers
  // relies on. If decoding fails the buffer still has its full size, so indexing it stays in
  // bounds.
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
  }
  return out;
}

// The control byte selects the kind of refresh and the activation starts it, so the order matters.
// Waiting for the panel at the end lets callers send the next commands straight away.
void refresh(Stream& s, std::uint8_t control) {
  s.send(EPD_CMD_UPDATE_CONTROL, {control});
  s.command(EPD_CMD_MASTER_ACTIVATION);
  s.wait_ready();
}

// A picture with all three colours: a black stripe and a red block.
void draw_something(Stream& s) {
  s.move_to(0, 20);
  // A 0 bit is black here, so the three bytes give 8 + 8 + 4 = 20 black pixels.
  s.send(EPD_CMD_WRITE_BLACK, {0x00, 0x00, 0x0F});
  s.move_to(5, 200);
  // The red memory has the opposite sense, a 1 bit is red: 0xFF gives 8 pixels and 0x3C gives 4,
  // so 12 in all.
  s.send(EPD_CMD_WRITE_RED, {0xFF, 0x3C});
}

// Compares the file with the panel's own picture pixel by pixel, then counts the inks, because two
// blank pictures would also agree with each other.
TEST(Frames, EachDisplayedFrameIsAPngOfWhatThePanelShows) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.out_dir = dir.string();
  Stream s(settings);
  draw_something(s);
  refresh(s, EPD_UPDATE_FULL);
  const epdsim::Picture shown = s.panel().shown();

  const Png png = read_png(dir / "001-full.png");
  ASSERT_EQ(png.width, 250u);
  ASSERT_EQ(png.height, 122u);
  int red = 0, black = 0;
  for (int y = 0; y < 122; ++y) {
    for (int x = 0; x < 250; ++x) {
      // Row-major index, three bytes per pixel: pixel (20, 121) starts at (121 * 250 + 20) * 3 =
      // 90,810.
      const std::size_t i = (static_cast<std::size_t>(y) * 250 + static_cast<std::size_t>(x)) * 3;
      const epdsim::Rgb expected = epdsim::rgb(shown.at(x, y));
      ASSERT_EQ(epdsim::Rgb({png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]}), expected)
          << "pixel " << x << ", " << y;
      red += shown.at(x, y) == Colour::kRed;
      black += shown.at(x, y) == Colour::kBlack;
    }
  }
  EXPECT_EQ(black, 20);
  EXPECT_EQ(red, 12);
  EXPECT_EQ(shown.at(20, 121), Colour::kBlack);  // memory (0, 20): landscape (20, 121)
}

// Leftovers named in the manifest must be gone after a new run, while files the manifest does not
// name must survive, even one whose name merely starts like a frame's.
TEST(Frames, NamesCarryTheKindAndThePageShowsThemInOrder) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  for (const char* left : {"009-full.png", "010-fast.png", "011-base.png", "012-partial.png",
                           "012-partial-ghosts.png", "1000-full.png", "index-2.html"}) {
    // The temporary stream is closed at the end of the statement, so each leftover is on disk
    // before the run starts.
    std::ofstream(dir / left) << "left by an earlier run";
    // The manifest holds one name per line, so it is opened for appending; a plain open would keep
    // just the last name.
    std::ofstream(dir / epdsim::kFramesManifest, std::ios::app) << left << "\n";
  }
  std::ofstream(dir / "notes.txt") << "not ours";
  std::ofstream(dir / "012-partial.png.txt") << "not ours either";
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.out_dir = dir.string();
  {
    Stream s(settings);
    // Five refreshes make four frames: the one with EPD_UPDATE_LOAD_WRITTEN yields no picture and
    // takes no number, so the partial refresh after it is frame 3.
    for (std::uint8_t control : {EPD_UPDATE_FAST, EPD_UPDATE_BASE_MAP, EPD_UPDATE_LOAD_WRITTEN,
                                 EPD_UPDATE_PARTIAL, EPD_UPDATE_FULL}) {
      refresh(s, control);
    }
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files.push_back(entry.path().filename().string());
  }
  // A directory iterator gives names in no particular order, so they are sorted before the
  // comparison. The manifest's name sorts ahead of the digits.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{epdsim::kFramesManifest, "001-fast.png",
                                             "002-base.png", "003-partial.png", "004-full.png",
                                             "012-partial.png.txt", "index.html", "notes.txt"}));
  const std::string page = read_file(dir / "index.html");
  std::size_t at = 0;
  for (const char* want :
       {"<img src=\"001-fast.png\"", "#1 &middot; fast", "control C7", "<img src=\"002-base.png\"",
        "control F4", "<img src=\"003-partial.png\"", "#3 &middot; partial", "control FF",
        "<img src=\"004-full.png\"", "#4 &middot; full", "control F7"}) {
    // Each search starts where the last match was found, so the texts have to appear in the listed
    // order and not just somewhere on the page.
    const std::size_t found = page.find(want, at);
    ASSERT_NE(found, std::string::npos) << want << " (in order)";
    at = found;
  }
  EXPECT_NE(page.find("image-rendering: pixelated"), std::string::npos);
  // Frames are shown at three times their size: 250 * 3 = 750 and 122 * 3 = 366.
  EXPECT_NE(page.find("width=\"750\" height=\"366\""), std::string::npos);
  EXPECT_NE(page.find("#2 &middot; base &middot; 8.0"), std::string::npos)
      << "virtual time: the fast refresh kept the panel busy for 8 s";
}

// Draws eight black pixels with one partial refresh and takes them back with a second. With kKeep
// and an unchanged red memory the second refresh leaves them on the panel, which gives a known
// ghost of eight pixels to look for in the page, the log lines and the overlay.
TEST(Frames, APartialFrameShowsWhatItChangedItsGhostsAndItsLogLines) {
  const epdtest::TempDir scratch;
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.out_dir = scratch.path().string();
  settings.partial = epdsim::PartialModel::kKeep;
  {
    Stream s(settings);
    s.fill(EPD_CMD_WRITE_BLACK, 0xFF);
    s.fill(EPD_CMD_WRITE_RED, 0xFF);  // the previous picture: white
    s.move_to(2, 10);
    // Byte column 2 holds pixel columns 16 to 23, and a column c shows at landscape y = 121 - c,
    // hence y 98 to 105. On the page the marker is at 10 * 3 + 1 = 31 from the left and 98 * 3 + 1
    // = 295 from the top, 8 * 3 = 24 high.
    s.send(EPD_CMD_WRITE_BLACK, {0x00});  // eight black pixels
    refresh(s, EPD_UPDATE_PARTIAL);
    // The write moved the address on, so it has to be set again to reach the same byte.
    s.move_to(2, 10);
    s.send(EPD_CMD_WRITE_BLACK, {0xFF});  // white again, but the red memory was kept
    refresh(s, EPD_UPDATE_PARTIAL);
  }
  // The list has no manifest in it, although the folder holds one: visible_files leaves it out.
  EXPECT_EQ(scratch.visible_files(),
            (std::vector<std::string>{"001-partial.png", "002-partial-ghosts.png",
                                      "002-partial.png", "index.html"}));
  const std::string page = read_file(scratch / "index.html");
  // Memory row 10, pixel columns 16 to 23: landscape x 10, y 98 to 105, enlarged 3.
  EXPECT_NE(page.find("class=\"changed\" title=\"changed by this refresh\" "
                      "style=\"left:31px;top:295px;width:3px;height:24px\""),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<img class=\"ghosts\" src=\"002-partial-ghosts.png\""), std::string::npos);
  EXPECT_NE(page.find("<label class=\"ghost-toggle\"><input type=\"checkbox\">show the 8 ghost "
                      "pixels in green</label>"),
            std::string::npos);
  EXPECT_NE(page.find("<a class=\"partial ghosts\" href=\"#frame-2\">2 partial &middot; "
                      "ghosts</a>"),
            std::string::npos);
  // The checks below search from the second frame onwards, so that text belonging to the first
  // frame, such as its marker for changed pixels, cannot satisfy or spoil them.
  const std::size_t second = page.find("<img src=\"002-partial.png\"");
  ASSERT_NE(second, std::string::npos);
  for (const char* line :
       {"24 write black memory: 1 bytes covering memory rows 10-10, byte columns 2-2",
        "refresh: frame 2, partial",
        "REPORT ghosts: 8 pixels left from an earlier picture at landscape x "
        "10-10, y 98-105"}) {
    EXPECT_NE(page.find(line, second), std::string::npos) << line;
  }
  EXPECT_EQ(page.find("class=\"changed\"", second), std::string::npos)
      << "the second refresh changed nothing";
  const Png ghosts = read_png(scratch / "002-partial-ghosts.png");
  ASSERT_EQ(ghosts.width, 250u);
  std::size_t marked = 0;
  for (std::size_t i = 0; i < ghosts.rgb.size(); i += 3) {
    // The bytes run red, green, blue. White has a high red value, black and red have a low green
    // one, so only the overlay's green passes both limits.
    marked += ghosts.rgb[i + 1] > 0x80 && ghosts.rgb[i] < 0x40;  // green: no ink's colour
  }
  EXPECT_EQ(marked, 8u);
}

// A long run holds one page of frames at a time: the page fills, is written a last time
// with the way to the next, and the next begins.
// While the run lasts the page reloads itself; at the end it is still, with an index of its
// frames to jump to, a switch for every ghost overlay and a legend of the folder's files.
TEST(Frames, ThePageFollowsTheRunUntilItEnds) {
  const epdtest::TempDir scratch;
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.out_dir = scratch.path().string();
  const std::string follows = "location.reload()";
  {
    Stream s(settings);
    // The page already exists once the stream is constructed, before any refresh, so a reader can
    // open it at the start of a run.
    EXPECT_NE(read_file(scratch / "index.html").find(follows), std::string::npos)
        << "the page before the first frame";
    refresh(s, EPD_UPDATE_FULL);
    // Read while the stream is still alive: the end of its scope ends the run, and the page is
    // then written without the reload.
    const std::string during = read_file(scratch / "index.html");
    EXPECT_NE(during.find(follows), std::string::npos);
    EXPECT_NE(during.find("The run goes on: this page follows it"), std::string::npos);
    refresh(s, EPD_UPDATE_FAST);
  }
  const std::string page = read_file(scratch / "index.html");
  EXPECT_EQ(page.find(follows), std::string::npos);
  EXPECT_EQ(page.find("The run goes on"), std::string::npos);
  for (const char* want :
       {"<nav class=\"index\" id=\"index\"", "<a class=\"full\" href=\"#frame-1\">1 full</a>",
        "<a class=\"fast\" href=\"#frame-2\">2 fast</a>", "<div class=\"shot\" id=\"frame-2\">",
        "<input type=\"checkbox\" id=\"all-ghosts\">", "<dt>NNN-partial-ghosts.png</dt>",
        "<dt>.epd-sim-frames</dt>", "<dt>.epd-lock</dt>"}) {
    EXPECT_NE(page.find(want), std::string::npos) << want;
  }
}

// Runs three frames past a full page. The texts below spell out 500, 501 and 503, so they hold for
// a kFramesPerPage of 500 and must be changed along with it.
TEST(Frames, ALongRunsFramesGoOnPagesOfTheirOwn) {
  const epdtest::TempDir scratch;
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.out_dir = scratch.path().string();
  const int frames = epdsim::FrameFolder::kFramesPerPage + 3;
  {
    Stream s(settings);
    for (int i = 0; i < frames; ++i) {
      refresh(s, EPD_UPDATE_FULL);
    }
  }
  const std::string first = read_file(scratch / "index.html");
  const std::string second = read_file(scratch / "index-2.html");
  // Counts occurrences by searching again one character after each match; a text that does not
  // occur gives 0.
  const auto count = [](const std::string& page, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count(first, "<figure>"), epdsim::FrameFolder::kFramesPerPage);
  EXPECT_EQ(count(second, "<figure>"), 3u);
  EXPECT_NE(first.find("Frames 1 to 500 of the run &middot; <a href=\"index-2.html\">later "
                       "frames</a>"),
            std::string::npos);
  EXPECT_NE(second.find("Frames 501 to 503 of the run &middot; <a href=\"index.html\">earlier "
                        "frames</a></p>"),
            std::string::npos);
  EXPECT_NE(second.find("<img src=\"503-full.png\""), std::string::npos);
  // A page is made only when there are frames for it, so three frames on the second page must not
  // bring a third.
  EXPECT_FALSE(fs::exists(scratch / "index-3.html"));
}

TEST(Frames, AFolderThatCannotBeMadeIsSaidAndTheRunGoesOn) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  // A regular file stands where a directory would be needed, so creating a folder below it fails
  // whatever the user's permissions, even for root.
  std::ofstream(dir / "file") << "x";
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.out_dir = (dir / "file" / "frames").string();
  testing::internal::CaptureStderr();
  Stream s(settings);
  refresh(s, EPD_UPDATE_FULL);
  // The capture ends while the stream is still alive, so the message has to come during the run
  // and not with its end.
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot make the frames folder"), std::string::npos) << err;
  EXPECT_EQ(s.panel().frames().size(), 1u);
}

// Sends a small script of raw commands and checks how the log decodes them. The log is read after
// the stream's scope has closed, when it is complete.
TEST(Log, OneDecodedLinePerCommandWithWritesRefreshesAndReports) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.log_path = (dir / "panel.log").string();
  {
    Stream s(settings);
    s.reset_pulse();
    // C marks a command byte and D a data byte. In the Y window only the lowest bit of the high
    // byte counts: 3E F9 is 256 + 62 = 318 and 1E F9 is 256 + 30 = 286. The counter bytes BB 00
    // are row 187.
    s.run("C11 D02 C44 D0A D03 C45 D3E DF9 D1E DF9 C4E D0A C4F DBB D00 C24");
    // The window runs from byte column 10 down to 3, eight bytes a row, so sixteen bytes fill rows
    // 187 and 188 and the logged area spans exactly two rows.
    for (int i = 0; i < 16; ++i) {
      s.data(0x00);
    }
    refresh(s, EPD_UPDATE_PARTIAL);
    // An unknown command, then two transfers without chip select. The second of those is folded
    // into a repeat line, \"2 times in a row\", instead of being reported in full again.
    s.run("C99 X00 X00");
  }
  const std::string log = read_file(dir / "panel.log");
  for (const char* want : {
           "reset line high",
           "11 data entry mode: 02 (X decrements, Y increments, X moves first)",
           "44 memory X window: 0A 03 (X window byte columns 10 to 3)",
           "45 memory Y window: 3E F9 1E F9 (Y window memory rows 318 to 286)",
           "4F memory Y counter: BB 00 (Y counter at memory row 187)",
           "24 write black memory: 16 bytes covering memory rows 187-188, byte columns 3-10",
           "22 display update control 2: FF (selects a partial update)",
           "refresh: frame 1, partial (control FF, display mode 2), busy 0.400 s",
           "REPORT unknown-command: unknown command 99",
           "REPORT no-chip-select:",
           "REPORT no-chip-select above: 2 times in a row",
           "end: 1 refresh shown (0 full, 0 fast, 0 base, 1 partial)",
       }) {
    EXPECT_NE(log.find(want), std::string::npos) << "missing: " << want << "\n" << log;
  }
}

// The driver output control names the last gate line; the log says how many lines that is.
TEST(Log, DriverOutputControlCountsItsGateLines) {
  const epdtest::TempDir scratch;
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.log_path = (scratch.path() / "panel.log").string();
  {
    Stream s(settings);
    s.reset_pulse();
    // The first two data bytes are the last gate line, low byte first, and lines count from 0: F9
    // 00 is 249, so 250 lines; 27 01 is 0x127 = 295, so 296; 00 00 is still one line. The third
    // byte is the scan setting.
    s.run("C01 DF9 D00 D00 C01 D27 D01 D01 C01 D00 D00 D00");
  }
  const std::string log = read_file(scratch.path() / "panel.log");
  for (const char* want : {
           "01 driver output control: F9 00 00 (250 gate lines, scan 00)",
           "01 driver output control: 27 01 01 (296 gate lines, scan 01)",
           "01 driver output control: 00 00 00 (1 gate lines, scan 00)",
       }) {
    EXPECT_NE(log.find(want), std::string::npos) << "missing: " << want << "\n" << log;
  }
}

// ---- The waveform -----------------------------------------------------------------------

struct Change {
  // In units of the file's timescale, which the test requires to be 1 ns.
  std::uint64_t time;
  std::string name;
  // '0', '1', or 'x' for a level not yet known.
  char value;
};

struct Vcd {
  std::string timescale;
  std::vector<Change> changes;
};

// A small reader of the subset of the format that waveform viewers share.
Vcd parse_vcd(const std::string& text) {
  Vcd vcd;
  std::map<std::string, std::string> names;
  std::istringstream in(text);
  std::uint64_t now = 0;
  bool timestamps_rise = true;
  for (std::string word; in >> word;) {
    if (word == "$timescale") {
      // The parts are joined without spaces, so \"1 ns\" and \"1ns\" both read as \"1ns\".
      for (std::string part; in >> part && part != "$end";) {
        vcd.timescale += part;
      }
    } else if (word == "$var") {
      std::string type, width, id, name, end;
      in >> type >> width >> id >> name >> end;
      // Value changes carry just the short identifier, so the declarations must come before them
      // for the names to be found.
      names[id] = name;
    } else if (word[0] == '#') {
      const std::uint64_t t = std::stoull(word.substr(1));
      // Each timestamp must be later than the one before. The first is let through while no change
      // has been read, because it may be 0, the same as the starting value of now.
      timestamps_rise = timestamps_rise && (vcd.changes.empty() || t > now);
      now = t;
    } else if (word[0] == '0' || word[0] == '1' || word[0] == 'x') {
      // A one-bit change is a single word, the value followed by the identifier. An identifier
      // that was not declared makes at() throw, which fails the test.
      vcd.changes.push_back({now, names.at(word.substr(1)), word[0]});
    }
  }
  EXPECT_TRUE(timestamps_rise);
  return vcd;
}

struct SpiByte {
  char dc;
  int byte;
  std::uint64_t time;
  // The time is left out on purpose: the trace stamps the start of a byte and the decoder its last
  // clock edge, so the test checks the distance between them separately.
  friend bool operator==(const SpiByte& a, const SpiByte& b) {
    return a.dc == b.dc && a.byte == b.byte;
  }
};

// A logic analyser's SPI decoder, mode 0, most significant bit first: data sampled on each
// rising clock edge while chip select is low.
std::vector<SpiByte> decode_spi(const Vcd& vcd) {
  // Chip select starts unknown, so clock edges before it is first driven low are not counted. The
  // clock starts low so that its first rise is seen as an edge.
  std::map<std::string, char> level = {{"cs", 'x'}, {"dc", 'x'}, {"sclk", '0'}, {"mosi", '0'}};
  std::vector<SpiByte> out;
  int bits = 0, value = 0;
  for (const Change& c : vcd.changes) {
    // The old level is kept before the update, because a rising edge can only be told from the two
    // together.
    const char before = level[c.name];
    level[c.name] = c.value;
    // Chip select going low starts a new byte, so bits left from a broken-off transfer cannot
    // shift the following ones.
    if (c.name == "cs" && c.value == '0') {
      bits = value = 0;
    }
    if (c.name == "sclk" && before == '0' && c.value == '1' && level["cs"] == '0') {
      // Each bit enters from the right. For 0x5A, bits 0 1 0 1 1 0 1 0, the value goes 0, 1, 2, 5,
      // 11, 22, 45, 90.
      value = value << 1 | (level["mosi"] == '1');
      if (++bits == 8) {
        // The data/command level is taken at the eighth edge, and that edge's time becomes the
        // byte's time.
        out.push_back({level["dc"], value, c.time});
        bits = value = 0;
      }
    }
  }
  return out;
}

// The SPI bytes of the trace file, with the data/command level written before each.
std::vector<SpiByte> trace_bytes(const std::string& trace) {
  std::vector<SpiByte> out;
  std::istringstream in(trace);
  char dc = 'x';
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::uint64_t time;
    std::string call;
    int a;
    std::string b;
    // Lines that do not have a time, a call, a number and one more word are passed over.
    if (!(words >> time >> call >> a >> b)) {
      continue;
    }
    if (call == "write" && a == 6) {
      // Remembers the level for the bytes that follow, since the spi lines do not carry it
      // themselves.
      dc = b[0];
    } else if (call == "spi") {
      out.push_back({dc, std::stoi(b, nullptr, 16), time});
    }
  }
  return out;
}

// Runs the real driver once with both outputs on and checks that the waveform, decoded from its
// edges alone, gives the same bytes, levels and timing as the trace.
TEST(Waveform, DecodesIntoExactlyTheBytesOfTheTrace) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  epdsim::BoardSettings settings;
  settings.vcd_path = (dir / "run.vcd").string();
  settings.trace_path = (dir / "run.trace").string();
  epdsim::Board::instance().reset(settings);
  EPD_GPIO_Init();
  EPD_HW_Init();
  // One bit per pixel: 8 x 32 pixels are 256 bits, or 32 bytes.
  std::array<std::uint8_t, 32> glyph;
  glyph.fill(0x5A);
  EPD_Dis_Part(8, 20, glyph.data(), 8, 32);
  EPD_DeepSleep();
  epdsim::Board::instance().reset({});  // closes the files

  const Vcd vcd = parse_vcd(read_file(dir / "run.vcd"));
  EXPECT_EQ(vcd.timescale, "1ns");
  const std::vector<SpiByte> expected = trace_bytes(read_file(dir / "run.trace"));
  const std::vector<SpiByte> decoded = decode_spi(vcd);
  ASSERT_EQ(decoded.size(), expected.size());
  // Two empty lists would also be equal, so a minimum number of bytes is required.
  EXPECT_GT(decoded.size(), 50u);
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    ASSERT_EQ(decoded[i], expected[i]) << "byte " << i;
    // The eighth rising edge is 7.5 bit times (of 125 ns at 8 MHz) into the byte.
    ASSERT_EQ(decoded[i].time, expected[i].time + 937) << "byte " << i;
  }
}

TEST(Waveform, BusyRisesAfterEachUpdateAndStaysHighInSleep) {
  const epdtest::TempDir scratch;
  const fs::path& dir = scratch.path();
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.vcd_path = (dir / "busy.vcd").string();
  std::uint64_t trigger_end = 0;
  {
    Stream s(settings);
    // The sequence of refresh() is written out here because the time must be taken between the
    // activation and the wait.
    s.send(EPD_CMD_UPDATE_CONTROL, {EPD_UPDATE_PARTIAL});
    s.command(EPD_CMD_MASTER_ACTIVATION);
    trigger_end = s.board().events().back().time_ns;  // chip select up after the byte
    s.wait_ready();
    s.run("C10 D01");
  }
  std::vector<Change> busy;
  for (const Change& c : parse_vcd(read_file(dir / "busy.vcd")).changes) {
    if (c.name == "busy") {
      busy.push_back(c);
    }
  }
  ASSERT_EQ(busy.size(), 4u);  // initial low, the refresh up and down, sleep up
  EXPECT_EQ(busy[1].value, '1');
  EXPECT_EQ(busy[1].time, trigger_end);
  EXPECT_EQ(busy[2].value, '0');
  // In nanoseconds, the 0.400 s that the command log gives as the busy time of a partial refresh.
  EXPECT_EQ(busy[2].time - busy[1].time, 400'000'000u);
  EXPECT_EQ(busy[3].value, '1');
}

// ---- Terminal and standard error --------------------------------------------------------

// The characters a line of the preview shows, escape sequences left out.
int visible_characters(const std::string& line) {
  int visible = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b') {
      // Jumps to the m that ends a colour sequence, and the loop's own step then passes it. The
      // line must hold the whole sequence.
      i = line.find('m', i);
    } else if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
      ++visible;  // one per UTF-8 character
    }
  }
  return visible;
}

// The terminal's width chooses how many whole pixels a cell takes: the finest that fits.
TEST(Preview, FitsTheTerminalsWidthInWholePixelsInColour) {
  struct Case {
    int terminal;
    int scale;  // 0: too narrow
    int columns;
    int lines;
  };
  Stream s;
  draw_something(s);
  refresh(s, EPD_UPDATE_FULL);
  for (const Case& c : {Case{300, 2, 125, 31}, Case{125, 2, 125, 31}, Case{124, 3, 84, 21},
                        Case{100, 3, 84, 21}, Case{80, 4, 63, 16}, Case{62, 5, 50, 13},
                        Case{50, 5, 50, 13}, Case{49, 0, 0, 0}, Case{1, 0, 0, 0}}) {
    SCOPED_TRACE(c.terminal);
    const std::optional<int> scale = epdsim::preview_scale(c.terminal);
    ASSERT_EQ(scale.value_or(0), c.scale);
    if (!scale) {
      continue;
    }
    const std::string text = epdsim::preview_text(s.panel().frames().at(0), *scale);
    std::istringstream in(text);
    std::string line;
    // The first line is the caption; it is taken off so that the loop counts and measures picture
    // lines only.
    std::getline(in, line);
    EXPECT_NE(line.find("frame 1: full refresh (control F7)"), std::string::npos);
    int lines = 0;
    for (; std::getline(in, line); ++lines) {
      EXPECT_EQ(visible_characters(line), c.columns);
    }
    EXPECT_EQ(lines, c.lines);
    // In the colour sequences 30 sets a black foreground and 41 a red background.
    EXPECT_NE(text.find("\x1b[30;"), std::string::npos) << "black ink";
    EXPECT_NE(text.find(";41m"), std::string::npos) << "red ink";
  }
}

// Not a terminal: COLUMNS when it is a width, else 80.
TEST(Preview, TakesTheWidthFromColumnsWhenTheStreamIsNoTerminal) {
  struct Case {
    const char* columns;  // nullptr: unset
    int width;
  };
  // /dev/null can be opened but is no terminal, so the width has to come from the environment.
  const int not_a_terminal = open("/dev/null", O_WRONLY);
  ASSERT_GE(not_a_terminal, 0);
  // The whole text must be a positive number: \"100x\" and \"0\" fall back to 80. A width of 40 is
  // passed on as it is, though the preview needs more.
  for (const Case& c : {Case{nullptr, 80}, Case{"100", 100}, Case{"40", 40}, Case{"wide", 80},
                        Case{"0", 80}, Case{"100x", 80}}) {
    SCOPED_TRACE(c.columns ? c.columns : "unset");
    if (c.columns) {
      setenv("COLUMNS", c.columns, 1);
    } else {
      unsetenv("COLUMNS");
    }
    EXPECT_EQ(epdsim::terminal_columns(not_a_terminal), c.width);
  }
  // The environment belongs to the whole process, so a value left here would reach the tests that
  // run after this one.
  unsetenv("COLUMNS");
  close(not_a_terminal);
}

TEST(Preview, ATerminalTooNarrowIsSaidOnceAndNoFrameDrawn) {
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.preview = true;
  setenv("COLUMNS", "40", 1);
  testing::internal::CaptureStderr();
  {
    Stream s(settings);
    refresh(s, EPD_UPDATE_FULL);
    refresh(s, EPD_UPDATE_FULL);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("COLUMNS");
  // The whole capture is compared, so a second notice for the second frame, or any drawing, would
  // fail the test.
  EXPECT_EQ(err,
            "epd-sim: terminal preview off: the terminal is 40 columns wide, the preview needs "
            "50\n");
}

TEST(Console, ReportsAndTheSummaryGoToStandardErrorAndNothingToStandardOutput) {
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.console = true;
  settings.preview = true;
  setenv("COLUMNS", "132", 1);  // standard error is captured: the width comes from COLUMNS
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    Stream s(settings);
    refresh(s, EPD_UPDATE_FULL);
    // A data byte after the refresh still belongs to command 20, which takes none, so it produces
    // the one report that the summary counts.
    s.run("D42");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("COLUMNS");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(err.find("epd-sim frame 1: full refresh"), std::string::npos);
  EXPECT_NE(err.find("command 20 takes 0 data bytes; extra data byte 42 ignored"),
            std::string::npos);
  EXPECT_NE(err.find("epd-sim: 1 refresh shown (1 full, 0 fast, 0 base, 0 partial), 0 loads, "
                     "1 report; frames not kept"),
            std::string::npos)
      << err;
}

// Sends more distinct mistakes than the console prints. The wording of the notice at the limit
// depends on whether there is a log that holds the rest.
TEST(Console, TwentyReportsAreToldAndTheRestOnlyCounted) {
  struct Case {
    bool log;
    const char* cap_line;
  };
  for (const Case& c : {Case{false, "epd-sim: further reports only in the summary\n"},
                        Case{true, "epd-sim: further reports only in the summary and the log\n"}}) {
    SCOPED_TRACE(c.log ? "with a log" : "without a log");
    const epdtest::TempDir scratch;
    epdsim::BoardSettings settings = epdtest::quiet_settings();
    settings.console = true;
    if (c.log) {
      settings.log_path = (scratch / "panel.log").string();
    }
    testing::internal::CaptureStderr();
    {
      Stream s(settings);
      // The codes run from 0x90 to 0xA8. The twentieth is 0x90 + 19 = 0xA3, the last one told; A8
      // is found only in the log.
      for (int code = 0x90; code < 0x90 + 25; ++code) {
        s.command(static_cast<std::uint8_t>(code));  // 25 different unknown commands
      }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    std::istringstream lines(err);
    std::vector<std::string> told;
    for (std::string line; std::getline(lines, line);) {
      // getline drops the newline; it is put back so that the line can be compared with cap_line
      // as printed.
      told.push_back(line + "\n");
    }
    // Twenty reports, the notice and the summary make 22 lines. The check is fatal because the
    // lines below index up to 21.
    ASSERT_EQ(told.size(), 22u) << err;
    EXPECT_NE(told[0].find("unknown command 90"), std::string::npos) << told[0];
    EXPECT_NE(told[19].find("unknown command A3"), std::string::npos) << told[19];
    EXPECT_EQ(told[20], c.cap_line);
    EXPECT_NE(told[21].find(", 25 reports;"), std::string::npos) << told[21];
    if (c.log) {
      EXPECT_NE(read_file(scratch / "panel.log").find("unknown command A8"), std::string::npos);
    }
  }
}

// A disk with room for a few frames: writes of a PNG file fail once that many have been
// written, and so does the command log's.
int frames_left = 0;
// Stands in for write() and tells files apart by the first bytes of each call: the PNG signature,
// or \"# \" for the command log. Everything else, the page included, reaches the real write.
long filling_disk_write(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  const bool png = size > 4 && std::memcmp(bytes, "\x89PNG", 4) == 0;
  const bool log = size > 1 && bytes[0] == '#' && bytes[1] == ' ';
  // The counter drops only for a PNG, since && stops early otherwise. From 3 it lets three
  // through, and the fourth sees 0 and fails; later ones see negative values and fail as well.
  if ((png && frames_left-- <= 0) || log) {
    // The expected messages end in the system's text for this error, so errno has to be set along
    // with the -1.
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, size);
}

TEST(FullDisk, EveryFailedFileIsSaidThePageListsWhatIsThereAndTheSummaryWhatIsNot) {
  const epdtest::TempDir scratch;
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.out_dir = (scratch / "frames").string();
  settings.log_path = (scratch / "panel.log").string();
  settings.console = true;
  // The counter is shared by the whole process and used up as frames are written, so it is set
  // just before the run.
  frames_left = 3;
  const epdfile::WriteFunction previous = epdfile::set_write_function(filling_disk_write);
  testing::internal::CaptureStderr();
  {
    Stream s(settings);
    for (int i = 0; i < 6; ++i) {
      refresh(s, EPD_UPDATE_FULL);
    }
  }
  const std::string err = testing::internal::GetCapturedStderr();
  // Put back only after the stream's scope has closed, so that what is written at the end of the
  // run meets the full disk too, and later tests get the real function.
  epdfile::set_write_function(previous);

  const std::string frames = (scratch / "frames").string();
  for (const std::string& said :
       {frames + "/004-full.png: cannot write: No space left on device\n",
        frames + "/005-full.png: cannot write: No space left on device\n",
        (scratch / "panel.log").string() + ": cannot write: No space left on device\n",
        "; incomplete: " + frames + ": 3 of 6 frames written, " + (scratch / "panel.log").string() +
            "\n"}) {
    EXPECT_NE(err.find(said), std::string::npos) << said << "\nin\n" << err;
  }
  // The log goes on receiving lines after its write has failed, so the message is counted to show
  // that it is not repeated.
  std::size_t log_failures = 0;
  for (std::size_t at = err.find("panel.log: cannot write"); at != std::string::npos;
       at = err.find("panel.log: cannot write", at + 1)) {
    ++log_failures;
  }
  EXPECT_EQ(log_failures, 1u) << "each file's failure is said once";
  const std::string page = read_file(scratch / "frames" / "index.html");
  EXPECT_NE(page.find("003-full.png"), std::string::npos);
  EXPECT_EQ(page.find("004-full.png"), std::string::npos) << "the page lists what is there";
  EXPECT_FALSE(fs::exists(scratch / "panel.log")) << "a log cut short is not put in place";
}

}  // namespace
