// The command line: usage, and every bad input told in one line with nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <zlib.h>

#include "tests/tools/png_files.h"
#include "tests/tools/tool_run.h"

namespace {

using epdtest::Rgb;
using epdtest::run_tool;

// Besides returning the bytes, this leaves good.png in the folder. Cases that damage a copy under
// another name therefore have two files there, which is why the listing to compare with is taken
// after the case is prepared.
std::vector<std::uint8_t> good_png_bytes(const epdtest::TempDir& dir) {
  epdtest::write_png(dir / "good.png", epdtest::rgb_png(250, 122, [](int x, int y) {
                       return (x + y) % 3 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
                     }));
  return epdtest::read_bytes(dir / "good.png");
}

// The offset of the first IDAT chunk's data.
std::size_t idat_data(const std::vector<std::uint8_t>& png) {
  // A chunk's four-letter type comes just before its data, so the data starts 4 bytes after the
  // place where "IDAT" is found. The picture must have such a chunk.
  const std::string text(png.begin(), png.end());
  return text.find("IDAT") + 4;
}

// One row of the table of faults. The preparation is a plain function pointer, so its lambdas can
// capture nothing and get the folder as their argument.
struct BadInput {
  const char* name;
  // Writes the input file(s) into the folder and returns the arguments (output excluded).
  std::vector<std::string> (*prepare)(const epdtest::TempDir& dir);
  const char* fault;  // text the message must hold
};

// Test names carry the case; the value itself need not be printed.
void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name;
}

// Returns a list of one argument, the file's path, to which a case can add options. Tests that
// need just the path take front().
std::vector<std::string> input(const epdtest::TempDir& dir, const std::string& name,
                               const std::vector<std::uint8_t>& bytes) {
  epdtest::write_bytes(dir / name, bytes);
  return {(dir / name).string()};
}

