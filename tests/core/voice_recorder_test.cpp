// The family's own voice: behind the gate, a recorder for the selected animal's name in the
// current language; a kept recording speaks for that name wherever the game says it, after a
// restart too, until it is deleted. The microphone is a sound file (--mic) heard on the game
// clock, the recordings live in --prefs-dir.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/recording.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 16000;
const char* const kFamily = "music_src play voices/a3.en";
const char* const kPacked = "music_src play Music/a3_golos_en";

// What the microphone hears: `before` s of quiet, `voiced` s of a wavering tone, `after` s of
// quiet; `level` is the tone's peak (0 for a quiet room only).
fs::path micFile(const fs::path& dir, const std::string& name, double before, double voiced,
                 double after, double level = 0.3) {
  std::vector<float> x(static_cast<std::size_t>((before + voiced + after) * kRate), 0.0f);
  const auto from = static_cast<std::size_t>(before * kRate);
  for (std::size_t i = 0; i < static_cast<std::size_t>(voiced * kRate); ++i) {
    const double t = static_cast<double>(i) / kRate;
    x[from + i] = static_cast<float>(level * (0.6 + 0.4 * std::sin(2 * M_PI * 4 * t)) *
                                     std::sin(2 * M_PI * 220 * t));
  }
  fs::create_directories(dir);
  const fs::path file = dir / name;
  std::ofstream(file, std::ios::binary) << eng::recording::wavFile(x, kRate);
  return file;
}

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

/* THE GAME'S WORDS */

// A game in `lang` on the catalogue, nothing selected.
std::unique_ptr<support::Game> wordsGame(const support::Pack& pack, const fs::path& prefs,
                                         const std::string& lang, const fs::path& mic = {}) {
  std::vector<std::string> args = {"--prefs-dir", prefs.string(), "--system-language", lang};
  if (!mic.empty()) args.insert(args.end(), {"--mic", mic.string()});
  auto g = std::make_unique<support::Game>(pack, args);
  if (lang != "ru" && lang != "en") g->run("call ChangeLng " + lang);  // a device starts in these
  g->run("call StartGame");
  g->run("wait 2");
  return g;
}

void passGate(support::Game& g) {
  const std::string sum = g.dump("GateSum")["text"];
  int a = 0, b = 0;
  ASSERT_EQ(std::sscanf(sum.c_str(), "%d + %d", &a, &b), 2) << sum;
  for (const char d : std::to_string(a + b)) g.run(std::string("click GateKey") + d);
  g.run("click GateOk");
}

void recordAndKeep(support::Game& g) {
  g.run("click ButVoiceRecord");
  g.run("wait 1.5");
  g.run("call StopVoice");
  g.run("call KeepVoice");
}

// The music source's clips since the mark, in order.
std::vector<std::string> musicPlays(const support::Game& g) {
  std::vector<std::string> out;
  for (const std::string& e : g.effects())
    if (e.rfind("music_src play ", 0) == 0) out.push_back(e.substr(15));
  return out;
}

// In the guess-the-sound quiz: the question's prompt, then a right answer (the praise, then
// the second praise or the chime) and a wrong one (the reproach), as the music source plays them.
std::vector<std::string> quizWords(support::Game& g) {
  std::vector<std::string> out;
  g.mark();
  g.run("click ButQuizSound");
  g.run("wait 2");
  const int asked = g.state()["chey_i"];
  g.run("click Level" + std::to_string(asked));
  g.run("wait 8");
  g.run("click ButQuizSound");
  g.run("wait 2");
  const int next = g.state()["chey_i"];
  g.run("click Level" + std::to_string((next + 1) % 12));
  g.run("wait 8");
  for (const std::string& c : musicPlays(g))  // not the effects, nor the animal's sound
    if (c.find("DM-CGS") == std::string::npos && c.rfind("Music/a", 0) == std::string::npos)
      out.push_back(c);
  return out;
}

