// The mixer renders what the game's audio sources say: driven through the simulated source on
// the same sequence, it must hold the same clip at the same position and agree on whether it
// plays, and what it renders must be the clip at its volume. It must also sound clean (no
// clicks when a clip is cut off, no sum past full scale), survive files whose headers lie, and
// neither allocate nor free on the audio thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Allocations and frees made while the test renders, as the audio thread would.
namespace {
std::atomic<bool> gRendering{false};
std::atomic<long> gRenderHeapCalls{0};
}  // namespace
[[gnu::noinline]] void* operator new(std::size_t n) {
  if (gRendering) ++gRenderHeapCalls;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  if (p && gRendering) ++gRenderHeapCalls;
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  if (p && gRendering) ++gRenderHeapCalls;
  std::free(p);
}

#ifdef ANIMALS_HAVE_DESKTOP
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/audio/audio.h"
#include "platform/sdl/mixer.h"
#include "platform/storage/resources.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr eng::Micros kFrame = 10'000;  // 100 frames a second, as the simulation

// A mono sound of `seconds` whose sample i is `wave(i)` (-1..1), in `format`.
void writeSound(const fs::path& file, double seconds, int rate, int format,
                const std::function<double(std::size_t)>& wave) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<double> s(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = wave(i);
  sf_writef_double(f, s.data(), static_cast<sf_count_t>(s.size()));
  sf_close(f);
}
constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

// A 440 Hz tone at `amplitude` (0..1), written as a 16-bit WAV.
void writeTone(const fs::path& file, double seconds, double amplitude, int rate = 8000) {
  writeSound(file, seconds, rate, kWav, [=](std::size_t i) {
    return amplitude * std::sin(2 * M_PI * 440 * static_cast<double>(i) / rate);
  });
}
// Noise, which Vorbis cannot squeeze much: an Ogg of a second is some ten kilobytes.
void writeNoiseOgg(const fs::path& file, double seconds, int rate = 44100) {
  unsigned x = 1;
  writeSound(file, seconds, rate, kOgg, [&](std::size_t) {
    x = x * 1103515245u + 12345u;
    return static_cast<double>((x >> 16) % 2000) / 2000.0 - 0.5;
  });
}

