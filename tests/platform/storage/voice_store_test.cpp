// The family's recordings on the device: written atomically, one file per version (the newest
// wins when a crash left two), names that cannot leave the folder, at most 48 x 8 of them, each
// at most 5 s, and damaged files skipped with a log line.
#include "platform/storage/voice_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/recording.h"
#include "platform/engine/printing_log.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    dir = fs::temp_directory_path() /
          ("voice_store_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(dir);
  }
  ~Folder() { fs::remove_all(dir); }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir;
  static inline int counter = 0;
};

const std::vector<float> kVoice(8000, 0.25f);  // half a second at 16 kHz

TEST(VoiceStore, KeepsReplacesAndDeletesAcrossRestarts) {
  Folder f;
  eng::PrintingLog log(nullptr, true);
  {
    eng::VoiceStore s(f.dir, log);
    EXPECT_EQ(s.keep("cat.en", kVoice, 16000), eng::VoiceStore::Result::Ok);
    EXPECT_EQ(s.keep("cat.en", std::vector<float>(16000, 0.1f), 16000),
              eng::VoiceStore::Result::Ok);
    EXPECT_EQ(s.keep("dog.ru", kVoice, 16000), eng::VoiceStore::Result::Ok);
    ASSERT_TRUE(s.find("cat.en"));
    EXPECT_EQ(s.find("cat.en")->name, "voices/cat.en");
    EXPECT_EQ(s.find("cat.en")->length, 1'000'000);
    EXPECT_EQ(f.files().size(), 2u) << "the version before is gone";
  }
  {
    eng::VoiceStore s(f.dir, log);
    ASSERT_TRUE(s.find("cat.en"));
    EXPECT_EQ(s.find("cat.en")->length, 1'000'000) << "the newest version";
    EXPECT_TRUE(s.remove("cat.en"));
    EXPECT_FALSE(s.find("cat.en"));
    EXPECT_TRUE(s.remove("cat.en")) << "nothing left to delete is no failure";
  }
  eng::VoiceStore s(f.dir, log);
  EXPECT_FALSE(s.find("cat.en"));
  EXPECT_TRUE(s.find("dog.ru"));
  EXPECT_TRUE(s.removeAll());
  EXPECT_TRUE(f.files().empty());
}

TEST(VoiceStore, WhatACrashLeavesBehind) {
  Folder f;
  eng::PrintingLog log(nullptr, true);
  fs::create_directories(f.dir);
  const std::string shortWav = eng::recording::wavFile(kVoice, 16000);
  const std::string longWav = eng::recording::wavFile(std::vector<float>(16000, 0.1f), 16000);
  std::ofstream(f.dir / "cat.en.3.wav") << shortWav;
  std::ofstream(f.dir / "cat.en.12.wav") << longWav;  // renamed into place, the old one not gone
  std::ofstream(f.dir / "~new.13") << "half written";
  std::ofstream(f.dir / "~take.9.wav") << shortWav;
  eng::VoiceStore s(f.dir, log);
  ASSERT_TRUE(s.find("cat.en"));
  EXPECT_EQ(s.find("cat.en")->length, 1'000'000);
  EXPECT_EQ(f.files(), std::vector<std::string>{"cat.en.12.wav"});
  EXPECT_EQ(s.keep("cat.en", kVoice, 16000), eng::VoiceStore::Result::Ok);
  EXPECT_EQ(f.files().size(), 1u);
  EXPECT_GT(f.files()[0], "cat.en.12.wav") << "a serial after the ones found";
}

TEST(VoiceStore, DamagedAndOverlongFilesAreSkipped) {
  Folder f;
  eng::PrintingLog log(nullptr, true);
  fs::create_directories(f.dir);
  std::ofstream(f.dir / "cat.en.1.wav") << "RIFF....WAVE";
  std::ofstream(f.dir / "dog.en.1.wav")
      << eng::recording::wavFile(std::vector<float>(16000 * 6, 0.1f), 16000);  // 6 s
  std::ofstream(f.dir / "cow.en.1.wav") << eng::recording::wavFile(kVoice, 16000);
  std::ofstream(f.dir / "notes.txt") << "ignored";
  eng::VoiceStore s(f.dir, log);
  EXPECT_EQ(s.count(), 1u);
  EXPECT_TRUE(s.find("cow.en"));
  int skipped = 0;
  for (const std::string& l : log.lines()) skipped += l.find("is damaged; skipped") != l.npos;
  EXPECT_EQ(skipped, 2);
}

TEST(VoiceStore, NamesStayInsideTheFolder) {
  Folder f;
  eng::PrintingLog log(nullptr, true);
  const std::string odd[] = {"../../etc/x", "a b/c", "кот", "%41", "..", "x.y"};
  {
    eng::VoiceStore s(f.dir, log);
    for (const std::string& sound : odd)
      EXPECT_EQ(s.keep(eng::VoiceStore::key(sound, "en"), kVoice, 16000),
                eng::VoiceStore::Result::Ok)
          << sound;
  }
  for (const std::string& name : f.files()) EXPECT_EQ(name.find('/'), std::string::npos);
  eng::VoiceStore s(f.dir, log);
  EXPECT_EQ(s.count(), std::size(odd));
  for (const std::string& sound : odd) EXPECT_TRUE(s.find(eng::VoiceStore::key(sound, "en")));
}

TEST(VoiceStore, LimitsAndFaults) {
  Folder f;
  eng::PrintingLog log(nullptr, true);
  eng::VoiceStore s(f.dir, log);
  const std::vector<float> tiny(160, 0.1f);
  for (std::size_t i = 0; i < eng::VoiceStore::kMaxRecordings; ++i) {
    // Appended rather than concatenated: GCC 12 warns wrongly on "a" + std::string at -O2.
    std::string key = std::to_string(i);
    key.insert(key.begin(), 'a');
    key.append(".en");
    ASSERT_EQ(s.keep(key, tiny, 16000), eng::VoiceStore::Result::Ok);
  }
  EXPECT_EQ(s.keep("one.en", tiny, 16000), eng::VoiceStore::Result::Full);
  EXPECT_FALSE(s.find("one.en"));
  EXPECT_EQ(s.keep("a7.en", kVoice, 16000), eng::VoiceStore::Result::Ok) << "a replacement fits";
  // Longer than 5 s: cut.
  EXPECT_EQ(s.keep("a8.en", std::vector<float>(16000 * 7, 0.1f), 16000),
            eng::VoiceStore::Result::Ok);
  EXPECT_EQ(s.find("a8.en")->length, 5'000'000);

  // A folder that cannot be made keeps nothing and says so.
  Folder g;
  std::ofstream(g.dir) << "a file where the folder should be";
  eng::VoiceStore blocked(g.dir / "voices", log);
  EXPECT_EQ(blocked.keep("cat.en", kVoice, 16000), eng::VoiceStore::Result::Unwritable);
  EXPECT_FALSE(blocked.find("cat.en"));
  EXPECT_FALSE(blocked.take(kVoice, 16000));
  fs::remove(g.dir);
}

TEST(VoiceStore, InMemoryWithoutAFolder) {
  eng::PrintingLog log(nullptr, true);
  eng::VoiceStore s({}, log);
  EXPECT_EQ(s.keep("cat.en", kVoice, 16000), eng::VoiceStore::Result::Ok);
  ASSERT_TRUE(s.find("cat.en"));
  EXPECT_EQ(s.find("cat.en")->length, 500'000);
  ASSERT_TRUE(s.take(kVoice, 16000));
  EXPECT_EQ(s.take(kVoice, 16000)->name, "voices/take");
}

}  // namespace