TEST(FamilyWords, PraiseAndQuestionsInTheFamilysVoiceAfterARestartUntilDeleted) {
  struct Case {
    std::string lang;
    std::vector<std::string> packed;  // the quiz's words from the pack
  };
  const std::vector<Case> cases = {
      {"ru",
       {"Music/why_sound_ru", "Music/умничка", "Music/victory", "Music/why_sound_ru",
        "Music/плохо1"}},
      {"en",
       {"Music/why_sound_en", "Music/good2", "Music/victory", "Music/why_sound_en",
        "Music/retry_en"}},
      {"de",
       {"Music/why_sound_de", "Music/good2_de", "Music/victory", "Music/why_sound_de",
        "Music/retry_de"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lang);
    support::Pack pack;
    pack.addSpeech(0.5);
    const fs::path prefs = pack.root() / "prefs";
    const fs::path mic = micFile(pack.root() / "mic", "speech.wav", 0.2, 1.0, 0.5);
    const std::string l = "." + k.lang;
    const std::vector<std::string> family = {"voices/who_says" + l, "voices/praise" + l,
                                             "voices/praise2" + l, "voices/who_says" + l,
                                             "voices/retry" + l};
    {
      auto g = wordsGame(pack, prefs, k.lang, mic);
      EXPECT_EQ(quizWords(*g), k.packed);
      g->run("call OpenVoice praise");
      passGate(*g);
      ASSERT_TRUE(g->dump("Pn_Voice")["activeInHierarchy"]);
      recordAndKeep(*g);
      for (int step : {1, 1, 1}) {  // the second praise, the reproach, who says this
        g->run(step > 0 ? "click ButVoiceNextWord" : "click ButVoicePrevWord");
        recordAndKeep(*g);
      }
      const std::string words = g->dump("VoiceWords")["text"];
      int ticks = 0;
      for (auto at = words.find("\u2713"); at != std::string::npos;
           at = words.find("\u2713", at + 1))
        ++ticks;
      EXPECT_EQ(ticks, 4) << "four words ticked: " << words;
      g->run("call CloseVoice");
      EXPECT_EQ(quizWords(*g), family);
    }
    auto g = wordsGame(pack, prefs, k.lang);
    EXPECT_EQ(quizWords(*g), family) << "after a restart";
    g->run("call OpenVoice praise2");
    passGate(*g);
    g->run("call DeleteVoice");
    g->run("click ButVoicePrevWord");
    g->run("call DeleteVoice");
    g->run("call CloseVoice");
    std::vector<std::string> back = family;
    back[1] = k.packed[1];
    back[2] = k.packed[2];
    EXPECT_EQ(quizWords(*g), back) << "deleted: the pack's praise and the chime are back";
  }
}

TEST(FamilyWords, EachWordStandsForItsClipInItsLanguageOnly) {
  struct Case {
    const char* word;
    const char* packed;  // what Listen plays before anything is recorded
  };
  const Case cases[] = {
      {"praise", "Music/good2_fr"}, {"praise2", "Music/victory"},
      {"retry", "Music/retry_fr"},  {"who_says", "Music/why_sound_fr"},
      {"where_is", "Music/gde_fr"}, {"who_in_picture", "Music/why_photo_fr"},
  };
  support::Pack pack;
  pack.addSpeech(0.5);
  const fs::path prefs = pack.root() / "prefs";
  auto g = wordsGame(pack, prefs, "fr", micFile(pack.root() / "mic", "speech.wav", 0.2, 1.0, 0.5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    g->run(std::string("call OpenVoice ") + c.word);
    passGate(*g);
    EXPECT_EQ(g->dump("VoiceStatus")["text"], "Appuyez sur Enregistrer et dites ces mots.");
    g->mark();
    g->run("call ListenVoice");
    EXPECT_EQ(musicPlays(*g), std::vector<std::string>{c.packed});
    recordAndKeep(*g);
    EXPECT_EQ(g->dump("VoiceStatus")["text"], "Gardé : le jeu dit ces mots avec votre voix.");
    g->mark();
    g->run("call ListenVoice");
    EXPECT_EQ(musicPlays(*g), std::vector<std::string>{std::string("voices/") + c.word + ".fr"});
    g->run("call CloseVoice");
  }
  EXPECT_EQ(g->tryRun("call OpenVoice song"), "no operation 'OpenVoice' (or bad arguments 'song')");
  // Another language keeps the pack's words.
  g->run("call ChangeLng es");
  g->run("wait 1");
  EXPECT_EQ(quizWords(*g),
            (std::vector<std::string>{"Music/why_sound_es", "Music/good2_es", "Music/victory",
                                      "Music/why_sound_es", "Music/retry_es"}));
}

}  // namespace
