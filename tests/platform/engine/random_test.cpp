// Random numbers: range bounds (upper bound excluded, equal bounds give the lower one), an even
// spread, and runs that repeat exactly from one seed.
#include "platform/engine/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

namespace {

TEST(Random, RangeStaysWithinItsBounds) {
  const struct {
    int min, max, lowest, highest;
  } cases[] = {{0, 1, 0, 0},
               {5, 5, 5, 5},
               {7, 3, 7, 7},
               {-3, 3, -3, 2},
               {0, 2, 0, 1},
               {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 1},
               {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1}};
  eng::Rng rng(42);
  for (const auto& c : cases) {
    int lo = INT_MAX, hi = INT_MIN;
    for (int i = 0; i < 500; ++i) {
      const int v = rng.range(c.min, c.max);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, c.lowest) << c.min << ".." << c.max;
    EXPECT_EQ(hi, c.highest) << c.min << ".." << c.max;
  }
  for (int i = 0; i < 1000; ++i) {
    const int v = rng.range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
    const float f = rng.value();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
  }
}

TEST(Random, RangeIsEven) {
  eng::Rng rng(7);
  std::map<int, int> seen;
  for (int i = 0; i < 12000; ++i) ++seen[rng.range(0, 12)];
  ASSERT_EQ(seen.size(), 12u);
  for (auto [v, n] : seen) EXPECT_NEAR(n, 1000, 150) << v;
}

std::vector<int> draw(eng::Rng& r) {
  std::vector<int> out;
  for (int i = 0; i < 20; ++i) out.push_back(r.range(0, 1000));
  return out;
}

TEST(Random, EverySourceDerivesFromTheSeed) {
  eng::RandomService a(5), b(5), c(6);
  EXPECT_EQ(draw(a.shared()), draw(b.shared()));
  EXPECT_NE(draw(a.shared()), draw(c.shared()));
  // Generators repeat from the seed, one after another, but differ from each other.
  eng::Rng a1 = a.generator(), a2 = a.generator();
  eng::Rng b1 = b.generator(), b2 = b.generator();
  const auto first = draw(a1);
  EXPECT_EQ(first, draw(b1));
  EXPECT_EQ(draw(a2), draw(b2));
  eng::Rng a3 = a.generator();
  EXPECT_NE(first, draw(a3));
  // Reseeding from the tick count: the same tick gives the same numbers in the same run.
  a.reseedFromTicks(1234);
  b.reseedFromTicks(1234);
  const auto ticked = draw(a.shared());
  EXPECT_EQ(ticked, draw(b.shared()));
  a.reseedFromTicks(1235);
  EXPECT_NE(ticked, draw(a.shared()));
}

}  // namespace
