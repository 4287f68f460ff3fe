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

using Word = Controller::VoiceWord;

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

void show(eng::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

// The clip the game plays for the name of the animal whose sounds are `sound`, in `lang`.
std::string nameClip(const std::string& sound, std::string_view lang) {
  Controller::AnimalRecord q;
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

}  // namespace

std::optional<Controller::VoiceWord> Controller::voiceWordNamed(std::string_view name) {
  for (const WordInfo& w : kWordInfo)
    if (w.name == name) return w.word;
  return std::nullopt;
}

std::string Controller::voiceKey() const {
  return eng::VoiceStore::key(
      voiceWord == VoiceWord::Name ? std::string_view(voiceSound) : info(voiceWord).name,
      voiceLang);
}

std::string Controller::voiceClip() const {
  return clipOfKey(texts(), voiceKey());
}

void Controller::overlayVoice(std::string_view key, eng::ClipRef clip) {
  if (const std::string c = clipOfKey(texts(), key); !c.empty())
    engine().resources().overlayClip("Music/" + c, std::move(clip));
}

void Controller::loadVoices() {
  for (const auto& [key, clip] : engine().voices().all()) overlayVoice(key, clip);
}

void Controller::showVoice(std::string_view status) {
  const eng::VoiceStore& store = engine().voices();
  const bool has = store.find(voiceKey()) != nullptr;
  const bool ready = voiceStep == VoiceStep::Ready;
  const bool recorded = voiceStep == VoiceStep::Recorded;
  show(ButVoiceRecord, ready || recorded);
  show(ButVoiceStop, voiceStep == VoiceStep::Recording);
  show(ButVoiceListen, ready || recorded);
  show(ButVoiceKeep, recorded);
  show(ButVoiceDiscard, recorded);
  show(ButVoiceDelete, ready && has);
  show(ButVoiceDeleteAll, ready && store.count() > 0);
  show(ButVoicePrevWord, ready);
  show(ButVoiceNextWord, ready);
  setText(VoiceStatus, status);
  const std::string name = ID2 >= 0 && ID2 < static_cast<int>(questions.size())
                               ? nameFor(questions[static_cast<std::size_t>(ID2)], voiceLang)
                               : voiceSound;
  const auto said = [&](Word w) {
    return w == Word::Name ? name : std::string(wordText(*this, voiceLang, w));
  };
  setText(VoiceName, said(voiceWord) + " · " + texts().of(voiceLang).name);
  // Every word the recorder takes, the one it records in yellow, and a tick before each the
  // family has recorded in this language (in green).
  std::string list;
  for (const WordInfo& w : kWordInfo) {
    if (w.word == Word::Name && voiceSound.empty()) continue;
    const std::string_view sound = w.word == Word::Name ? std::string_view(voiceSound) : w.name;
    const bool kept = store.find(eng::VoiceStore::key(sound, voiceLang)) != nullptr;
    if (!list.empty()) list += " · ";
    list += w.word == voiceWord ? "<color=#FFE14D>" : kept ? "<color=#8CF09A>" : "<color=#C8D2E6>";
    if (kept) list += "\u2713 ";
    list += said(w.word);
    list += "</color>";
  }
  setText(VoiceWords, list);
}

void Controller::OpenVoice(VoiceWord word) {
  if (locked() || voiceStep != VoiceStep::Closed) return;
  const bool animal = ID2 >= 0 && ID2 < static_cast<int>(questions.size());
  if (word == VoiceWord::Name && !animal) return;
  voiceWord = word;
  voiceAfterGate = VoiceAfterGate::Open;
  openGate(GateFor::Voice);
}

void Controller::voiceGatePassed() {
  if (!Pn_Voice) return;
  const bool animal = ID2 >= 0 && ID2 < static_cast<int>(questions.size());
  if (voiceWord == VoiceWord::Name && !animal) return;
  voiceSound = animal ? questions[static_cast<std::size_t>(ID2)].SoundFile_Name : std::string();
  voiceLang = lng;
  voiceStep = VoiceStep::Ready;
  voiceConfirmAll = false;
  // Nothing of the game sounds over the recorder.
  Stopik();
  StopCoroutine("PlaySndPesnia2");
  if (audio_src && audio_src->isPlaying()) Stop();
  if (music_src) music_src->stop();
  Pn_Voice->setActive(true);
  const bool has = engine().voices().find(voiceKey()) != nullptr;
  showVoice(message(*this, voiceLang, has ? RecorderText::Has : RecorderText::Ready, voiceWord));
  if (voiceAfterGate == VoiceAfterGate::Record) startRecording();
  if (voiceAfterGate == VoiceAfterGate::Delete) DeleteVoice();
}

void Controller::stepVoiceWord(int by) {
  if (voiceStep != VoiceStep::Ready) return;
  const int n = static_cast<int>(kWordInfo.size());
  int w = static_cast<int>(voiceWord);
  do {
    w = (w + by + n) % n;
  } while (w == 0 && voiceSound.empty());
  voiceWord = static_cast<VoiceWord>(w);
  voiceConfirmAll = false;
  if (music_src) music_src->stop();
  const bool has = engine().voices().find(voiceKey()) != nullptr;
  showVoice(message(*this, voiceLang, has ? RecorderText::Has : RecorderText::Ready, voiceWord));
}

void Controller::NextVoiceWord() {
  stepVoiceWord(1);
}

void Controller::PrevVoiceWord() {
  stepVoiceWord(-1);
}

void Controller::RecordVoice() {
  if (voiceStep == VoiceStep::Closed) {
    if (locked() || ID2 < 0 || ID2 >= static_cast<int>(questions.size())) return;
    voiceWord = VoiceWord::Name;
    voiceAfterGate = VoiceAfterGate::Record;
    openGate(GateFor::Voice);
    return;
  }
  if (voiceStep != VoiceStep::Recording) startRecording();
}

void Controller::startRecording() {
  voiceConfirmAll = false;
  engine().voices().dropTake();
  voiceTakeClip = nullptr;
  if (music_src) music_src->stop();
  eng::Microphone& mic = engine().microphone();
  const eng::Microphone::Opened opened = mic.open(kVoiceRate);
  if (opened != eng::Microphone::Opened::Yes || mic.rate() <= 0) {
    mic.close();
    voiceStep = VoiceStep::Ready;
    showVoice(message(*this, voiceLang,
                      opened == eng::Microphone::Opened::NoDevice ? RecorderText::NoMicrophone
                                                                  : RecorderText::Refused));
    return;
  }
  voiceRate = mic.rate();
  voiceTake.clear();
  voiceTake.reserve(static_cast<std::size_t>(eng::VoiceStore::kMaxSeconds * voiceRate));
  voiceStartedAt = engine().clock().time();
  voiceShownSeconds = -1;
  voiceStep = VoiceStep::Recording;
  showVoice(message(*this, voiceLang, RecorderText::Recording, voiceWord));
  pollVoice();
}

void Controller::pollVoice() {
  if (voiceStep != VoiceStep::Recording) return;
  eng::Microphone& mic = engine().microphone();
  const auto limit = static_cast<std::size_t>(eng::VoiceStore::kMaxSeconds * voiceRate);
  while (voiceTake.size() < limit) {
    const std::size_t n =
        mic.read(micBuffer_.data(), std::min(micBuffer_.size(), limit - voiceTake.size()));
    if (n == 0) break;
    voiceTake.insert(voiceTake.end(), micBuffer_.begin(),
                     micBuffer_.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (voiceTake.size() >= limit) {
    StopVoice();  // the recording stops by itself
    return;
  }
  if (const auto later = mic.later(); later != eng::Microphone::Opened::Yes) {
    mic.close();
    voiceTake.clear();
    voiceStep = VoiceStep::Ready;
    showVoice(message(*this, voiceLang,
                      later == eng::Microphone::Opened::NoDevice ? RecorderText::NoMicrophone
                                                                 : RecorderText::Refused));
    return;
  }
  const double elapsed = engine().clock().time() - voiceStartedAt;
  const double heard = static_cast<double>(voiceTake.size()) / voiceRate;
  // A microphone that gives (next to) nothing: in a browser, the permission is still being
  // asked for or was refused.
  if (elapsed - heard > kGiveUpAfter) {
    mic.close();
    voiceTake.clear();
    voiceStep = VoiceStep::Ready;
    showVoice(message(*this, voiceLang, RecorderText::NoSound));
    return;
  }
  const bool waiting = elapsed - heard > kWaitShownAfter;
  const int left = waiting ? 0 : static_cast<int>(std::ceil(eng::VoiceStore::kMaxSeconds - heard));
  if (left == voiceShownSeconds) return;
  voiceShownSeconds = left;
  setText(VoiceStatus,
          waiting ? std::string(message(*this, voiceLang, RecorderText::Waiting))
                  : std::string(message(*this, voiceLang, RecorderText::Recording, voiceWord)) +
                        "  " + std::to_string(left));
}

void Controller::StopVoice() {
  if (voiceStep != VoiceStep::Recording) return;
  engine().microphone().close();
  if (!eng::recording::prepare(voiceTake, voiceRate)) {
    voiceTake.clear();
    voiceStep = VoiceStep::Ready;
    showVoice(message(*this, voiceLang, RecorderText::Silent));
    return;
  }
  voiceTakeClip = engine().voices().take(voiceTake, voiceRate);
  voiceStep = VoiceStep::Recorded;
  showVoice(message(*this, voiceLang, RecorderText::Recorded));
}

void Controller::ListenVoice() {
  if (!music_src) return;
  if (voiceStep == VoiceStep::Recorded) {
    music_src->setClip(voiceTakeClip);
    music_src->play();
  } else if (voiceStep == VoiceStep::Ready) {
    // The name or word as the game says it now: the second praise is the chime without one.
    const std::string clip = voiceClip();
    const bool chime =
        voiceWord == VoiceWord::Praise2 && !engine().resources().findClip("Music/" + clip);
    PlaySnd(chime ? "victory" : clip);
  }
}

void Controller::KeepVoice() {
  if (voiceStep != VoiceStep::Recorded) return;
  eng::VoiceStore& store = engine().voices();
  const eng::VoiceStore::Result r = store.keep(voiceKey(), voiceTake, voiceRate);
  if (r == eng::VoiceStore::Result::Pending) {  // the page stores it, and says when it did
    voiceStep = VoiceStep::Keeping;
    voiceKeepingSince = engine().clock().time();
    showVoice(message(*this, voiceLang, RecorderText::Saving));
    return;
  }
  voiceKept(r);
}

void Controller::pollKeep() {
  eng::VoiceStore& store = engine().voices();
  if (store.lastKeep() == eng::VoiceStore::Result::Pending &&
      engine().clock().time() - voiceKeepingSince > kStoreGivenUpAfter)
    store.settle(eng::VoiceStore::Result::Unwritable);
  if (store.lastKeep() != eng::VoiceStore::Result::Pending) voiceKept(store.lastKeep());
}

void Controller::voiceKept(eng::VoiceStore::Result r) {
  eng::VoiceStore& store = engine().voices();
  const std::string key = voiceKey();
  if (r != eng::VoiceStore::Result::Ok) {
    // The take stays, to keep once there is room; the pack's voice goes on speaking.
    voiceStep = VoiceStep::Recorded;
    showVoice(
        message(*this, voiceLang,
                r == eng::VoiceStore::Result::Full ? RecorderText::Full : RecorderText::ReadOnly));
    return;
  }
  if (music_src) music_src->stop();
  store.dropTake();
  voiceTakeClip = nullptr;
  voiceTake.clear();
  overlayVoice(key, store.find(key));
  voiceStep = VoiceStep::Ready;
  showVoice(message(*this, voiceLang, RecorderText::Kept, voiceWord));
}

void Controller::DiscardVoice() {
  if (voiceStep != VoiceStep::Recorded) return;
  if (music_src) music_src->stop();
  engine().voices().dropTake();
  voiceTakeClip = nullptr;
  voiceTake.clear();
  voiceStep = VoiceStep::Ready;
  showVoice(message(*this, voiceLang, RecorderText::Discarded));
}

void Controller::DeleteVoice() {
  if (voiceStep == VoiceStep::Closed) {
    if (locked() || ID2 < 0 || ID2 >= static_cast<int>(questions.size())) return;
    voiceWord = VoiceWord::Name;
    voiceAfterGate = VoiceAfterGate::Delete;
    openGate(GateFor::Voice);
    return;
  }
  if (voiceStep != VoiceStep::Ready) return;
  voiceConfirmAll = false;
  eng::VoiceStore& store = engine().voices();
  const std::string key = voiceKey();
  if (!store.find(key)) {
    showVoice(message(*this, voiceLang, RecorderText::None, voiceWord));
    return;
  }
  if (music_src) music_src->stop();
  if (!store.remove(key)) {
    showVoice(message(*this, voiceLang, RecorderText::ReadOnly));
    return;
  }
  overlayVoice(key, nullptr);
  showVoice(message(*this, voiceLang, RecorderText::Deleted));
}

void Controller::DeleteAllVoices() {
  if (voiceStep != VoiceStep::Ready) return;
  eng::VoiceStore& store = engine().voices();
  if (store.count() == 0) return;
  if (!voiceConfirmAll) {
    voiceConfirmAll = true;
    std::string ask = message(*this, voiceLang, RecorderText::ConfirmAll);
    const auto at = ask.find("%N");
    if (at != std::string::npos) ask.replace(at, 2, std::to_string(store.count()));
    showVoice(ask);
    return;
  }
  voiceConfirmAll = false;
  if (music_src) music_src->stop();
  std::vector<std::string> keys;
  for (const auto& [key, clip] : store.all()) keys.push_back(key);
  const bool all = store.removeAll();
  for (const std::string& key : keys) {
    if (!store.find(key)) overlayVoice(key, nullptr);  // else it could not be removed
  }
  showVoice(message(*this, voiceLang, all ? RecorderText::AllDeleted : RecorderText::ReadOnly));
}

void Controller::CloseVoice() {
  // While a take is being stored the recorder stays, to say whether it was.
  if (voiceStep == VoiceStep::Closed || voiceStep == VoiceStep::Keeping) return;
  engine().microphone().close();
  if (music_src) music_src->stop();
  engine().voices().dropTake();
  voiceTakeClip = nullptr;
  voiceTake.clear();
  voiceConfirmAll = false;
  voiceStep = VoiceStep::Closed;
  show(Pn_Voice, false);
}

}  // namespace game
