// The family's own voice: behind the gate, a recorder for the selected animal's name in the
// current language; a kept recording speaks for that name wherever the game says it, after a
// restart too, until it is deleted (the game's words: voice_words_test.cpp). The microphone is a
// sound file (--mic) heard on the game clock, the recordings live in --prefs-dir.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/voice_rig.h"

namespace {

namespace fs = std::filesystem;

using support::micFile;
const char* const kFamily = "music_src play voices/a3.en";
const char* const kPacked = "music_src play Music/a3_golos_en";

std::vector<fs::path> recordings(const fs::path& prefs) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(prefs / "voices", ec))
    if (e.path().filename().string()[0] != '~') out.push_back(e.path());  // not the take
  return out;
}

// A game on the English catalogue with animal 3's card open.
struct Recorder {
  Recorder(const support::Pack& pack, const fs::path& prefs, const fs::path& mic = {}) {
    std::vector<std::string> args = {"--prefs-dir", prefs.string()};
    if (!mic.empty()) args.insert(args.end(), {"--mic", mic.string()});
    game = std::make_unique<support::Game>(pack, args);
    game->run("call ChangeLng en");
    game->run("wait 2");
    game->run("click Level3");
    game->run("wait 0.5");
    game->run("click Level3");
    game->run("wait 0.5");
  }
  // Types the gate's sum; `right` false types a wrong answer.
  void answerGate(bool right = true) {
    const std::string sum = game->dump("GateSum")["text"];
    int a = 0, b = 0;
    ASSERT_EQ(std::sscanf(sum.c_str(), "%d + %d", &a, &b), 2) << sum;
    const int n = right ? a + b : a + b + 1;
    for (const char d : std::to_string(n)) game->run(std::string("click GateKey") + d);
    game->run("click GateOk");
  }
  std::string status() { return game->dump("VoiceStatus")["text"]; }
  bool shown(const std::string& name) { return game->dump(name)["activeInHierarchy"]; }
  // The voice the card picture says (two touches: one says the name, one plays the effect).
  std::string cardVoice() {
    game->mark();
    game->run("click PnAnimal_Image");
    game->run("wait 0.3");
    game->run("click PnAnimal_Image");
    game->run("wait 0.3");
    for (const std::string& e : game->effects())
      if (e.find("voices/") != std::string::npos || e.find("_golos") != std::string::npos) return e;
    return "";
  }
  std::unique_ptr<support::Game> game;
};

TEST(FamilyVoice, KeptSpeaksForTheNameAfterARestartUntilDeleted) {
  support::Pack pack;
  const fs::path prefs = pack.root() / "prefs";
  const fs::path mic = micFile(pack.root() / "mic", "speech.wav", 0.6, 1.0, 1.5);
  {
    Recorder r(pack, prefs, mic);
    EXPECT_EQ(r.cardVoice(), kPacked);
    r.game->mark();
    r.game->run("call RecordVoice");
    EXPECT_TRUE(r.shown("Pn_Gate")) << "a grown-up first";
    r.game->run("wait 1");
    EXPECT_FALSE(r.game->saw("mic open")) << "no microphone before the gate is passed";
    r.answerGate();
    EXPECT_TRUE(r.game->saw("mic open"));
    EXPECT_TRUE(r.shown("Pn_Voice"));
    EXPECT_EQ(r.game->dump("VoiceName")["text"], "en-a3 · English");
    r.game->run("wait 3");
    r.game->run("call StopVoice");
    EXPECT_TRUE(r.game->saw("mic close"));
    EXPECT_EQ(r.status(), "Listen to it, then keep it or throw it away.");
    r.game->run("call ListenVoice");
    EXPECT_TRUE(r.game->saw("music_src play voices/take"));
    EXPECT_TRUE(recordings(prefs).empty()) << "nothing kept before Keep";
    r.game->run("call KeepVoice");
    EXPECT_EQ(r.status(), "Kept: the game now says this name in your voice.");
    ASSERT_EQ(recordings(prefs).size(), 1u);
    EXPECT_EQ(recordings(prefs)[0].filename().string().rfind("a3.en.", 0), 0u);
    r.game->run("click Pn_Voice_Close");
    EXPECT_FALSE(r.shown("Pn_Voice"));
    EXPECT_EQ(r.cardVoice(), kFamily);
  }
  {
    Recorder r(pack, prefs);
    EXPECT_EQ(r.cardVoice(), kFamily) << "after a restart";
    r.game->mark();
    r.game->run("call DeleteVoice");
    EXPECT_TRUE(r.shown("Pn_Gate"));
    r.answerGate();
    EXPECT_EQ(r.status(), "Deleted: the game's own voice is back.");
    EXPECT_TRUE(recordings(prefs).empty());
    r.game->run("call CloseVoice");
    EXPECT_EQ(r.cardVoice(), kPacked);
  }
  Recorder r(pack, prefs);
  EXPECT_EQ(r.cardVoice(), kPacked) << "deleted for good";
}