std::vector<unsigned char> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void writeBytes(const fs::path& file, const std::vector<unsigned char>& b) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Sets the granule position (the frame count a reader takes as the length) of the last page of
// an Ogg file, with the page's checksum made right again.
void setLastGranule(const fs::path& file, std::int64_t granule) {
  auto b = readBytes(file);
  std::size_t pos = 0, last = 0, lastLen = 0;
  while (pos + 27 <= b.size()) {
    ASSERT_EQ(std::memcmp(&b[pos], "OggS", 4), 0);
    std::size_t len = 27u + b[pos + 26];
    for (unsigned s = 0; s < b[pos + 26]; ++s) len += b[pos + 27 + s];
    last = pos;
    lastLen = len;
    pos += len;
  }
  for (int i = 0; i < 8; ++i)
    b[last + 6 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(granule) >> (8 * i));
  std::fill_n(&b[last + 22], 4, 0);
  std::uint32_t crc = 0;
  for (std::size_t i = last; i < last + lastLen; ++i) {
    crc ^= static_cast<std::uint32_t>(b[i]) << 24;
    for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  for (int i = 0; i < 4; ++i) b[last + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
  writeBytes(file, b);
}

// The granule position of each page of an Ogg file.
std::vector<std::int64_t> pageGranules(const fs::path& file) {
  const auto b = readBytes(file);
  std::vector<std::int64_t> out;
  for (std::size_t pos = 0; pos + 27 <= b.size();) {
    std::uint64_t g = 0;
    for (int i = 7; i >= 0; --i) g = (g << 8) | b[pos + 6 + static_cast<std::size_t>(i)];
    out.push_back(static_cast<std::int64_t>(g));
    std::size_t len = 27u + b[pos + 26];
    for (unsigned s = 0; s < b[pos + 26]; ++s) len += b[pos + 27 + s];
    pos += len;
  }
  return out;
}

// FLAC data under a .wav name whose stream header claims 2^36 - 1 frames (its 36-bit maximum).
void writeFlacClaimingTooMuch(const fs::path& file) {
  writeSound(file, 0.5, 8000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
             [](std::size_t i) { return 0.3 * std::sin(0.05 * static_cast<double>(i)); });
  auto b = readBytes(file);
  ASSERT_EQ(std::memcmp(b.data(), "fLaC", 4), 0);
  // The total sample count: the low 36 bits of the 8 bytes at offset 18 (STREAMINFO + 10).
  b[21] |= 0x0f;
  std::fill(b.begin() + 22, b.begin() + 26, 0xff);
  writeBytes(file, b);
}

struct Rig {
  support::Pack pack{1, 2.0, 1.0, 0.5};
  eng::SilentLog log;
  eng::Resources res{pack.root(), log};
  eng::sdl::Mixer mixer;
  eng::AudioSource src{"audio_src", 0, log};
  std::vector<eng::AudioSource*> sources{&src};
  std::vector<float> out;  // the last frame rendered
  std::vector<float> all;  // every frame since the last clear
  bool collect = false;    // as the front end does once a frame

  explicit Rig(std::size_t budget = eng::sdl::Mixer::kDefaultBudget) : mixer{kRate, budget} {
    src.setSink(&mixer);
  }
  // Decoding in slices, a block a frame after a first block.
  void slice() {
    mixer.setSlices({true, 0.0, 0.0});
    collect = true;
  }
  fs::path music(const std::string& file) const { return pack.root() / "Music" / file; }
  // One simulated frame: the sources move on by the frame time, the mixer renders as long.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      for (eng::AudioSource* s : sources) s->advance(kFrame);
      if (collect) mixer.collect();
      out.assign(static_cast<std::size_t>(kRate / 100) * 2, 0.0f);
      gRendering = true;
      mixer.render(out.data(), kRate / 100);
      gRendering = false;
      all.insert(all.end(), out.begin(), out.end());
    }
  }
  float peak() const {
    float p = 0;
    for (float v : out) p = std::max(p, std::fabs(v));
    return p;
  }
  // The largest change from one frame to the next of either channel, since the last clear.
  float largestStep() const {
    float step = 0;
    for (std::size_t i = 2; i < all.size(); ++i)
      step = std::max(step, std::fabs(all[i] - all[i - 2]));
    return step;
  }
};

struct Step {
  const char* what;
  std::function<void(Rig&)> act;
  int frames;
};

TEST(Mixer, FollowsTheSimulatedSourceThroughASequenceDecodingWholeOrInSlices) {
  for (bool sliced : {false, true}) {
    SCOPED_TRACE(sliced ? "in slices" : "whole");
    Rig rig;
    if (sliced) rig.slice();
    auto clipA = rig.res.clip("Music/a01");       // 2 s
    auto clipB = rig.res.clip("Music/a0_golos");  // 1 s
    ASSERT_TRUE(clipA && clipB);
    const std::vector<Step> steps = {
        {"play from the start",
         [&](Rig& r) {
           r.src.setClip(clipA);
           r.src.play();
         },
         50},
        {"pause holds the position", [](Rig& r) { r.src.pause(); }, 30},
        {"play resumes where it paused", [](Rig& r) { r.src.play(); }, 20},
        {"faster pitch moves on faster", [](Rig& r) { r.src.setPitch(1.5f); }, 40},
        {"a loop wraps past the end", [](Rig& r) { r.src.setLoop(true); }, 70},
        {"slower pitch while looping", [](Rig& r) { r.src.setPitch(0.5f); }, 30},
        {"without the loop it runs out",
         [](Rig& r) {
           r.src.setLoop(false);
           r.src.setPitch(1);
         },
         220},
        {"play after the end starts over", [](Rig& r) { r.src.play(); }, 25},
        {"a new clip silences the old one", [&](Rig& r) { r.src.setClip(clipB); }, 5},
        {"and plays from its start", [](Rig& r) { r.src.play(); }, 40},
        {"stop rewinds", [](Rig& r) { r.src.stop(); }, 10},
        {"paused, then stopped",
         [&](Rig& r) {
           r.src.play();
           r.frames(10);
           r.src.pause();
           r.src.stop();
         },
         5},
        {"a clip running out at pitch 2",
         [&](Rig& r) {
           r.src.setPitch(2);
           r.src.play();
         },
         60},
    };
    for (const Step& s : steps) {
      s.act(rig);
      for (int f = 0; f < s.frames; ++f) {
        rig.frames(1);
        const auto v = rig.mixer.voice(0);
        ASSERT_EQ(v.playing, rig.src.isPlaying()) << s.what << ", frame " << f;
        if (rig.src.isPlaying()) {
          ASSERT_NE(v.clip, nullptr) << s.what;
          ASSERT_EQ(v.clip->name, rig.src.clip()->name) << s.what;
        }
        if (rig.src.isPlaying() || rig.src.isPaused() || !v.playing) {
          ASSERT_NEAR(v.seconds, rig.src.time(), 0.002) << s.what << ", frame " << f;
        }
      }
    }
  }
}

