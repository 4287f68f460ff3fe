// Files the game writes are never written through a link planted where the game writes: at the
// scratch file's old name, at the file itself, or as its folder. Each writer (the preferences, a
// recording, the events file) is tried against each; the file the link points to stays as it
// was, a refused write says why, and what may go on (past a scratch link) is written whole.
#include "platform/storage/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/engine/printing_log.h"
#include "platform/storage/prefs.h"
#include "platform/storage/voice_store.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

enum class Plant { Scratch, File, Folder };

struct Writer {
  const char* name;
  const char* file;     // in the folder "home"
  const char* scratch;  // the name its scratch file had before
  // Writes once; true when the writer says it wrote.
  std::function<bool(const fs::path& home, eng::EffectLog& log)> write;
};

TEST(Files, NothingIsWrittenThroughAPlantedLink) {
  const Writer writers[] = {
      {"preferences", "prefs.json", "prefs.json.tmp",
       [](const fs::path& home, eng::EffectLog& log) {
         eng::FilePrefs p(home / "prefs.json", log);
         p.setInt("rate", 1);
         return p.lastWriteOk();
       }},
      {"a recording", "cat.en.1.wav", "~new.cat.en.1.wav",
       [](const fs::path& home, eng::EffectLog& log) {
         eng::VoiceStore s(home, log);
         return s.keep("cat.en", std::vector<float>(800, 0.25f), 8000) ==
                eng::VoiceStore::Result::Ok;
       }},
      {"the events file", "analytics.jsonl", "analytics.jsonl.tmp",
       [](const fs::path& home, eng::EffectLog& log) {
         std::string why;
         const bool ok = eng::files::append(home, "analytics.jsonl", "{}\n", why);
         if (!ok) log.effect("log", why);
         return ok;
       }},
  };
  const struct {
    const char* name;
    Plant plant;
    bool written;
  } plants[] = {
      {"a link at the scratch file's name", Plant::Scratch, true},
      {"a link in the file's place", Plant::File, false},
      {"a link as the folder", Plant::Folder, false},
  };
  for (const Writer& w : writers)
    for (const auto& p : plants) {
      SCOPED_TRACE(std::string(w.name) + ", " + p.name);
      support::TempDir tmp;
      const fs::path home = tmp.path / "home", elsewhere = tmp.path / "elsewhere";
      fs::create_directories(elsewhere);
      const fs::path target = elsewhere / "precious";
      std::ofstream(target) << "not the game's";
      if (p.plant == Plant::Folder) {
        fs::create_directory_symlink(elsewhere, home);
      } else {
        fs::create_directories(home);
        fs::create_symlink(target, home / (p.plant == Plant::Scratch ? w.scratch : w.file));
      }
      eng::PrintingLog log(nullptr, true);
      EXPECT_EQ(w.write(home, log), p.written);
      EXPECT_EQ(support::fileBytes(target), "not the game's");
      std::size_t inElsewhere = 0;
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(elsewhere)) ++inElsewhere;
      EXPECT_EQ(inElsewhere, 1u) << "nothing was made beside the link's target";
      if (p.written) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(home / w.file)));
        EXPECT_FALSE(support::fileBytes(home / w.file).empty());
      } else {
        std::string said;
        for (const std::string& l : log.lines()) said += l + "\n";
        EXPECT_NE(said.find("is a link"), std::string::npos) << said;
      }
    }
}

// A planted link is the one thing refused: the same writes go through in a plain folder, and a
// file that cannot be replaced because the disk is read-only is reported as such.
TEST(Files, ReplaceWritesWholeFilesAndSaysWhyItCannot) {
  support::TempDir tmp;
  std::string why;
  EXPECT_EQ(eng::files::replace(tmp.path / "a" / "b", "f", "one", why), eng::files::Written::Ok);
  EXPECT_EQ(eng::files::replace(tmp.path / "a" / "b", "f", "two", why), eng::files::Written::Ok);
  EXPECT_EQ(support::fileBytes(tmp.path / "a" / "b" / "f"), "two");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path / "a" / "b")) ++files;
  EXPECT_EQ(files, 1u) << "no scratch file is left";
  fs::create_directories(tmp.path / "dir");
  EXPECT_EQ(eng::files::replace(tmp.path, "dir", "x", why), eng::files::Written::Unwritable);
  EXPECT_NE(why.find("is not a file"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_directory(tmp.path / "dir"));
  // A crash's scratch files go; other files stay.
  std::ofstream(tmp.path / "a" / "b" / "~f.0123abcd") << "half";
  std::ofstream(tmp.path / "a" / "b" / "~g.0123abcd") << "another's";
  eng::files::removeScratch(tmp.path / "a" / "b", "f");
  EXPECT_FALSE(fs::exists(tmp.path / "a" / "b" / "~f.0123abcd"));
  EXPECT_TRUE(fs::exists(tmp.path / "a" / "b" / "~g.0123abcd"));
}

}  // namespace
