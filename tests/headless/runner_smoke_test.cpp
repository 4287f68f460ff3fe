// The runner end to end, as a separate process: start-up, a page build, exit codes.
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace {

// Judges the program purely from outside, by the exit status, standard output and standard error
// that each run of a short script leaves behind.
TEST(Runner, BuildsThePageAndExitsZeroAtEndOfInput) {
  support::Pack pack(12);
  const auto r = support::runAnimals({"--headless", "--assets", pack.root().string()},
                                     "call StartGame\nwait 1\ndump Level11\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("[0.840] music_src play Music/PLAY"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{\"name\":\"Level11\",\"tag\":\"Player\""), std::string::npos) << r.out;
}

TEST(Runner, MalformedCommandsExitTwo) {
  support::Pack pack(12);
  for (const char* script :
       {"wait soon\n", "click NoSuchThing\n", "click Pn_Start\n", "fly away\n"}) {
    const auto r = support::runAnimals({"--headless", "--assets", pack.root().string()}, script);
    EXPECT_EQ(r.status, 2) << script;
    // Searching backwards from position 0 can match only at the very start, so the message must
    // open standard error rather than merely occur in it.
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << script << r.err;
  }
}

}  // namespace