TEST(Mixer, RendersTheClipAtItsVolumeAndSilenceWhenNotPlaying) {
  Rig rig;
  writeTone(rig.music("tone.wav"), 1.0, 0.8);
  auto tone = rig.res.clip("Music/tone");
  ASSERT_TRUE(tone);
  rig.src.setClip(tone);
  rig.src.play();
  rig.frames(5);
  EXPECT_NEAR(rig.peak(), 0.8f, 0.02f);
  rig.src.setVolume(0.25f);
  rig.frames(5);
  EXPECT_NEAR(rig.peak(), 0.2f, 0.01f);
  // Silent once the cut-off has faded (within the first frame after it).
  rig.src.pause();
  rig.frames(2);
  EXPECT_EQ(rig.peak(), 0.0f);
  rig.src.play();
  rig.frames(1);
  EXPECT_GT(rig.peak(), 0.1f);
  rig.src.stop();
  rig.frames(2);
  EXPECT_EQ(rig.peak(), 0.0f);
}

TEST(Mixer, FadesOutACutOffClipAndStartsTheNextAtOnce) {
  Rig rig;
  // A steady level: any step in the output comes from how the clip was cut off (stopped on a
  // sample, it would step by 0.8).
  writeSound(rig.music("level.wav"), 1.0, 8000, kWav, [](std::size_t) { return 0.8; });
  writeTone(rig.music("quiet.wav"), 1.0, 0.05);
  auto level = rig.res.clip("Music/level");
  auto quiet = rig.res.clip("Music/quiet");
  ASSERT_TRUE(level && quiet);
  const Step cases[] = {
      {"stopped", [](Rig& r) { r.src.stop(); }, 0},
      {"paused", [](Rig& r) { r.src.pause(); }, 0},
      {"given another clip", [&](Rig& r) { r.src.setClip(quiet); }, 0},
      {"replaced by another clip",
       [&](Rig& r) {
         r.src.setClip(quiet);
         r.src.play();
       },
       1},
      {"a source playing over it that is stopped",
       [&](Rig& r) {
         r.src.setClip(quiet);
         r.src.play();
         r.frames(1);
         r.src.stop();
       },
       0},
  };
  for (const Step& c : cases) {
    rig.src.stop();
    rig.src.setClip(level);
    rig.src.play();
    rig.frames(5);
    rig.all.clear();
    rig.frames(1);  // the last frame before the cut-off
    c.act(rig);
    rig.frames(1);
    // The new clip started within the frame of the touch (frames says whether one should).
    const auto v = rig.mixer.voice(0);
    EXPECT_EQ(v.playing, c.frames == 1) << c.what;
    if (c.frames == 1) {
      EXPECT_EQ(v.clip->name, "Music/quiet") << c.what;
      EXPECT_NEAR(v.seconds, 0.01, 0.001) << c.what;
    }
    rig.frames(2);
    EXPECT_LT(rig.largestStep(), 0.01f) << c.what;
    if (c.frames == 0) {
      EXPECT_EQ(rig.peak(), 0.0f) << c.what;
    }
  }
}

