// Resources under one asset root: file names per kind, clip lengths read from real Ogg Vorbis
// and WAV files, names that try to leave the root, and missing resources reported each time.
#include "platform/storage/resources.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <vector>

#include "platform/engine/printing_log.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

// Writes `seconds` of a quiet tone at 22050 Hz as `format` (SF_FORMAT_WAV | ... or OGG).
void writeClip(const fs::path& file, double seconds, int format) {
  fs::create_directories(file.parent_path());
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<std::size_t>(seconds * info.samplerate));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 50 < 25) ? 0.1f : -0.1f;
  sf_write_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}
constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

struct ResourcesTest : ::testing::Test {
  support::TempDir root, outside;
  eng::PrintingLog log{nullptr, true};
  eng::Resources res{root.path, log};
  const fs::path& r = root.path;
};

TEST_F(ResourcesTest, EachKindFindsItsFile) {
  writeText(r / "Sprites/бурый медведь.png", "png");
  writeText(r / "Sprites/photo.jpg", "jpg");
  writeText(r / "Sprites/both.png", "png");
  writeText(r / "Sprites/both.jpg", "jpg");
  writeClip(r / "Music/cat.wav", 1.5, kWav);
  writeClip(r / "Music/dog.ogg", 0.5, kOgg);
  writeClip(r / "Music/dog.wav", 3.0, kWav);
  writeText(r / "about", "plain");
  writeText(r / "about.txt", "with suffix");
  writeText(r / "credits.txt", "credits");

  const auto pic = res.picture("Sprites/бурый медведь");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->name, "Sprites/бурый медведь");
  ASSERT_TRUE(res.picture("Sprites/photo"));
  EXPECT_EQ(res.picture("Sprites/photo")->path.extension(), ".jpg") << "a photograph as JPEG";
  EXPECT_EQ(res.picture("Sprites/both")->path.extension(), ".png") << "PNG comes before JPEG";
  const auto cat = res.clip("Music/cat");
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat->length, 1'500'000);
  const auto dog = res.clip("Music/dog");
  ASSERT_TRUE(dog);
  EXPECT_EQ(dog->path.extension(), ".ogg") << "Ogg Vorbis comes before WAV";
  EXPECT_EQ(dog->length, 500'000);
  EXPECT_EQ(res.text("about")->text, "plain") << "the bare name comes first";
  EXPECT_EQ(res.text("credits")->text, "credits");
  EXPECT_TRUE(log.lines().empty());
}

// A text asked for in a language is its variant NAME.LANG (bare, else with ".txt") where the pack
// has one, else the text itself; a miss is reported under the bare name.
TEST_F(ResourcesTest, TextsResolveToTheirLanguageVariant) {
  writeText(r / "texts/cat.txt", "A cat.");
  writeText(r / "texts/cat.ru.txt", "Кошка.");
  writeText(r / "texts/cat.de", "Eine Katze.");
  writeText(r / "texts/cat.de.txt", "not this one");
  writeText(r / "texts/dog.es.txt", "Un perro.");
  struct Case {
    const char* name;
    const char* lang;
    const char* text;  // nullptr: nothing
  };
  const Case cases[] = {
      {"texts/cat", "ru", "Кошка."},     {"texts/cat", "de", "Eine Katze."},
      {"texts/cat", "fr", "A cat."},     {"texts/cat", "", "A cat."},
      {"texts/cat", "ru", "Кошка."},      // cached variant
      {"texts/cat", "../cat", "A cat."},  // not a language code: the text itself
      {"texts/cat", "RU", "A cat."},     {"texts/dog", "es", "Un perro."},
      {"texts/dog", "en", nullptr},      {"texts/dog", "en", nullptr},
  };
  for (const auto& c : cases) {
    const auto t = res.text(c.name, c.lang);
    if (c.text) {
      ASSERT_TRUE(t) << c.name << " " << c.lang;
      EXPECT_EQ(t->text, c.text) << c.name << " " << c.lang;
    } else {
      EXPECT_FALSE(t) << c.name << " " << c.lang;
    }
  }
  EXPECT_EQ(res.text("texts/cat")->text, "A cat.") << "a variant does not replace the text";
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"[0.000] resource missing texts/dog",
                                                   "[0.000] resource missing texts/dog"}));
}