TEST(FamilyVoice, TheRecordingSpeaksWhereverTheNameIsSaid) {
  support::Pack pack;
  const fs::path prefs = pack.root() / "prefs";
  Recorder r(pack, prefs, micFile(pack.root() / "mic", "speech.wav", 0.2, 1.0, 0.5));
  r.game->run("call RecordVoice");
  r.answerGate();
  r.game->run("wait 2");
  r.game->run("call StopVoice");
  r.game->run("call KeepVoice");
  r.game->run("call CloseVoice");
  // The card's arrows say the name of the animal they step to: back to animal 3.
  r.game->run("click CardRight");
  r.game->mark();
  r.game->run("click CardLeft");
  EXPECT_TRUE(r.game->saw(kFamily));
  // While the guess-the-sound quiz waits for an answer, a touched animal says its name.
  r.game->run("click CardClose");
  r.game->run("wait 1");
  r.game->run("call Start_UgadaiZvuk 2");
  r.game->run("wait 3");
  r.game->mark();
  r.game->run("click Level3");
  r.game->run("wait 0.1");
  EXPECT_TRUE(r.game->saw("audio_src play voices/a3.en"));
  // Other languages keep the pack's voice.
  r.game->run("call NewChangeLng");
  r.game->run("wait 2");
  r.game->run("click Level3");
  r.game->run("wait 0.5");
  r.game->run("click Level3");
  r.game->run("wait 0.5");
  EXPECT_EQ(r.cardVoice(), "music_src play Music/a3_golos_es");
}

TEST(FamilyVoice, TheGateStandsBeforeTheMicrophone) {
  support::Pack pack;
  const fs::path prefs = pack.root() / "prefs";
  const fs::path mic = micFile(pack.root() / "mic", "speech.wav", 0.2, 1.0, 0.5);
  {
    Recorder r(pack, prefs, mic);
    r.game->mark();
    r.game->run("call RecordVoice");
    r.answerGate(false);
    EXPECT_FALSE(r.shown("Pn_Gate"));
    EXPECT_FALSE(r.shown("Pn_Voice"));
    r.game->run("wait 2");
    EXPECT_FALSE(r.game->saw("mic open"));
    // The card's microphone button opens the recorder without recording; the back key closes
    // it, and a recording under way with it.
    r.game->run("click ButVoice");
    r.answerGate();
    EXPECT_TRUE(r.shown("Pn_Voice"));
    EXPECT_FALSE(r.game->saw("mic open"));
    EXPECT_EQ(r.status(), "Press Record and say the name.");
    // A touch where the card's picture lies beneath reaches the recorder, not the card.
    const auto pic = r.game->dump("PnAnimal_Image")["rect"];
    r.game->mark();
    r.game->run("tap " + std::to_string(pic[0].get<double>() + pic[2].get<double>() / 2) + " " +
                std::to_string(pic[1].get<double>() + pic[3].get<double>() / 2));
    r.game->run("wait 0.5");
    EXPECT_TRUE(r.game->effects().empty()) << r.game->effects().front();
    r.game->run("click ButVoiceRecord");
    EXPECT_TRUE(r.game->saw("mic open"));
    EXPECT_TRUE(r.shown("ButVoiceStop"));
    EXPECT_FALSE(r.shown("ButVoiceRecord"));
    r.game->run("key back");
    r.game->run("frames 1");
    EXPECT_TRUE(r.game->saw("mic close"));
    EXPECT_FALSE(r.shown("Pn_Voice"));
    EXPECT_TRUE(r.shown("PnAnimal")) << "back on the card";
    EXPECT_TRUE(recordings(prefs).empty());
  }
  // While the game is locked nothing opens the gate.
  Recorder r(pack, prefs, mic);
  r.game->run("hide Pn_Block");
  r.game->run("call RecordVoice");
  EXPECT_FALSE(r.shown("Pn_Gate"));
}