// The bytes come by value, so the caller's picture stays whole. The size must not exceed the
// picture's, since resize() would then pad with zeros instead of cutting.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// A case should hold one fault, with all else valid, or another message could come first. Names
// become test names and must be unique.
const BadInput kBadInputs[] = {
    {"missing_file",
     [](const epdtest::TempDir& dir) -> std::vector<std::string> {
       return {(dir / "photo.png").string()};
     },
     "photo.png: no such file"},
    {"empty_file", [](const epdtest::TempDir& dir) { return input(dir, "photo.png", {}); },
     "photo.png: not a picture file"},
    {"text_file",
     [](const epdtest::TempDir& dir) {
       const std::string text = "this is not a picture\n";
       return input(dir, "photo.png", {text.begin(), text.end()});
     },
     "photo.png: not a picture file"},
    {"directory",
     [](const epdtest::TempDir& dir) -> std::vector<std::string> {
       // The name looks like a picture's, so the fault has to be found from what the path is, not
       // from how it is spelt.
       std::filesystem::create_directory(dir / "photo.png");
       return {(dir / "photo.png").string()};
     },
     "photo.png: is a directory"},
    {"signature_only",
     [](const epdtest::TempDir& dir) {
       // Eight bytes are exactly the PNG signature: enough to be known as a PNG, with no chunk
       // after it.
       return input(dir, "photo.png", cut(good_png_bytes(dir), 8));
     },
     "photo.png: truncated PNG file"},
    {"cut_in_header",
     [](const epdtest::TempDir& dir) {
       // Twenty bytes are the signature (8), the IHDR chunk's length and type (4 + 4) and its
       // width (4), so the cut falls before the height.
       return input(dir, "photo.png", cut(good_png_bytes(dir), 20));
     },
     "photo.png: truncated PNG file"},
    {"cut_in_data",
     [](const epdtest::TempDir& dir) {
       const auto png = good_png_bytes(dir);
       return input(dir, "photo.png", cut(png, idat_data(png) + 20));
     },
     "photo.png: truncated PNG file"},
    {"no_end_chunk",
     [](const epdtest::TempDir& dir) {
       const auto png = good_png_bytes(dir);
       // The closing IEND chunk has no data and takes 12 bytes: length, type and CRC of 4 each.
       // All the picture data is still there, yet the file must count as truncated.
       return input(dir, "photo.png", cut(png, png.size() - 12));
     },
     "photo.png: truncated PNG file"},
    {"damaged_data",
     [](const epdtest::TempDir& dir) {
       auto png = good_png_bytes(dir);
       // XOR with a value other than zero is sure to change the byte, and the file keeps its
       // length, so the fault is told as corrupt and not as truncated.
       png[idat_data(png) + 10] ^= 0x5A;
       return input(dir, "photo.png", png);
     },
     "photo.png: corrupt PNG file"},
    {"huge_claimed_size",
     [](const epdtest::TempDir& dir) {
       auto png = good_png_bytes(dir);
       // IHDR width and height of 60000 x 60000, with the chunk's CRC made to match.
       for (std::size_t i : {16, 20}) {
         // PNG numbers have the high byte first: 0x0000EA60 is 60000. Width lies at offset 16 and
         // height at 20.
         png[i] = 0x00, png[i + 1] = 0x00, png[i + 2] = 0xEA, png[i + 3] = 0x60;
       }
       // The CRC covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, and is stored
       // right after them at 29. With the old CRC the file could be refused as corrupt before its
       // size is judged.
       const unsigned crc = static_cast<unsigned>(crc32(0, png.data() + 12, 17));
       for (int k = 0; k < 4; ++k) {
         // High byte first again: the shifts are 24, 16, 8 and 0.
         png[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
       }
       return input(dir, "photo.png", png);
     },
     "photo.png: picture too large"},
    {"wrong_size",
     [](const epdtest::TempDir& dir) -> std::vector<std::string> {
       // A sound picture of the wrong size, given without --fit or --fill, so the size is the
       // fault that must be told.
       epdtest::write_png(dir / "photo.png", epdtest::rgb_png(100, 80, [](int, int) {
                            return Rgb{0, 0, 0};
                          }));
       return {(dir / "photo.png").string()};
     },
     "photo.png: picture is 100 x 80"},
    {"unknown_option",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       args.push_back("--colour");
       return args;
     },
     "unknown option '--colour'"},
    {"bad_dither",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       args.insert(args.end(), {"--dither", "ordered"});
       return args;
     },
     "--dither takes none, floyd, atkinson or floyd-lab, not 'ordered'"},
    {"bad_name",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       args.insert(args.end(), {"--name-black", "x[1]; int y"});
       return args;
     },
     "--name-black takes a C identifier"},
    {"value_missing",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       // The option has to be the last argument to lack its value. The test keeps it last by
       // putting its own -o in front.
       args.push_back("--glyph");
       return args;
     },
     "--glyph needs a value"},
    {"two_inputs",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       // The same path given twice still counts as two inputs.
       args.push_back(args.front());
       return args;
     },
     "more than one input file"},
    {"same_table_names",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       args.insert(args.end(), {"--name-black", "picture", "--name-red", "picture"});
       return args;
     },
     "--name-black and --name-red must differ"},
    {"bad_glyph_shape",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       // The width 32 is allowed; the height is at fault, as 60 = 7 x 8 + 4 is not a multiple of
       // 8.
       args.insert(args.end(), {"--glyph", "32x60"});
       return args;
     },
     "--glyph takes WIDTHxHEIGHT, WIDTH 1 to 250 and HEIGHT a multiple of 8 up to 128"},
    {"fit_with_glyphs",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       // 32x64 is a valid shape, so the clash with --fit is the one thing left to refuse.
       args.insert(args.end(), {"--glyph", "32x64", "--fit"});
       return args;
     },
     "--fit does not apply to --glyph"},
    {"rotate_with_glyphs",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       args.insert(args.end(), {"--rotate", "90", "--glyph", "32x64"});
       return args;
     },
     "--rotate does not apply to --glyph"},
    {"fit_and_fill",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       args.insert(args.end(), {"--fill", "--fit"});
       return args;
     },
     "--fit and --fill exclude each other"},
    {"background_with_fill",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       args.insert(args.end(), {"--fill", "--background", "red"});
       return args;
     },
     "--background colours the margins of --fit"},
    {"bad_background",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       // Written with an equals sign, unlike the other cases, so this form of giving a value is
       // tried too. --fit is there because --background needs it.
       args.insert(args.end(), {"--fit", "--background=blue"});
       return args;
     },
     "--background takes white, black or red, not 'blue'"},
    {"bad_gravity",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       args.insert(args.end(), {"--fill", "--gravity", "up"});
       return args;
     },
     "--gravity takes center, north, northeast"},
    {"output_named_as_a_jpeg",
     [](const epdtest::TempDir& dir) {
       auto args = input(dir, "good.png", good_png_bytes(dir));
       // This -o comes after the one the test puts in front, and it is the one the message must
       // name. The upper-case ending must be recognised as well.
       args.insert(args.end(), {"-o", (dir / "out.JPG").string()});
       return args;
     },
     "out.JPG: epd-image writes C source, raw planes or a PNG preview, not JPG"},
};