TEST(Mixer, LimiterKeepsASumOfLoudClipsWithinFullScale) {
  Rig rig;
  writeTone(rig.music("loud.wav"), 3.0, 0.9);
  auto loud = rig.res.clip("Music/loud");
  ASSERT_TRUE(loud);
  std::vector<std::unique_ptr<eng::AudioSource>> more;
  for (int v = 1; v < 4; ++v) {
    more.push_back(std::make_unique<eng::AudioSource>("src" + std::to_string(v), v, rig.log));
    more.back()->setSink(&rig.mixer);
    rig.sources.push_back(more.back().get());
  }
  for (eng::AudioSource* s : rig.sources) {
    s->setClip(loud);
    s->play();
  }
  rig.frames(10);
  float top = 0;
  for (float v : rig.all) top = std::max(top, std::fabs(v));
  EXPECT_LE(top, 1.0f) << "four tones at 0.9 add up to 3.6";
  // Lowered, not clipped: after its attack the sum is a loud, round tone, not a square wave,
  // whose samples would mostly sit at the top.
  rig.all.clear();
  rig.frames(20);
  int nearTop = 0;
  top = 0;
  for (float v : rig.all) top = std::max(top, std::fabs(v));
  for (float v : rig.all) nearTop += std::fabs(v) > 0.95f * top;
  EXPECT_GT(top, 0.9f);
  EXPECT_LE(top, 1.0f);
  EXPECT_LT(nearTop, static_cast<int>(rig.all.size()) / 3);
  // Once the others stop, the one left comes back to its own level.
  for (auto& s : more) s->stop();
  rig.frames(100);
  EXPECT_NEAR(rig.peak(), 0.9f, 0.02f);
}

// A clip's length is found without decoding it (so that any file is read in a bounded time):
// from the header where it is believable, else, for an Ogg, from the pages that say it; and the
// mixer plays the clip for that long, so that the game and what is heard agree.
TEST(Mixer, TimesAClipByWhatItsPagesSayWhereItsHeaderLies) {
  Rig rig;
  constexpr double kPageBeforeLast = 0;  // the last page lies: the one before it says
  const struct Case {
    const char* what;
    const char* file;
    std::function<void(const fs::path&)> make;
    double seconds;  // what plays; < 0: the clip is not played
  } cases[] = {
      {"an Ogg cut short after 8000 bytes", "cut.ogg",
       [](const fs::path& f) {
         writeNoiseOgg(f, 2.0);
         auto b = readBytes(f);
         ASSERT_GT(b.size(), 8000u);
         b.resize(8000);
         writeBytes(f, b);
       },
       0.3},
      {"an Ogg whose last granule claims 2^40 frames", "huge.ogg",
       [](const fs::path& f) {
         writeNoiseOgg(f, 1.0);
         setLastGranule(f, std::int64_t{1} << 40);
       },
       kPageBeforeLast},
      {"an Ogg whose last granule claims more than its packets can hold", "over.ogg",
       [](const fs::path& f) {
         writeNoiseOgg(f, 1.0);
         setLastGranule(f, 100 * 44100);
       },
       kPageBeforeLast},
      {"an Ogg whose last granule goes back to a third of what it holds", "under.ogg",
       [](const fs::path& f) {
         writeNoiseOgg(f, 1.5);
         setLastGranule(f, 22050);
       },
       0.5},
      {"Ogg Opus, timed by its header", "opus.ogg",
       [](const fs::path& f) {
         writeSound(f, 0.5, 48000, SF_FORMAT_OGG | SF_FORMAT_OPUS,
                    [](std::size_t i) { return 0.3 * std::sin(0.05 * static_cast<double>(i)); });
       },
       0.5},
      // Other formats libsndfile reads have no pages to time them by (and the web reads none).
      {"FLAC data in a .wav claiming 2^36 frames", "flac.wav", writeFlacClaimingTooMuch, -1},
      {"a WAV longer than a clip may last", "long.wav",
       [](const fs::path& f) {
         writeSound(f, eng::kMaxClipSeconds + 1, 1000, kWav, [](std::size_t) { return 0.0; });
       },
       -1},
      {"no sound at all", "text.ogg", [](const fs::path& f) { std::ofstream(f) << "not a sound"; },
       -1},
  };
  for (const Case& c : cases) {
    c.make(rig.music(c.file));
    const std::string name = "Music/" + fs::path(c.file).stem().string();
    auto clip = rig.res.clip(name);
    if (c.seconds < 0) {
      EXPECT_FALSE(clip) << c.what;
      continue;
    }
    ASSERT_TRUE(clip) << c.what;
    if (c.seconds == kPageBeforeLast) {
      const auto g = pageGranules(rig.music(c.file));
      ASSERT_GE(g.size(), 4u) << c.what;
      EXPECT_EQ(clip->frames, g[g.size() - 2]) << c.what;
    } else {
      // Within a few Vorbis blocks of what was written (the cut Ogg holds what came before the
      // cut).
      EXPECT_GE(eng::toSeconds(clip->length), c.seconds * 0.99) << c.what;
      EXPECT_LE(eng::toSeconds(clip->length), c.seconds * 1.6) << c.what;
    }
    rig.src.setClip(clip);
    rig.src.play();
    rig.frames(1);
    const auto v = rig.mixer.voice(0);
    ASSERT_TRUE(v.playing) << c.what;
    ASSERT_NE(v.clip, nullptr) << c.what;
    // The game's length and the mixer's agree: the mixer stops where the game's clip ends.
    EXPECT_NEAR(static_cast<double>(v.clip->frames()) / v.clip->rate, eng::toSeconds(clip->length),
                1e-5)
        << c.what;
  }
}