TEST(FamilyVoice, TakesThatCannotBeKept) {
  struct Case {
    const char* what;
    double before, voiced, after, level;
    const char* status;  // after recording (and Keep, when `keep`)
    bool keep;
    bool kept;
  };
  const Case cases[] = {
      {"silence only", 3, 0, 0, 0, "Nothing was heard. Try again, closer to the microphone.", true,
       false},
      {"a whisper under the noise floor", 0.5, 1, 1, 0.004,
       "Nothing was heard. Try again, closer to the microphone.", true, false},
      {"no microphone", -1, 0, 0, 0, "No microphone was found.", true, false},
      {"thrown away", 0.2, 1, 1, 0.3, "Thrown away.", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::Pack pack;
    const fs::path prefs = pack.root() / "prefs";
    const fs::path mic =
        c.before < 0 ? fs::path()
                     : micFile(pack.root() / "mic", "m.wav", c.before, c.voiced, c.after, c.level);
    Recorder r(pack, prefs, mic);
    r.game->run("call RecordVoice");
    r.answerGate();
    r.game->run("wait 2.5");
    r.game->run("call StopVoice");
    r.game->run(c.keep ? "call KeepVoice" : "call DiscardVoice");
    EXPECT_EQ(r.status(), c.status);
    EXPECT_EQ(recordings(prefs).empty(), !c.kept);
    r.game->run("call CloseVoice");
    EXPECT_EQ(r.cardVoice(), kPacked);
  }
}

TEST(FamilyVoice, ARecordingStopsByItselfAtFiveSeconds) {
  support::Pack pack;
  const fs::path prefs = pack.root() / "prefs";
  Recorder r(pack, prefs, micFile(pack.root() / "mic", "long.wav", 0, 8, 0));
  r.game->run("call RecordVoice");
  r.game->mark();
  r.answerGate();
  const double opened = r.game->when("mic open");
  r.game->run("wait 7");
  EXPECT_NEAR(r.game->when("mic close") - opened, 5.0, 0.02);
  EXPECT_EQ(r.status(), "Listen to it, then keep it or throw it away.");
  r.game->run("call KeepVoice");
  r.game->run("call CloseVoice");
  r.game->mark();
  r.cardVoice();
  r.game->run("wait 6");
  const double start = r.game->when(kFamily);
  ASSERT_GE(start, 0);
  double end = -1;
  for (const std::string& line : r.game->since())
    if (line.find("music_src end") != std::string::npos && std::stod(line.substr(1)) > start) {
      end = std::stod(line.substr(1));
      break;
    }
  EXPECT_GT(end - start, 4.5);
  EXPECT_LE(end - start, 5.0 + 0.011) << "no longer than 5 s";
}

TEST(FamilyVoice, AStoreThatCannotBeWrittenKeepsThePacksVoice) {
  support::Pack pack;
  const fs::path prefs = pack.root() / "prefs";
  fs::create_directories(prefs);
  std::ofstream(prefs / "voices") << "not a folder";  // nothing can be written inside it
  Recorder r(pack, prefs, micFile(pack.root() / "mic", "speech.wav", 0.2, 1.0, 0.5));
  r.game->run("call RecordVoice");
  r.answerGate();
  r.game->run("wait 2");
  r.game->run("call StopVoice");
  r.game->mark();
  r.game->run("call KeepVoice");
  EXPECT_EQ(r.status(), "The recording could not be saved: the storage cannot be written.");
  EXPECT_TRUE(r.shown("ButVoiceKeep")) << "the take stays, to try again";
  r.game->run("call CloseVoice");
  EXPECT_EQ(r.cardVoice(), kPacked);
}

// Where the page stores the recordings (the web's IndexedDB), a take counts as kept only once the
// page says it was stored; a refusal is said in the grown-up's language and the take stays.
TEST(FamilyVoice, KeptOnlyOnceTheStoreSaysItWasStored) {
  using Result = eng::VoiceStore::Result;
  support::Pack pack;
  const fs::path prefs = pack.root() / "prefs";
  Recorder r(pack, prefs, micFile(pack.root() / "mic", "speech.wav", 0.2, 1.0, 8));
  r.game->run("call ChangeLng de");
  eng::VoiceStore& store = r.game->engine().voices();
  store.confirmLater(true);
  auto recordAndKeep = [&] {
    r.game->run("call RecordVoice");
    if (r.shown("Pn_Gate")) r.answerGate();
    r.game->run("wait 1.5");
    r.game->run("call StopVoice");
    r.game->run("call KeepVoice");
  };
  recordAndKeep();
  EXPECT_EQ(r.status(), "Die Aufnahme wird gespeichert…");
  for (const char* b : {"ButVoiceRecord", "ButVoiceKeep", "ButVoiceDiscard", "ButVoiceListen"})
    EXPECT_FALSE(r.shown(b)) << b;
  r.game->run("call CloseVoice");
  EXPECT_TRUE(r.shown("Pn_Voice")) << "open until the answer comes";

  store.settle(Result::Full);  // the browser's quota
  r.game->run("frames 1");
  EXPECT_EQ(r.status(), "Kein Platz für eine weitere Aufnahme. Löschen Sie zuerst eine.");
  EXPECT_TRUE(r.shown("ButVoiceKeep")) << "the take stays, to try again";
  EXPECT_TRUE(recordings(prefs).empty());
  r.game->run("call CloseVoice");
  EXPECT_EQ(r.cardVoice(), "music_src play Music/a3_golos_de");

  recordAndKeep();
  store.settle(Result::Ok);
  r.game->run("frames 1");
  EXPECT_EQ(r.status(), "Behalten: Das Spiel sagt diesen Namen mit Ihrer Stimme.");
  EXPECT_EQ(recordings(prefs).size(), 1u);

  // An answer that never comes: given up, and the recording before goes on speaking.
  r.game->run("wait 0.5");
  recordAndKeep();
  EXPECT_EQ(recordings(prefs).size(), 2u) << "written, waiting for its answer";
  r.game->run("wait 25");
  EXPECT_EQ(r.status(),
            "Die Aufnahme konnte nicht gespeichert werden: Der Speicher ist schreibgeschützt.");
  EXPECT_EQ(recordings(prefs).size(), 1u);
  r.game->run("call CloseVoice");
  EXPECT_EQ(r.cardVoice(), "music_src play voices/a3.de");
}

TEST(FamilyVoice, ADamagedRecordingIsSkipped) {
  support::Pack pack;
  const fs::path prefs = pack.root() / "prefs";
  fs::create_directories(prefs / "voices");
  std::ofstream(prefs / "voices" / "a3.en.7.wav") << "RIFF, but nothing more";
  Recorder r(pack, prefs);
  bool logged = false;
  for (const std::string& line : r.game->all())
    logged |= line.find("log recording") != std::string::npos &&
              line.find("a3.en.7.wav is damaged; skipped") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_EQ(r.cardVoice(), kPacked);
}

}  // namespace