class BadInputTest : public testing::TestWithParam<BadInput> {};

// Prepares the case, adds an older output, lists the folder, then runs the tool. The list is taken
// last so that a difference afterwards can come from the run alone.
TEST_P(BadInputTest, OneLineStatusOneAndNothingWritten) {
  const BadInput& bad = GetParam();
  epdtest::TempDir dir;
  std::vector<std::string> args = bad.prepare(dir);
  // An earlier output stays as it was.
  const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
  epdtest::write_bytes(dir / "out.cpp", earlier);
  const std::vector<std::string> before = dir.files();
  // Inserted at the front and not appended, or "-o" would become the value of a trailing option
  // that is meant to lack one.
  args.insert(args.begin(), {"-o", (dir / "out.cpp").string()});

  const epdtest::ToolRun r = run_tool(args);

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("epd-image: ")) << r.err;
  EXPECT_NE(r.err.find(bad.fault), std::string::npos) << r.err;
  // One newline in all, together with the check that the text ends in one, means exactly one whole
  // line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(r.err.ends_with("\n"));
  EXPECT_EQ(dir.files(), before);
  // The listing would not show a change inside a file, so the older output's bytes are compared
  // too.
  EXPECT_EQ(epdtest::read_bytes(dir / "out.cpp"), earlier);
}

INSTANTIATE_TEST_SUITE_P(EveryFault, BadInputTest, testing::ValuesIn(kBadInputs),
                         [](const testing::TestParamInfo<BadInput>& info) {
                           return info.param.name;
                         });

// Two outputs that cannot be written: one in a folder that does not exist, and one whose path is
// itself a folder.
TEST(Cli, UnwritableOutputIsToldWithItsNameAndLeavesNothing) {
  epdtest::TempDir dir;
  const std::string in = input(dir, "good.png", good_png_bytes(dir)).front();
  std::filesystem::create_directory(dir / "taken");
  struct Case {
    std::filesystem::path out;
    const char* fault;
  };
  for (const Case& c : {Case{dir / "no-such-dir" / "out.cpp", "out.cpp: cannot create"},
                        Case{dir / "taken", "taken: cannot write"}}) {
    const epdtest::ToolRun r = run_tool({in, "-o", c.out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.fault), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Both places are checked for leftovers, beside the folder "taken" here and inside it on the
    // next line.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"good.png", "taken"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "taken"));
  }
}

TEST(Cli, OutputToAFifoStreamsIntoItAndALinkHasItsTargetReplaced) {
  epdtest::TempDir dir;
  const std::string in = input(dir, "good.png", good_png_bytes(dir)).front();
  // An ordinary file made from the same picture gives the bytes that the pipe and the link's
  // target must match. "want" has no ending to choose a format by, so the format is given.
  const epdtest::ToolRun wanted = run_tool({in, "--format", "raw", "-o", (dir / "want").string()});
  ASSERT_EQ(wanted.status, 0);
  const std::vector<std::uint8_t> expected = epdtest::read_bytes(dir / "want");

  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // Opening a FIFO to write waits until someone opens it to read, so the reader must already be
  // running in a thread of its own or the tool would wait for ever.
  auto reader = std::async(std::launch::async, [&] { return epdtest::read_bytes(dir / "pipe"); });
  EXPECT_EQ(run_tool({in, "--format", "raw", "-o", (dir / "pipe").string()}).status, 0);
  // The reader ends when the writing side is closed, so this get() waits for the whole output.
  EXPECT_EQ(reader.get(), expected);
  // The pipe must have been written through, not replaced by an ordinary file of that name.
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));

  epdtest::write_bytes(dir / "target.raw", {1, 2, 3});
  // The relative target is resolved from the link's own folder, so it means the target.raw beside
  // it.
  std::filesystem::create_symlink("target.raw", dir / "link.raw");
  EXPECT_EQ(run_tool({in, "-o", (dir / "link.raw").string()}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.raw"));
  EXPECT_EQ(epdtest::read_bytes(dir / "target.raw"), expected);
}

// An output on the picture would lose it: refused, with both named, before anything is read.
TEST(Cli, AnOutputOnThePictureIsRefused) {
  epdtest::TempDir dir;
  const std::string in = input(dir, "good.png", good_png_bytes(dir)).front();
  // A hard link is the same file under another name, so comparing the two paths as text would not
  // find the clash.
  std::filesystem::create_hard_link(in, dir / "same.png");
  const std::vector<std::uint8_t> picture = epdtest::read_bytes(in);
  const std::string same = (dir / "same.png").string();
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{in, "-o", in}, "-o " + in + " is the same file as the picture " + in},
      {{in, "-o", same}, "-o " + same + " is the same file as the picture " + in},
      {{in, "-o", (dir / "x.c").string(), "--header", in},
       "--header " + in + " is the same file as the picture " + in},
  };
  for (const auto& [args, said] : cases) {
    const epdtest::ToolRun r = run_tool(args);
    // Status 2 sets this refusal apart from the other faults tested here, which give 1.
    EXPECT_EQ(r.status, 2) << said;
    EXPECT_EQ(r.err, "epd-image: " + said + "\n");
    EXPECT_EQ(epdtest::read_bytes(in), picture) << said;
  }
  // The listing also shows that x.c was not written in the case where the header was the clashing
  // output.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"good.png", "same.png"}));
}

