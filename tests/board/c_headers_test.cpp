// Linking a C translation unit that includes every public header.
#include <gtest/gtest.h>

extern "C" int c_headers_font12_width(void);
extern "C" unsigned c_headers_policy_full_every(void);

TEST(CHeaders, CompileAndLinkFromC) {
  EXPECT_EQ(c_headers_font12_width(), 7);
  EXPECT_EQ(c_headers_policy_full_every(), 10u);
}
