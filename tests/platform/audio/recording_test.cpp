// What a take goes through before it is kept: BS.1770 loudness (held to the standard's
// reference tone at the rates a microphone gives), the silence cut off around it, loudness
// matched to -18 LUFS with no sample above -1 dBFS, and silence refused (an offset is silence).
#include "platform/audio/recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using eng::recording::loudness;
using eng::recording::peakDb;

std::vector<float> tone(double seconds, int rate, double peak, double hz = 997) {
  std::vector<float> x(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = static_cast<float>(peak * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
  return x;
}

std::vector<float> joined(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Recording, LoudnessOfTheReferenceTone) {
  // A 997 Hz sine at full scale measures -3.01 LUFS; 20 dB lower, 20 LU lower.
  for (int rate : {16000, 44100, 48000}) {
    SCOPED_TRACE(rate);
    EXPECT_NEAR(loudness(tone(2, rate, 1.0), rate), -3.01, 0.05);
    EXPECT_NEAR(loudness(tone(2, rate, 0.1), rate), -23.01, 0.05);
  }
  EXPECT_TRUE(std::isinf(loudness(std::vector<float>(48000, 0.0f), 48000)));
  // Shorter than a block: counted as a block with silence after it (as the pack's clips are).
  EXPECT_NEAR(loudness(tone(0.2, 48000, 1.0), 48000), -3.01 - 3.01, 0.1);
}

TEST(Recording, APreparedTakeIsTrimmedAndMatched) {
  struct Case {
    const char* what;
    std::vector<float> take;
    double seconds;  // about how long the prepared take is
  };
  const int rate = 48000;
  std::vector<float> loudWithClick = tone(1, rate, 0.05, 300);
  loudWithClick[rate / 2] = 1.0f;  // a click far above the rest: the limiter holds it
  const Case cases[] = {
      {"quiet speech between silences",
       joined(joined(std::vector<float>(rate, 0.0f), tone(1, rate, 0.02, 220)),
              std::vector<float>(rate / 2, 0.0f)),
       1.0 + 0.08 + 0.15},
      {"loud from the start to the end", tone(2, rate, 0.9, 440), 2.0},
      {"a click over a quiet tone", loudWithClick, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> x = c.take;
    ASSERT_TRUE(eng::recording::prepare(x, rate));
    EXPECT_NEAR(static_cast<double>(x.size()) / rate, c.seconds, 0.02);
    EXPECT_NEAR(loudness(x, rate), -18.0, 0.2);
    EXPECT_LE(peakDb(x), -1.0);
  }
}

TEST(Recording, SilenceIsRefused) {
  const int rate = 16000;
  for (double level : {0.0, 0.003}) {  // a quiet room: nothing, or a hum at -50 dBFS
    std::vector<float> x = tone(2, rate, level, 50);
    const std::vector<float> before = x;
    EXPECT_FALSE(eng::recording::prepare(x, rate)) << level;
    EXPECT_EQ(x, before) << "left as it was";
  }
}

std::vector<float> offset(double seconds, int rate, float level) {
  return std::vector<float>(static_cast<std::size_t>(seconds * rate), level);
}

std::vector<float> plus(std::vector<float> x, float level) {
  for (float& v : x) v += level;
  return x;
}

// A microphone's offset, steady or stepping, is no sound: the offset is taken out below the
// voice's range before the take is trimmed and measured.
TEST(Recording, AnOffsetIsSilence) {
  const int rate = 48000;
  const std::vector<float> voice = tone(1, rate, 0.1, 220);
  const struct {
    const char* what;
    std::vector<float> take;
    double seconds;  // about how long the prepared take is; 0: refused as silence
  } cases[] = {
      {"silence, then the offset steps to 0.6",
       joined(offset(2, rate, 0.0f), offset(3, rate, 0.6f)), 0},
      {"an offset of -0.4 throughout", offset(5, rate, -0.4f), 0},
      {"a voice, then an offset of 0.6 at once", joined(voice, offset(3.8, rate, 0.6f)),
       1.0 + 0.15},
      {"a voice, silence, then the offset steps",
       joined(joined(voice, offset(1, rate, 0.0f)), offset(2, rate, 0.6f)), 1.0 + 0.15},
      {"a voice over an offset of 0.5",
       plus(joined(joined(offset(0.5, rate, 0.0f), voice), offset(0.5, rate, 0.0f)), 0.5f),
       1.0 + 0.08 + 0.15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> x = c.take;
    ASSERT_EQ(eng::recording::prepare(x, rate), c.seconds > 0);
    if (c.seconds == 0) continue;
    EXPECT_NEAR(static_cast<double>(x.size()) / rate, c.seconds, 0.05);
    EXPECT_NEAR(loudness(x, rate), -18.0, 0.2);
    EXPECT_LE(peakDb(x), -1.0);
  }
}

TEST(Recording, TheWavFileHoldsTheSamples) {
  const std::vector<float> x = {0.0f, 0.5f, -1.0f, 2.0f};
  const std::string wav = eng::recording::wavFile(x, 22050);
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  std::uint32_t rate = 0;
  std::memcpy(&rate, wav.data() + 24, 4);
  EXPECT_EQ(rate, 22050u);
  std::int16_t s[4];
  std::memcpy(s, wav.data() + 44, 8);
  EXPECT_EQ(s[1], 16384);
  EXPECT_EQ(s[2], -32767);
  EXPECT_EQ(s[3], 32767) << "clipped, not wrapped";
}

}  // namespace