TEST(Cli, NoInputOrNoOutputIsAUsageFault) {
  epdtest::TempDir dir;
  const std::string in = input(dir, "good.png", good_png_bytes(dir)).front();
  // No arguments at all, a picture without an output, and an output without a picture.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{in},
                           std::vector<std::string>{"-o", (dir / "out.cpp").string()}}) {
    const epdtest::ToolRun r = run_tool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(dir.files(), std::vector<std::string>{"good.png"});
}

TEST(Cli, HelpGoesToStandardOutput) {
  const epdtest::ToolRun r = run_tool({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with("Usage: epd-image")) << r.out;
  // The orientation is documented where users look.
  EXPECT_NE(r.out.find("landscape pixel (x, y) lies x from the left\nedge (0-249) and y from the "
                       "top (0-121)"),
            std::string::npos);
  // For example, portrait (0, 0) is landscape (0, 121), the bottom left corner, and portrait (121,
  // 0) is landscape (0, 0).
  EXPECT_NE(r.out.find("portrait pixel (px, py) is landscape (py, 121 - px)"), std::string::npos);
  EXPECT_NE(r.out.find("landscape x is plane row x"), std::string::npos);
}

TEST(Cli, OutputFormatFollowsTheFileNameUnlessGiven) {
  epdtest::TempDir dir;
  const std::string in = input(dir, "good.png", good_png_bytes(dir)).front();
  ASSERT_EQ(run_tool({in, "-o", (dir / "a.bin").string()}).status, 0);
  ASSERT_EQ(run_tool({in, "-o", (dir / "a.raw").string()}).status, 0);
  ASSERT_EQ(run_tool({in, "-o", (dir / "a.png").string()}).status, 0);
  // The last ending decides: a.png.cpp is C source, not a preview.
  ASSERT_EQ(run_tool({in, "-o", (dir / "a.png.cpp").string()}).status, 0);
  // --format overrules the name, so b.png holds raw planes, compared with a.bin below.
  ASSERT_EQ(run_tool({in, "--format", "raw", "-o", (dir / "b.png").string()}).status, 0);
  // A name of a format epd-image does not write takes only what is asked for by name.
  ASSERT_EQ(run_tool({in, "--format", "c", "-o", (dir / "c.jpg").string()}).status, 0);
  // C source opens with a comment, so a first byte of '/' tells it from planes or a picture.
  EXPECT_EQ(epdtest::read_bytes(dir / "c.jpg").front(), '/');
  // Two planes of 250 rows x 16 bytes: 2 x 4000.
  EXPECT_EQ(epdtest::read_bytes(dir / "a.bin").size(), 8000u);
  EXPECT_EQ(epdtest::read_bytes(dir / "a.raw"), epdtest::read_bytes(dir / "a.bin"));
  EXPECT_EQ(epdtest::read_rgb(dir / "a.png").width, 250);
  EXPECT_EQ(epdtest::read_bytes(dir / "a.png.cpp").front(), '/');
  EXPECT_EQ(epdtest::read_bytes(dir / "b.png"), epdtest::read_bytes(dir / "a.bin"));
  // Only the outputs asked for: no temporary files left beside them.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"a.bin", "a.png", "a.png.cpp", "a.raw", "b.png",
                                                   "c.jpg", "good.png"}));
}

