// The game's own words in the family's voice: the praise, the second praise, the reproach and the
// quiz questions recorded behind the gate speak in their language only, after a restart too,
// until deleted. The microphone is a sound file (--mic), the recordings live in --prefs-dir.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/voice_rig.h"

namespace {

namespace fs = std::filesystem;
using support::micFile;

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
