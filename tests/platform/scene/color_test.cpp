// Colours written as text, shared by the scene file and the text markup.
#include "platform/scene/color.h"

#include <gtest/gtest.h>

namespace {

TEST(HexColor, ChannelsAndRefusals) {
  const auto c = eng::hexColor("#FF0080");
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->r, 1.0f);
  EXPECT_FLOAT_EQ(c->g, 0.0f);
  EXPECT_FLOAT_EQ(c->b, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c->a, 1.0f);
  const auto d = eng::hexColor("#ff000040");
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->a, 64.0f / 255.0f);
  for (const char* bad : {"", "#", "#12345g", "#1234", "123456", "#1234567", "#123456789", "red"})
    EXPECT_FALSE(eng::hexColor(bad)) << bad;
}

}  // namespace
