// The mixer's clips: a clip is timed by the length the game has for it (or what its pages say
// where its header lies) and plays that long, a clip that does not decode or is too long is
// skipped once with a log line, decoded clips are kept within a budget, and a clip decoded in
// slices sounds the same as one decoded whole. (Its voices: mixer_test.cpp.)
#include <gtest/gtest.h>

#ifdef ANIMALS_HAVE_DESKTOP
#include "support/mixer_rig.h"

namespace {

using namespace support;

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

}  // namespace
#else
TEST(Mixer, NeedsTheDesktopBuild) {
  GTEST_SKIP() << "built without the desktop front end";
}
#endif
