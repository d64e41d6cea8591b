// The README's picture of the demo is drawn from a real run, and a change to the demo that
// leaves it stale fails here: remake it with the docs-demo target.
#include <gtest/gtest.h>

#include "tests/programs/pictures.h"
#include "tests/programs/process.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ContactSheet, DocsPictureIsWhatTheDemoShowsNow) {
  epdtest::TempDir dir;
  const epdtest::ProcessRun r =
      epdtest::run_program(EPD_CONTACT_SHEET, {(dir / "demo.png").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(epdtest::picture_difference(dir / "demo.png",
                                        std::filesystem::path(EPD_SOURCE_DIR) / "docs/demo.png"),
            "")
      << "remake docs/demo.png with the docs-demo target";
}

}  // namespace