// The game times a clip by the length it has for it (from the pack, or read from the file): a
// file that holds more stops there, one that holds less ends where it does.
TEST(Mixer, PlaysAClipForTheLengthTheGameHasOrUntilItsFileEnds) {
  for (bool sliced : {false, true}) {
    for (const std::int64_t known : {4000, 16000}) {  // of a file of 8000 frames
      SCOPED_TRACE(std::string(sliced ? "in slices, " : "whole, ") + std::to_string(known));
      Rig rig;
      if (sliced) rig.slice();
      writeTone(rig.music("tone.wav"), 1.0, 0.5);
      auto clip = std::make_shared<eng::Clip>(
          eng::Clip{"Music/tone", rig.music("tone.wav"), known * 125, 8000, 1, known});
      rig.mixer.play(0, clip, 0);
      const std::int64_t plays = std::min<std::int64_t>(known, 8000);
      const int frames = static_cast<int>(plays * 100 / 8000);  // a frame is 80 of the clip's
      rig.frames(frames - 2);
      EXPECT_TRUE(rig.mixer.voice(0).playing);
      EXPECT_GT(rig.peak(), 0.4f);
      rig.frames(3);
      const auto v = rig.mixer.voice(0);
      EXPECT_FALSE(v.playing);
      ASSERT_NE(v.clip, nullptr);
      EXPECT_TRUE(v.clip->complete());
      EXPECT_EQ(v.clip->frames(), plays);
    }
  }
}

TEST(Mixer, SkipsAClipThatDoesNotDecodeOrIsTooLongOnceWithALogLine) {
  for (bool sliced : {false, true}) {
    SCOPED_TRACE(sliced ? "in slices" : "whole");
    Rig rig;
    if (sliced) rig.slice();
    std::vector<std::string> lines;
    rig.mixer.setLog([&](const std::string& l) { lines.push_back(l); });
    writeSound(rig.music("long.wav"), eng::kMaxClipSeconds + 1, 1000, kWav,
               [](std::size_t) { return 0.5; });
    std::ofstream(rig.music("text.ogg")) << "not a sound";
    // Clips as a header that understates would describe them to the game.
    for (const char* file : {"long.wav", "text.ogg"}) {
      lines.clear();
      auto clip = std::make_shared<eng::Clip>(
          eng::Clip{std::string("Music/") + file, rig.music(file), 1'000'000, 1000, 1});
      for (int i = 0; i < 2; ++i) {
        rig.mixer.play(0, clip, 0);
        rig.frames(1);
        EXPECT_FALSE(rig.mixer.voice(0).playing) << file;
        EXPECT_EQ(rig.peak(), 0.0f) << file;
      }
      ASSERT_EQ(lines.size(), 1u) << file;
      EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find("skipped"), std::string::npos) << lines[0];
    }
    EXPECT_EQ(rig.mixer.cachedBytes(), 0u);
  }
}

