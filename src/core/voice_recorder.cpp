// The family's own voice: behind the grown-ups' gate, a recorder for the selected animal's name
// and for the game's own words (praise, reproach, the quiz questions) in the current language. A
// grown-up steps to the word to record, records (the recording stops by itself after 5 s),
// listens, and keeps the take or throws it away; a kept one can be deleted, and all of them. The
// panel lists every word and marks those the family has recorded.
//
// The microphone is open only while recording. A take is trimmed of the silence around it and
// brought to the loudness of the pack's clips (platform/recording.h) before it is heard or kept;
// a take of silence only is refused. Kept recordings live in the engine's voice store, on the
// device beside the preferences, and each one stands in for its name voice (the clip "Music/" +
// Controller::nameVoice) or its word (Controller::speechClip) wherever the game plays that clip:
// the card, the quizzes, the bubbles. Deleting it brings the pack's voice back. A name is kept as
// "SOUND.LANG", a word as "WORD.LANG" ("praise.en"); no animal's sound is named like a word.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "core/controller.h"
#include "platform/audio/recording.h"

namespace game {

namespace {

constexpr int kVoiceRate = 48000;  // asked of the microphone; the take keeps the rate it gives
constexpr double kWaitShownAfter = 0.5;    // seconds without sound before "allow the microphone"
constexpr double kGiveUpAfter = 30;        // seconds without sound before the recording is given up
constexpr double kStoreGivenUpAfter = 20;  // seconds without an answer from the page's store

using Word = VoiceWord;

struct WordInfo {
  Word word;
  std::string_view name;      // as `call OpenVoice WORD` and the store's key name it
  Controller::Speech speech;  // what the game says with it (not for the name)
};

constexpr std::array<WordInfo, kRecordedWords.size() + 1> kWordInfo = {{
    {Word::Name, "name", Controller::Speech::Where},
    {Word::Praise, "praise", Controller::Speech::Praise},
    {Word::Praise2, "praise2", Controller::Speech::Praise2},
    {Word::Retry, "retry", Controller::Speech::Retry},
    {Word::WhoSays, "who_says", Controller::Speech::WhoSays},
    {Word::WhereIs, "where_is", Controller::Speech::Where},
    {Word::WhoInPicture, "who_in_picture", Controller::Speech::WhoPictured},
}};

const WordInfo& info(Word w) {
  return kWordInfo[static_cast<std::size_t>(w)];
}

// The word whose recordings are kept under the name `sound`, or nothing (an animal's name).
const WordInfo* wordKept(std::string_view sound) {
  for (std::size_t i = 1; i < kWordInfo.size(); ++i)
    if (kWordInfo[i].name == sound) return &kWordInfo[i];
  return nullptr;
}

// What the recorder says in `lang`: `m`, as it reads for the word `w`.
const std::string& message(const Controller& g, std::string_view lang, RecorderText m,
                           Word w = Word::Name) {
  const RecorderTexts& t = g.texts().of(lang).recorder;
  if (w != Word::Name)
    for (std::size_t i = 0; i < kWordVariants.size(); ++i)
      if (kWordVariants[i] == m) return t.forWords[i];
  return t.says[static_cast<std::size_t>(m)];
}

// What the word `w` says in `lang` (not for the name).
const std::string& wordText(const Controller& g, std::string_view lang, Word w) {
  return g.texts().of(lang).recorder.words[static_cast<std::size_t>(w) - 1];
}

// Accepts null, so a button or panel that is not there is passed over.
void show(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

// The clip the game plays for the name of the animal whose sounds are `sound`, in `lang`.
std::string nameClip(const std::string& sound, std::string_view lang) {
  AnimalRecord q;
  q.SoundFile_Name = sound;
  return Controller::nameVoice(q, lang);
}

// The clip (under "Music/") that the recording kept as `key` stands for; "" for a key of no
// game language.
std::string clipOfKey(const Texts& texts, std::string_view key) {
  const auto dot = key.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string sound(key.substr(0, dot));
  const std::string_view lang = key.substr(dot + 1);
  if (!texts.find(lang)) return {};
  if (const WordInfo* w = wordKept(sound)) return Controller::speechClip(w->speech, lang);
  return nameClip(sound, lang);
}

std::string keyOf(const Controller& g);
std::string clipOf(const Controller& g);
void overlay(Controller& g, std::string_view key, eng::ClipRef clip);
void showStatus(Controller& g, std::string_view status);
void stepWord(Controller& g, int by);
void startRecording(Controller& g);
void pollRecording(Controller& g);
void pollKeeping(Controller& g);
void settleKeep(Controller& g, eng::VoiceStore::Result r);

std::string keyOf(const Controller& g) {
  const VoiceRecorder& rec = g.recorder;
  return eng::VoiceStore::key(
      rec.word == VoiceWord::Name ? std::string_view(rec.sound) : info(rec.word).name,
      rec.language);
}

std::string clipOf(const Controller& g) {
  return clipOfKey(g.texts(), keyOf(g));
}

void overlay(Controller& g, std::string_view key, eng::ClipRef clip) {
  if (const std::string c = clipOfKey(g.texts(), key); !c.empty())
    g.engine().resources().overlayClip("Music/" + c, std::move(clip));
}

void showStatus(Controller& g, std::string_view status) {
  VoiceRecorder& rec = g.recorder;
  const eng::VoiceStore& store = g.engine().voices();
  const bool has = store.find(keyOf(g)) != nullptr;
  const bool ready = rec.step == VoiceStep::Ready;
  const bool recorded = rec.step == VoiceStep::Recorded;
  show(g.ButVoiceRecord, ready || recorded);
  show(g.ButVoiceStop, rec.step == VoiceStep::Recording);
  show(g.ButVoiceListen, ready || recorded);
  show(g.ButVoiceKeep, recorded);
  show(g.ButVoiceDiscard, recorded);
  show(g.ButVoiceDelete, ready && has);
  show(g.ButVoiceDeleteAll, ready && store.count() > 0);
  show(g.ButVoicePrevWord, ready);
  show(g.ButVoiceNextWord, ready);
  Controller::setText(g.VoiceStatus, status);
  const AnimalRecord* selected = g.catalogue.selectedRecord();
  const std::string name = selected ? Controller::nameFor(*selected, rec.language) : rec.sound;
  const auto said = [&](Word w) {
    return w == Word::Name ? name : std::string(wordText(g, rec.language, w));
  };
  Controller::setText(g.VoiceName, said(rec.word) + " · " + g.texts().of(rec.language).name);
  // Every word the recorder takes, the one it records in yellow, and a tick before each the
  // family has recorded in this language (in green).
  std::string list;
  for (const WordInfo& w : kWordInfo) {
    if (w.word == Word::Name && rec.sound.empty()) continue;
    const std::string_view sound = w.word == Word::Name ? std::string_view(rec.sound) : w.name;
    const bool kept = store.find(eng::VoiceStore::key(sound, rec.language)) != nullptr;
    if (!list.empty()) list += " · ";
    list += w.word == rec.word ? "<color=#FFE14D>" : kept ? "<color=#8CF09A>" : "<color=#C8D2E6>";
    if (kept) list += "\u2713 ";
    list += said(w.word);
    list += "</color>";
  }
  Controller::setText(g.VoiceWords, list);
}

void stepWord(Controller& g, int by) {
  VoiceRecorder& rec = g.recorder;
  if (rec.step != VoiceStep::Ready) return;
  const int n = static_cast<int>(kWordInfo.size());
  int w = static_cast<int>(rec.word);
  do {
    w = (w + by + n) % n;
  } while (w == 0 && rec.sound.empty());
  rec.word = static_cast<VoiceWord>(w);
  rec.confirmDeleteAll = false;
  if (g.music_src) g.music_src->stop();
  const bool has = g.engine().voices().find(keyOf(g)) != nullptr;
  showStatus(g, message(g, rec.language, has ? RecorderText::Has : RecorderText::Ready, rec.word));
}

void startRecording(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  rec.confirmDeleteAll = false;
  g.engine().voices().dropTake();
  rec.takeClip = nullptr;
  if (g.music_src) g.music_src->stop();
  eng::Microphone& mic = g.engine().microphone();
  const eng::Microphone::Opened opened = mic.open(kVoiceRate);
  if (opened != eng::Microphone::Opened::Yes || mic.rate() <= 0) {
    mic.close();
    rec.step = VoiceStep::Ready;
    showStatus(g, message(g, rec.language,
                          opened == eng::Microphone::Opened::NoDevice ? RecorderText::NoMicrophone
                                                                      : RecorderText::Refused));
    return;
  }
  rec.rate = mic.rate();
  rec.take.clear();
  rec.take.reserve(static_cast<std::size_t>(eng::VoiceStore::kMaxSeconds * rec.rate));
  rec.startedAt = g.engine().clock().time();
  rec.shownSeconds = -1;
  rec.step = VoiceStep::Recording;
  showStatus(g, message(g, rec.language, RecorderText::Recording, rec.word));
  pollRecording(g);
}

void pollRecording(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  if (rec.step != VoiceStep::Recording) return;
  eng::Microphone& mic = g.engine().microphone();
  const auto limit = static_cast<std::size_t>(eng::VoiceStore::kMaxSeconds * rec.rate);
  while (rec.take.size() < limit) {
    const std::size_t n =
        mic.read(rec.micBuffer.data(), std::min(rec.micBuffer.size(), limit - rec.take.size()));
    if (n == 0) break;
    rec.take.insert(rec.take.end(), rec.micBuffer.begin(),
                    rec.micBuffer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (rec.take.size() >= limit) {
    voice::stop(g);  // the recording stops by itself
    return;
  }
  if (const auto later = mic.later(); later != eng::Microphone::Opened::Yes) {
    mic.close();
    rec.take.clear();
    rec.step = VoiceStep::Ready;
    showStatus(g, message(g, rec.language,
                          later == eng::Microphone::Opened::NoDevice ? RecorderText::NoMicrophone
                                                                     : RecorderText::Refused));
    return;
  }
  const double elapsed = g.engine().clock().time() - rec.startedAt;
  const double heard = static_cast<double>(rec.take.size()) / rec.rate;
  // A microphone that gives (next to) nothing: in a browser, the permission is still being
  // asked for or was refused.
  if (elapsed - heard > kGiveUpAfter) {
    mic.close();
    rec.take.clear();
    rec.step = VoiceStep::Ready;
    showStatus(g, message(g, rec.language, RecorderText::NoSound));
    return;
  }
  const bool waiting = elapsed - heard > kWaitShownAfter;
  const int left = waiting ? 0 : static_cast<int>(std::ceil(eng::VoiceStore::kMaxSeconds - heard));
  if (left == rec.shownSeconds) return;
  rec.shownSeconds = left;
  Controller::setText(
      g.VoiceStatus,
      waiting ? std::string(message(g, rec.language, RecorderText::Waiting))
              : std::string(message(g, rec.language, RecorderText::Recording, rec.word)) + "  " +
                    std::to_string(left));
}

void pollKeeping(Controller& g) {
  eng::VoiceStore& store = g.engine().voices();
  if (store.lastKeep() == eng::VoiceStore::Result::Pending &&
      g.engine().clock().time() - g.recorder.keepingSince > kStoreGivenUpAfter)
    store.settle(eng::VoiceStore::Result::Unwritable);
  if (store.lastKeep() != eng::VoiceStore::Result::Pending) settleKeep(g, store.lastKeep());
}

void settleKeep(Controller& g, eng::VoiceStore::Result r) {
  VoiceRecorder& rec = g.recorder;
  eng::VoiceStore& store = g.engine().voices();
  const std::string key = keyOf(g);
  if (r != eng::VoiceStore::Result::Ok) {
    // The take stays, to keep once there is room; the pack's voice goes on speaking.
    rec.step = VoiceStep::Recorded;
    showStatus(g, message(g, rec.language,
                          r == eng::VoiceStore::Result::Full ? RecorderText::Full
                                                             : RecorderText::ReadOnly));
    return;
  }
  if (g.music_src) g.music_src->stop();
  store.dropTake();
  rec.takeClip = nullptr;
  rec.take.clear();
  overlay(g, key, store.find(key));
  rec.step = VoiceStep::Ready;
  showStatus(g, message(g, rec.language, RecorderText::Kept, rec.word));
}

// The recorder is closed: asks the grown-ups' gate for it, to record `word` and do `after` once
// the gate is passed (nothing while the game is locked, nor for a name with no animal selected).
void askGate(Controller& g, VoiceWord word, VoiceAfterGate after) {
  if (g.locked() || (word == VoiceWord::Name && !g.catalogue.selectedRecord())) return;
  g.recorder.word = word;
  g.recorder.afterGate = after;
  g.openGate(GateFor::Voice);
}

}  // namespace

namespace voice {

std::optional<VoiceWord> wordNamed(std::string_view name) {
  for (const WordInfo& w : kWordInfo)
    if (w.name == name) return w.word;
  return std::nullopt;
}

void loadAll(Controller& g) {
  for (const auto& [key, clip] : g.engine().voices().all()) overlay(g, key, clip);
}

void open(Controller& g, VoiceWord word) {
  if (g.recorder.step == VoiceStep::Closed) askGate(g, word, VoiceAfterGate::Open);
}

void gatePassed(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  if (!g.Pn_Voice) return;
  const AnimalRecord* animal = g.catalogue.selectedRecord();
  if (rec.word == VoiceWord::Name && !animal) return;
  rec.sound = animal ? animal->SoundFile_Name : std::string();
  rec.language = g.lng;
  rec.step = VoiceStep::Ready;
  rec.confirmDeleteAll = false;
  // Nothing of the game sounds over the recorder.
  g.stopPlayback();
  g.StopCoroutine(Controller::Coroutine::RandomPlay);
  if (g.audio_src && g.audio_src->isPlaying()) g.playOrStop();
  if (g.music_src) g.music_src->stop();
  g.Pn_Voice->setActive(true);
  const bool has = g.engine().voices().find(keyOf(g)) != nullptr;
  showStatus(g, message(g, rec.language, has ? RecorderText::Has : RecorderText::Ready, rec.word));
  if (rec.afterGate == VoiceAfterGate::Record) startRecording(g);
  if (rec.afterGate == VoiceAfterGate::Delete) remove(g);
}

void nextWord(Controller& g) {
  stepWord(g, 1);
}

void previousWord(Controller& g) {
  stepWord(g, -1);
}

void record(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  if (rec.step == VoiceStep::Closed) {
    askGate(g, VoiceWord::Name, VoiceAfterGate::Record);
    return;
  }
  if (rec.step != VoiceStep::Recording) startRecording(g);
}

void stop(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  if (rec.step != VoiceStep::Recording) return;
  g.engine().microphone().close();
  if (!eng::recording::prepare(rec.take, rec.rate)) {
    rec.take.clear();
    rec.step = VoiceStep::Ready;
    showStatus(g, message(g, rec.language, RecorderText::Silent));
    return;
  }
  rec.takeClip = g.engine().voices().take(rec.take, rec.rate);
  rec.step = VoiceStep::Recorded;
  showStatus(g, message(g, rec.language, RecorderText::Recorded));
}

void listen(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  if (!g.music_src) return;
  if (rec.step == VoiceStep::Recorded) {
    g.music_src->setClip(rec.takeClip);
    g.music_src->play();
  } else if (rec.step == VoiceStep::Ready) {
    // The name or word as the game says it now: the second praise is the chime without one.
    const std::string clip = clipOf(g);
    const bool chime =
        rec.word == VoiceWord::Praise2 && !g.engine().resources().findClip("Music/" + clip);
    g.PlaySnd(chime ? "victory" : clip);
  }
}

void keep(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  if (rec.step != VoiceStep::Recorded) return;
  eng::VoiceStore& store = g.engine().voices();
  const eng::VoiceStore::Result r = store.keep(keyOf(g), rec.take, rec.rate);
  if (r == eng::VoiceStore::Result::Pending) {  // the page stores it, and says when it did
    rec.step = VoiceStep::Keeping;
    rec.keepingSince = g.engine().clock().time();
    showStatus(g, message(g, rec.language, RecorderText::Saving));
    return;
  }
  settleKeep(g, r);
}

void discard(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  if (rec.step != VoiceStep::Recorded) return;
  if (g.music_src) g.music_src->stop();
  g.engine().voices().dropTake();
  rec.takeClip = nullptr;
  rec.take.clear();
  rec.step = VoiceStep::Ready;
  showStatus(g, message(g, rec.language, RecorderText::Discarded));
}

void remove(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  if (rec.step == VoiceStep::Closed) {
    askGate(g, VoiceWord::Name, VoiceAfterGate::Delete);
    return;
  }
  if (rec.step != VoiceStep::Ready) return;
  rec.confirmDeleteAll = false;
  eng::VoiceStore& store = g.engine().voices();
  const std::string key = keyOf(g);
  if (!store.find(key)) {
    showStatus(g, message(g, rec.language, RecorderText::None, rec.word));
    return;
  }
  if (g.music_src) g.music_src->stop();
  if (!store.remove(key)) {
    showStatus(g, message(g, rec.language, RecorderText::ReadOnly));
    return;
  }
  overlay(g, key, nullptr);
  showStatus(g, message(g, rec.language, RecorderText::Deleted));
}

void removeAll(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  if (rec.step != VoiceStep::Ready) return;
  eng::VoiceStore& store = g.engine().voices();
  if (store.count() == 0) return;
  if (!rec.confirmDeleteAll) {
    rec.confirmDeleteAll = true;
    std::string ask = message(g, rec.language, RecorderText::ConfirmAll);
    const auto at = ask.find("%N");
    if (at != std::string::npos) ask.replace(at, 2, std::to_string(store.count()));
    showStatus(g, ask);
    return;
  }
  rec.confirmDeleteAll = false;
  if (g.music_src) g.music_src->stop();
  std::vector<std::string> keys;
  for (const auto& [key, clip] : store.all()) keys.push_back(key);
  const bool all = store.removeAll();
  for (const std::string& key : keys) {
    if (!store.find(key)) overlay(g, key, nullptr);  // else it could not be removed
  }
  showStatus(g, message(g, rec.language, all ? RecorderText::AllDeleted : RecorderText::ReadOnly));
}

void close(Controller& g) {
  VoiceRecorder& rec = g.recorder;
  // While a take is being stored the recorder stays, to say whether it was.
  if (rec.step == VoiceStep::Closed || rec.step == VoiceStep::Keeping) return;
  g.engine().microphone().close();
  if (g.music_src) g.music_src->stop();
  g.engine().voices().dropTake();
  rec.takeClip = nullptr;
  rec.take.clear();
  rec.confirmDeleteAll = false;
  rec.step = VoiceStep::Closed;
  show(g.Pn_Voice, false);
}

void poll(Controller& g) {
  if (g.recorder.step == VoiceStep::Recording) pollRecording(g);
  if (g.recorder.step == VoiceStep::Keeping) pollKeeping(g);
}

}  // namespace voice

}  // namespace game
