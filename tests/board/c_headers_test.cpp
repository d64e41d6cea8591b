// Linking a C translation unit that includes every public header.
#include <gtest/gtest.h>

extern "C" int c_headers_font12_width(void);

TEST(CHeaders, CompileAndLinkFromC) {
  EXPECT_EQ(c_headers_font12_width(), 7);
}