// Sets the process's file mode mask for a scope, and puts the earlier one back.
class ScopedUmask {
 public:
  // umask() returns the mask it replaces, which is the one way to learn it without a second call.
  // The mask belongs to the whole process, so other threads creating files meanwhile are affected
  // too.
  explicit ScopedUmask(mode_t mask) : earlier_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(earlier_); }
  // A copy would put the earlier mask back a second time, perhaps after someone else had changed
  // it.
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t earlier_;
};

TEST(Cli, OutputFilesFollowTheUmask) {
  epdtest::TempDir dir;
  const std::string in = input(dir, "good.png", good_png_bytes(dir)).front();
  struct Case {
    mode_t umask;
    std::filesystem::perms mode;
  };
  using std::filesystem::perms;
  // The modes are 0666 with the mask's bits taken away: 027 gives 0640, 022 gives 0644 and 002
  // gives 0664.
  const Case cases[] = {
      {027, perms::owner_read | perms::owner_write | perms::group_read},
      {022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
      {002, perms::owner_read | perms::owner_write | perms::group_read | perms::group_write |
                perms::others_read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << c.umask);
    for (const char* name : {"out.cpp", "out.bin", "out.png"}) {
      SCOPED_TRACE(name);
      // The name is used again for each mask. Without removing it, a file kept from the round
      // before could pass on its old mode.
      std::filesystem::remove(dir / name);
      {
        // The inner scope limits the mask to the run. The destructor also puts it back when the
        // ASSERT leaves the test early.
        const ScopedUmask mask(c.umask);
        ASSERT_EQ(run_tool({in, "-o", (dir / name).string()}).status, 0);
      }
      EXPECT_EQ(std::filesystem::status(dir / name).permissions(), c.mode);
    }
  }
}

// The built program itself: exit status and streams as a shell sees them.
TEST(Program, ExitStatusAndStreams) {
  epdtest::TempDir dir;
  const std::string tool = EPD_IMAGE_TOOL;
  const auto out = dir / "stdout.txt";
  const auto err = dir / "stderr.txt";
  // Runs the program through the shell with both streams sent to files, which each call
  // overwrites, so they must be read before the next one. Single quotes keep paths with spaces
  // whole; a path may not hold such a quote itself.
  auto shell = [&](const std::string& args) {
    const std::string command =
        "'" + tool + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    // system() returns a wait status, not the exit status itself. A program ended by a signal
    // gives -1, which matches no expected value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto text = [](const std::filesystem::path& path) {
    const auto bytes = epdtest::read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
  };

  EXPECT_EQ(shell("--help"), 0);
  EXPECT_TRUE(text(out).starts_with("Usage: epd-image"));
  EXPECT_EQ(text(err), "");
  // Writes to /dev/full fail as on a full disk, so help that could not be printed must end in
  // status 1. Systems without that device skip this part.
  if (std::filesystem::exists("/dev/full")) {
    const int status =
        std::system(("'" + tool + "' --help >/dev/full 2>'" + err.string() + "'").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(text(err), "epd-image: cannot write standard output: No space left on device\n");
  }

  // The name says PNG but the bytes begin as a GIF does, so the refusal has to come from the
  // content.
  epdtest::write_bytes(dir / "photo.png", {'G', 'I', 'F', '8'});
  const std::string args = std::string("'")
                               .append((dir / "photo.png").string())
                               .append("' -o '")
                               .append((dir / "x.cpp").string())
                               .append("'");
  EXPECT_EQ(shell(args), 1);
  EXPECT_EQ(text(err), "epd-image: " + (dir / "photo.png").string() +
                           ": not a picture file (epd-image reads PNG, JPEG and binary PNM)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "x.cpp"));
}

}  // namespace