TEST(Mixer, KeepsDecodedClipsWithinItsBudgetAndDecodesAForgottenOneAgain) {
  // Each tone decodes to 16 kB (a second of 8 kHz mono); the budget holds two of them.
  Rig rig(32'000);
  eng::AudioSource music("music_src", 1, rig.log);
  music.setSink(&rig.mixer);
  rig.sources.push_back(&music);
  // "Music/t0", "Music/t1", ... (appended: GCC 12 warns wrongly on "..." + std::to_string(i))
  auto tone = [](int i) {
    std::string name = "Music/t";
    name += std::to_string(i);
    return name;
  };
  for (int i = 0; i < 6; ++i) writeTone(rig.pack.root() / (tone(i) + ".wav"), 1.0, 0.5);
  // A clip that plays all along is kept whatever else comes and goes.
  music.setClip(rig.res.clip(tone(0)));
  music.setLoop(true);
  music.play();
  for (int i = 1; i < 6; ++i) {
    rig.src.setClip(rig.res.clip(tone(i)));
    rig.src.play();
    rig.frames(3);
    rig.mixer.collect();
    // The music, the tone now playing and the one fading out may stay past the budget; no more.
    EXPECT_LE(rig.mixer.cachedBytes(), 48'000u) << "after tone " << i;
  }
  EXPECT_TRUE(rig.mixer.voice(1).playing);
  // The first tone was forgotten; it plays again, whole.
  rig.src.setClip(rig.res.clip(tone(1)));
  rig.src.play();
  rig.frames(50);
  EXPECT_TRUE(rig.mixer.voice(0).playing);
  EXPECT_NEAR(rig.mixer.voice(0).seconds, 0.5, 0.02);
}

TEST(Mixer, ResumingPastWhereTheClipDecodedEndsReadsNothingBeyondIt) {
  // In slices with no collect, the clip has decoded only its first block when it resumes.
  for (bool sliced : {false, true}) {
    SCOPED_TRACE(sliced ? "in slices" : "whole");
    Rig rig;
    if (sliced) rig.mixer.setSlices({true, 0.0, 0.0});
    // Holds 1 s, and the game has 2 s for it (what a pack said of another file of its size).
    writeNoiseOgg(rig.music("short.ogg"), 1.0);
    auto clip = std::make_shared<eng::Clip>(
        eng::Clip{"Music/short", rig.music("short.ogg"), 2'000'000, 44100, 1, 2 * 44100});
    for (bool loop : {false, true}) {
      rig.src.stop();
      rig.src.setLoop(loop);
      rig.src.setClip(clip);
      rig.src.play();
      rig.frames(150);  // the slower button: pause at 1.5 s, then play on
      rig.src.pause();
      rig.frames(2);
      rig.src.play();
      rig.frames(5);
      const auto v = rig.mixer.voice(0);
      for (float s : rig.out) ASSERT_TRUE(std::isfinite(s) && std::fabs(s) <= 1.0f);
      if (loop) {
        // Wrapped into what decoded.
        EXPECT_TRUE(v.playing);
        EXPECT_LT(v.seconds, 1.01);
        EXPECT_GT(rig.peak(), 0.0f);
      } else {
        EXPECT_FALSE(v.playing);
        EXPECT_EQ(rig.peak(), 0.0f);
      }
    }
  }
}

TEST(Mixer, NeverAllocatesNorFreesOnTheAudioThreadEvenWhenClipsPileUpUnreturned) {
  Rig rig;
  auto clipA = rig.res.clip("Music/a01");
  auto clipB = rig.res.clip("Music/a0_golos");
  ASSERT_TRUE(clipA && clipB);
  eng::AudioSource music("music_src", 1, rig.log);
  music.setSink(&rig.mixer);
  rig.sources.push_back(&music);
  music.setClip(clipA);
  music.setLoop(true);
  music.play();
  rig.frames(2);
  gRenderHeapCalls = 0;
  // Rapid taps, each cutting the last sound off, with the main thread not collecting for long:
  // more clips are let go than the hand-back queue holds (though fewer commands are sent than
  // theirs holds).
  for (int i = 0; i < 900; ++i) {
    rig.src.setClip(i % 2 ? clipA : clipB);
    rig.src.play();
    if (i % 7 == 0) music.pause();
    if (i % 7 == 1) music.play();
    rig.frames(1);
  }
  EXPECT_EQ(gRenderHeapCalls, 0);
  // (The queue did fill: the last tap is still waiting.)
  ASSERT_NE(rig.mixer.voice(0).clip, nullptr);
  EXPECT_NE(rig.mixer.voice(0).clip->name, clipA->name);
  // What waited for room is done once the main thread has taken the clips back.
  rig.mixer.collect();
  rig.frames(1);
  const auto v = rig.mixer.voice(0);
  ASSERT_TRUE(v.playing);
  EXPECT_EQ(v.clip->name, clipA->name);
  EXPECT_TRUE(rig.mixer.voice(1).playing);
  EXPECT_EQ(gRenderHeapCalls, 0);
}

TEST(Mixer, KeepsWhatTheGameSaidWhileTheAudioThreadStallsAndPlaysItWhenItRuns) {
  // A device that has not started (a page before its first touch, a suspended page) renders
  // nothing while the game goes on: far more commands than the queue holds must leave the mixer
  // where the last of them says, without the main thread waiting for the audio thread.
  Rig rig;
  auto clipA = rig.res.clip("Music/a01");
  auto clipB = rig.res.clip("Music/a0_golos");
  ASSERT_TRUE(clipA && clipB);
  eng::AudioSource music("music_src", 1, rig.log);
  music.setSink(&rig.mixer);
  music.setClip(clipA);
  music.setLoop(true);
  music.play();
  for (int i = 0; i < 3000; ++i) {
    rig.src.setClip(i % 2 ? clipA : clipB);
    rig.src.play();
    rig.src.setVolume(static_cast<float>(i % 10) / 10.0f);
    if (i % 2) rig.src.pause();
    music.setVolume(0.5f);
    rig.mixer.collect();
  }
  // Then clip B once more, which must be what plays once the device runs.
  rig.src.setClip(clipB);
  rig.src.play();
  rig.src.setVolume(0.25f);
  for (int i = 0; i < 8; ++i) {  // the queue drains in 1024s, the backlog after it
    rig.mixer.collect();
    std::vector<float> out(static_cast<std::size_t>(kRate / 100) * 2);
    rig.mixer.render(out.data(), kRate / 100);
  }
  const auto v = rig.mixer.voice(0);
  ASSERT_TRUE(v.playing);
  EXPECT_EQ(v.clip->name, clipB->name);
  EXPECT_TRUE(rig.mixer.voice(1).playing);
  // And the stops that come last are not lost either.
  rig.src.stop();
  music.stop();
  rig.frames(2);
  EXPECT_EQ(rig.peak(), 0.0f);
  EXPECT_FALSE(rig.mixer.voice(0).playing);
  EXPECT_FALSE(rig.mixer.voice(1).playing);
}

TEST(Mixer, TakesOverWhatTheSourcesPlayedBeforeItWasAttached) {
  support::Pack pack;
  support::Game game(pack, {"--system-language", "en"});
  ASSERT_TRUE(game.started());
  game.run("click Lng_en");
  game.run("wait 1");
  game.run("click Level0");
  game.run("wait 0.5");
  eng::AudioSource* src = game.engine().audioSource("audio_src");
  ASSERT_TRUE(src && src->isPlaying());
  eng::sdl::Mixer mixer(kRate);
  mixer.attach(game.engine());
  std::vector<float> out(96);
  mixer.render(out.data(), 48);
  const auto v = mixer.voice(0);
  ASSERT_TRUE(v.playing);
  EXPECT_EQ(v.clip->name, src->clip()->name);
  EXPECT_NEAR(v.seconds, src->time(), 0.002);
}

TEST(ClipDecoder, GivesTheSameSamplesInSlicesAsWhole) {
  Rig rig;
  const struct Case {
    const char* what;
    const char* file;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"a WAV tone", "tone.wav", [](const fs::path& f) { writeTone(f, 1.3, 0.7); }},
      {"an Ogg", "noise.ogg", [](const fs::path& f) { writeNoiseOgg(f, 1.5); }},
      {"an Ogg cut short", "cut.ogg",
       [](const fs::path& f) {
         writeNoiseOgg(f, 2.0);
         auto b = readBytes(f);
         b.resize(8000);
         writeBytes(f, b);
       }},
      {"an Ogg claiming twice its length", "over.ogg",
       [](const fs::path& f) {
         writeNoiseOgg(f, 1.0);
         setLastGranule(f, 2 * 44100);
       }},
      {"an Ogg claiming a third of its length", "under.ogg",
       [](const fs::path& f) {
         writeNoiseOgg(f, 1.5);
         setLastGranule(f, 22050);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(rig.music(c.file));
    std::string why;
    const eng::sdl::PcmRef whole = eng::sdl::decodeClip(rig.music(c.file), "x", &why);
    ASSERT_TRUE(whole) << why;
    ASSERT_TRUE(whole->complete());
    eng::sdl::ClipDecoder d;
    ASSERT_TRUE(d.open(rig.music(c.file), "x", &why)) << why;
    // Shared (as if playing) before anything is decoded: its samples must stay where they are.
    eng::sdl::PcmRef playing = d.share();
    const std::int16_t* at = playing->samples.data();
    int slices = 0;
    eng::sdl::ClipDecoder::Result r;
    while ((r = d.decode(eng::sdl::ClipDecoder::kBlock, &why)) ==
           eng::sdl::ClipDecoder::Result::More) {
      ++slices;
      if (d.pcm() != playing) {
        // Outgrew its header: the one playing ends where it was, decoding goes on in a copy.
        EXPECT_TRUE(playing->complete());
        EXPECT_EQ(playing->samples.data(), at);
        playing = d.share();
        at = playing->samples.data();
      }
    }
    ASSERT_EQ(r, eng::sdl::ClipDecoder::Result::Done) << why;
    EXPECT_GT(slices, 3);
    const eng::sdl::Pcm& p = *d.pcm();
    EXPECT_TRUE(p.complete());
    EXPECT_EQ(p.samples.data(), at);
    EXPECT_EQ(p.rate, whole->rate);
    EXPECT_EQ(p.channels, whole->channels);
    ASSERT_EQ(p.frames(), whole->frames());
    const auto n = static_cast<std::ptrdiff_t>(p.frames() * p.channels);
    EXPECT_TRUE(std::equal(p.samples.begin(), p.samples.begin() + n, whole->samples.begin()));
  }
}

TEST(Mixer, AVoiceThatCatchesUpWithTheDecodingWaitsThereAndPlaysOn) {
  Rig rig;
  rig.mixer.setSlices({true, 0.0, 0.0});
  writeTone(rig.music("tone.wav"), 1.0, 0.8);  // 8000 frames a second
  auto tone = rig.res.clip("Music/tone");
  ASSERT_TRUE(tone);
  rig.mixer.play(0, tone, 0);
  EXPECT_EQ(rig.mixer.decoding(), 1u);
  // No collect: the first block (0.128 s) plays, then the voice waits in silence.
  rig.frames(30);
  auto v = rig.mixer.voice(0);
  EXPECT_TRUE(v.playing);
  EXPECT_NEAR(v.seconds, 1023.0 / 8000, 1e-3);
  EXPECT_EQ(rig.peak(), 0.0f);
  // Decoding on, it plays on from there to the end of the clip (the first collect after the
  // start leaves it be: the frame that started it decoded its first blocks).
  rig.mixer.collect();
  rig.collect = true;
  rig.frames(10);
  v = rig.mixer.voice(0);
  EXPECT_TRUE(v.playing);
  EXPECT_NEAR(v.seconds, 1023.0 / 8000 + 0.1, 2e-3);
  EXPECT_NEAR(rig.peak(), 0.8f, 0.02f);
  EXPECT_EQ(rig.mixer.decoding(), 0u);
  rig.frames(80);
  EXPECT_FALSE(rig.mixer.voice(0).playing);
}

TEST(Mixer, MeasuresFromTheTouchToTheFirstSampleMixed) {
  static std::uint64_t now = 0;
  Rig rig;
  rig.mixer.setCounter([] { return now; });
  rig.src.setClip(rig.res.clip("Music/a01"));
  now = 1000;
  rig.mixer.stampNextPlay(400);
  rig.src.play();
  rig.src.stop();
  rig.src.play();  // only the sound the touch started is measured
  rig.frames(2);
  EXPECT_EQ(rig.mixer.takeLatencies(), (std::vector<std::uint64_t>{600}));
  EXPECT_TRUE(rig.mixer.takeLatencies().empty());
}

}  // namespace
#else
TEST(Mixer, NeedsTheDesktopBuild) {
  GTEST_SKIP() << "built without the desktop front end";
}
#endif