TEST_F(ResourcesTest, MissingResourcesYieldNothingAndAreReportedOnEveryRequest) {
  writeText(r / "Music/broken.wav", "not a sound");
  writeText(r / "Sprites/cat.bmp", "wrong suffix");
  EXPECT_FALSE(res.picture("Sprites/cat"));
  EXPECT_FALSE(res.clip("Music/broken"));
  EXPECT_FALSE(res.clip("Music/none"));
  EXPECT_FALSE(res.clip("Music/none"));
  EXPECT_FALSE(res.text(""));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "[0.000] resource missing Sprites/cat", "[0.000] resource missing Music/broken",
                "[0.000] resource missing Music/none", "[0.000] resource missing Music/none",
                "[0.000] resource missing "}));
}

// A clip the pack's record lists, with the file's size, is timed by the record (its file is not
// opened until it plays); any other clip is read from its file.
TEST_F(ResourcesTest, ClipsAreTimedByThePacksRecordWhereItHoldsTheirFile) {
  const std::string junk(5000, 'x');  // no sound: a read of it would find nothing
  writeText(r / "Music/listed.ogg", junk);
  writeText(r / "Music/bad entry.ogg", junk);
  writeClip(r / "Music/resized.wav", 1.5, kWav);
  writeClip(r / "Music/unlisted.wav", 1.0, kWav);
  writeClip(r / "Music/too long.ogg", 0.5, kOgg);
  const auto size = [&](const char* rel) { return std::to_string(fs::file_size(r / rel)); };
  writeText(r / eng::kClipRecord,
            R"({"version": 1, "clips": {
  "Music/listed.ogg": {"rate": 22050, "channels": 1, "frames": 11025, "bytes": 5000},
  "Music/bad entry.ogg": {"rate": 22050, "channels": "1", "frames": 11025, "bytes": 5000},
  "Music/resized.wav": {"rate": 22050, "channels": 1, "frames": 11025, "bytes": 1},
  "Music/too long.ogg": {"rate": 22050, "channels": 1, "frames": 99999999, "bytes": )" +
                size("Music/too long.ogg") + "}}}");
  const struct Case {
    const char* name;
    eng::Micros length;  // < 0: no clip
  } cases[] = {
      {"Music/listed", 500'000},      // the record's, though the file is no sound
      {"Music/bad entry", -1},        // an entry not whole: the file is read, and is no sound
      {"Music/resized", 1'500'000},   // another size than the record's: the file's own
      {"Music/unlisted", 1'000'000},  // not in the record
      {"Music/too long", 500'000},    // an entry over the limit: the file's own
  };
  for (const Case& c : cases) {
    const auto clip = res.findClip(c.name);
    if (c.length < 0) {
      EXPECT_FALSE(clip) << c.name;
      continue;
    }
    ASSERT_TRUE(clip) << c.name;
    EXPECT_EQ(clip->length, c.length) << c.name;
    EXPECT_EQ(clip->sampleRate, 22050) << c.name;
    EXPECT_EQ(clip->channels, 1) << c.name;
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ResourcesTest, ARecordThatCannotBeReadIsSaidOnceAndEveryClipIsRead) {
  writeClip(r / "Music/cat.wav", 1.5, kWav);
  writeClip(r / "Music/dog.wav", 0.5, kWav);
  writeText(r / eng::kClipRecord, R"({"clips": {"Music/cat.wav": )");
  EXPECT_EQ(res.clip("Music/cat")->length, 1'500'000);
  EXPECT_EQ(res.clip("Music/dog")->length, 500'000);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(eng::kClipRecord), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find("clips are read instead"), std::string::npos) << log.lines()[0];
}

TEST_F(ResourcesTest, NamesCannotLeaveTheRoot) {
  writeText(outside.path / "secret.txt", "secret");
  writeText(outside.path / "Sprites/x.png", "png");
  writeText(r / "Sprites/inside.png", "png");
  fs::create_directories(r / "links");
  fs::create_symlink(outside.path / "secret.txt", r / "links/out.txt");
  fs::create_symlink(outside.path / "Sprites", r / "links/dir");
  fs::create_symlink(r / "Sprites/inside.png", r / "links/in.png");
  const std::string rel = "../" + outside.path.filename().string();
  for (const std::string& name : {rel + "/secret", (outside.path / "secret").string(),
                                  "Sprites/../" + rel + "/secret", std::string("links/out")}) {
    EXPECT_FALSE(res.text(name)) << name;
    EXPECT_EQ(log.lines().back(), "[0.000] resource missing " + name);
  }
  // The system would read this as "Sprites/inside.png" if the name were handed on whole.
  EXPECT_FALSE(res.picture(std::string_view("Sprites/inside.png\0x", 20)));
  EXPECT_FALSE(res.picture("links/dir/x"));
  EXPECT_TRUE(res.picture("links/in")) << "a link that stays inside the root is fine";
  EXPECT_TRUE(res.picture("Sprites/./inside"));
}

}  // namespace
