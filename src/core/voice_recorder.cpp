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
  return eng::VoiceStore::key(recorder.word == VoiceWord::Name ? std::string_view(recorder.sound)
                                                               : info(recorder.word).name,
                              recorder.language);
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
  const bool ready = recorder.step == VoiceStep::Ready;
  const bool recorded = recorder.step == VoiceStep::Recorded;
  show(ButVoiceRecord, ready || recorded);
  show(ButVoiceStop, recorder.step == VoiceStep::Recording);
  show(ButVoiceListen, ready || recorded);
  show(ButVoiceKeep, recorded);
  show(ButVoiceDiscard, recorded);
  show(ButVoiceDelete, ready && has);
  show(ButVoiceDeleteAll, ready && store.count() > 0);
  show(ButVoicePrevWord, ready);
  show(ButVoiceNextWord, ready);
  setText(VoiceStatus, status);
  const std::string name =
      ID2 >= 0 && ID2 < static_cast<int>(questions.size())
          ? nameFor(questions[static_cast<std::size_t>(ID2)], recorder.language)
          : recorder.sound;
  const auto said = [&](Word w) {
    return w == Word::Name ? name : std::string(wordText(*this, recorder.language, w));
  };
  setText(VoiceName, said(recorder.word) + " · " + texts().of(recorder.language).name);
  // Every word the recorder takes, the one it records in yellow, and a tick before each the
  // family has recorded in this language (in green).
  std::string list;
  for (const WordInfo& w : kWordInfo) {
    if (w.word == Word::Name && recorder.sound.empty()) continue;
    const std::string_view sound = w.word == Word::Name ? std::string_view(recorder.sound) : w.name;
    const bool kept = store.find(eng::VoiceStore::key(sound, recorder.language)) != nullptr;
    if (!list.empty()) list += " · ";
    list += w.word == recorder.word ? "<color=#FFE14D>"
            : kept                  ? "<color=#8CF09A>"
                                    : "<color=#C8D2E6>";
    if (kept) list += "\u2713 ";
    list += said(w.word);
    list += "</color>";
  }
  setText(VoiceWords, list);
}

void Controller::OpenVoice(VoiceWord word) {
  if (locked() || recorder.step != VoiceStep::Closed) return;
  const bool animal = ID2 >= 0 && ID2 < static_cast<int>(questions.size());
  if (word == VoiceWord::Name && !animal) return;
  recorder.word = word;
  recorder.afterGate = VoiceAfterGate::Open;
  openGate(GateFor::Voice);
}

void Controller::voiceGatePassed() {
  if (!Pn_Voice) return;
  const bool animal = ID2 >= 0 && ID2 < static_cast<int>(questions.size());
  if (recorder.word == VoiceWord::Name && !animal) return;
  recorder.sound = animal ? questions[static_cast<std::size_t>(ID2)].SoundFile_Name : std::string();
  recorder.language = lng;
  recorder.step = VoiceStep::Ready;
  recorder.confirmDeleteAll = false;
  // Nothing of the game sounds over the recorder.
  Stopik();
  StopCoroutine("PlaySndPesnia2");
  if (audio_src && audio_src->isPlaying()) Stop();
  if (music_src) music_src->stop();
  Pn_Voice->setActive(true);
  const bool has = engine().voices().find(voiceKey()) != nullptr;
  showVoice(message(*this, recorder.language, has ? RecorderText::Has : RecorderText::Ready,
                    recorder.word));
  if (recorder.afterGate == VoiceAfterGate::Record) startRecording();
  if (recorder.afterGate == VoiceAfterGate::Delete) DeleteVoice();
}

void Controller::stepVoiceWord(int by) {
  if (recorder.step != VoiceStep::Ready) return;
  const int n = static_cast<int>(kWordInfo.size());
  int w = static_cast<int>(recorder.word);
  do {
    w = (w + by + n) % n;
  } while (w == 0 && recorder.sound.empty());
  recorder.word = static_cast<VoiceWord>(w);
  recorder.confirmDeleteAll = false;
  if (music_src) music_src->stop();
  const bool has = engine().voices().find(voiceKey()) != nullptr;
  showVoice(message(*this, recorder.language, has ? RecorderText::Has : RecorderText::Ready,
                    recorder.word));
}

void Controller::NextVoiceWord() {
  stepVoiceWord(1);
}

void Controller::PrevVoiceWord() {
  stepVoiceWord(-1);
}

void Controller::RecordVoice() {
  if (recorder.step == VoiceStep::Closed) {
    if (locked() || ID2 < 0 || ID2 >= static_cast<int>(questions.size())) return;
    recorder.word = VoiceWord::Name;
    recorder.afterGate = VoiceAfterGate::Record;
    openGate(GateFor::Voice);
    return;
  }
  if (recorder.step != VoiceStep::Recording) startRecording();
}

void Controller::startRecording() {
  recorder.confirmDeleteAll = false;
  engine().voices().dropTake();
  recorder.takeClip = nullptr;
  if (music_src) music_src->stop();
  eng::Microphone& mic = engine().microphone();
  const eng::Microphone::Opened opened = mic.open(kVoiceRate);
  if (opened != eng::Microphone::Opened::Yes || mic.rate() <= 0) {
    mic.close();
    recorder.step = VoiceStep::Ready;
    showVoice(message(*this, recorder.language,
                      opened == eng::Microphone::Opened::NoDevice ? RecorderText::NoMicrophone
                                                                  : RecorderText::Refused));
    return;
  }
  recorder.rate = mic.rate();
  recorder.take.clear();
  recorder.take.reserve(static_cast<std::size_t>(eng::VoiceStore::kMaxSeconds * recorder.rate));
  recorder.startedAt = engine().clock().time();
  recorder.shownSeconds = -1;
  recorder.step = VoiceStep::Recording;
  showVoice(message(*this, recorder.language, RecorderText::Recording, recorder.word));
  pollVoice();
}

void Controller::pollVoice() {
  if (recorder.step != VoiceStep::Recording) return;
  eng::Microphone& mic = engine().microphone();
  const auto limit = static_cast<std::size_t>(eng::VoiceStore::kMaxSeconds * recorder.rate);
  while (recorder.take.size() < limit) {
    const std::size_t n =
        mic.read(recorder.micBuffer.data(),
                 std::min(recorder.micBuffer.size(), limit - recorder.take.size()));
    if (n == 0) break;
    recorder.take.insert(recorder.take.end(), recorder.micBuffer.begin(),
                         recorder.micBuffer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (recorder.take.size() >= limit) {
    StopVoice();  // the recording stops by itself
    return;
  }
  if (const auto later = mic.later(); later != eng::Microphone::Opened::Yes) {
    mic.close();
    recorder.take.clear();
    recorder.step = VoiceStep::Ready;
    showVoice(message(*this, recorder.language,
                      later == eng::Microphone::Opened::NoDevice ? RecorderText::NoMicrophone
                                                                 : RecorderText::Refused));
    return;
  }
  const double elapsed = engine().clock().time() - recorder.startedAt;
  const double heard = static_cast<double>(recorder.take.size()) / recorder.rate;
  // A microphone that gives (next to) nothing: in a browser, the permission is still being
  // asked for or was refused.
  if (elapsed - heard > kGiveUpAfter) {
    mic.close();
    recorder.take.clear();
    recorder.step = VoiceStep::Ready;
    showVoice(message(*this, recorder.language, RecorderText::NoSound));
    return;
  }
  const bool waiting = elapsed - heard > kWaitShownAfter;
  const int left = waiting ? 0 : static_cast<int>(std::ceil(eng::VoiceStore::kMaxSeconds - heard));
  if (left == recorder.shownSeconds) return;
  recorder.shownSeconds = left;
  setText(VoiceStatus, waiting
                           ? std::string(message(*this, recorder.language, RecorderText::Waiting))
                           : std::string(message(*this, recorder.language, RecorderText::Recording,
                                                 recorder.word)) +
                                 "  " + std::to_string(left));
}

void Controller::StopVoice() {
  if (recorder.step != VoiceStep::Recording) return;
  engine().microphone().close();
  if (!eng::recording::prepare(recorder.take, recorder.rate)) {
    recorder.take.clear();
    recorder.step = VoiceStep::Ready;
    showVoice(message(*this, recorder.language, RecorderText::Silent));
    return;
  }
  recorder.takeClip = engine().voices().take(recorder.take, recorder.rate);
  recorder.step = VoiceStep::Recorded;
  showVoice(message(*this, recorder.language, RecorderText::Recorded));
}

void Controller::ListenVoice() {
  if (!music_src) return;
  if (recorder.step == VoiceStep::Recorded) {
    music_src->setClip(recorder.takeClip);
    music_src->play();
  } else if (recorder.step == VoiceStep::Ready) {
    // The name or word as the game says it now: the second praise is the chime without one.
    const std::string clip = voiceClip();
    const bool chime =
        recorder.word == VoiceWord::Praise2 && !engine().resources().findClip("Music/" + clip);
    PlaySnd(chime ? "victory" : clip);
  }
}

void Controller::KeepVoice() {
  if (recorder.step != VoiceStep::Recorded) return;
  eng::VoiceStore& store = engine().voices();
  const eng::VoiceStore::Result r = store.keep(voiceKey(), recorder.take, recorder.rate);
  if (r == eng::VoiceStore::Result::Pending) {  // the page stores it, and says when it did
    recorder.step = VoiceStep::Keeping;
    recorder.keepingSince = engine().clock().time();
    showVoice(message(*this, recorder.language, RecorderText::Saving));
    return;
  }
  voiceKept(r);
}

void Controller::pollKeep() {
  eng::VoiceStore& store = engine().voices();
  if (store.lastKeep() == eng::VoiceStore::Result::Pending &&
      engine().clock().time() - recorder.keepingSince > kStoreGivenUpAfter)
    store.settle(eng::VoiceStore::Result::Unwritable);
  if (store.lastKeep() != eng::VoiceStore::Result::Pending) voiceKept(store.lastKeep());
}

void Controller::voiceKept(eng::VoiceStore::Result r) {
  eng::VoiceStore& store = engine().voices();
  const std::string key = voiceKey();
  if (r != eng::VoiceStore::Result::Ok) {
    // The take stays, to keep once there is room; the pack's voice goes on speaking.
    recorder.step = VoiceStep::Recorded;
    showVoice(
        message(*this, recorder.language,
                r == eng::VoiceStore::Result::Full ? RecorderText::Full : RecorderText::ReadOnly));
    return;
  }
  if (music_src) music_src->stop();
  store.dropTake();
  recorder.takeClip = nullptr;
  recorder.take.clear();
  overlayVoice(key, store.find(key));
  recorder.step = VoiceStep::Ready;
  showVoice(message(*this, recorder.language, RecorderText::Kept, recorder.word));
}

void Controller::DiscardVoice() {
  if (recorder.step != VoiceStep::Recorded) return;
  if (music_src) music_src->stop();
  engine().voices().dropTake();
  recorder.takeClip = nullptr;
  recorder.take.clear();
  recorder.step = VoiceStep::Ready;
  showVoice(message(*this, recorder.language, RecorderText::Discarded));
}

void Controller::DeleteVoice() {
  if (recorder.step == VoiceStep::Closed) {
    if (locked() || ID2 < 0 || ID2 >= static_cast<int>(questions.size())) return;
    recorder.word = VoiceWord::Name;
    recorder.afterGate = VoiceAfterGate::Delete;
    openGate(GateFor::Voice);
    return;
  }
  if (recorder.step != VoiceStep::Ready) return;
  recorder.confirmDeleteAll = false;
  eng::VoiceStore& store = engine().voices();
  const std::string key = voiceKey();
  if (!store.find(key)) {
    showVoice(message(*this, recorder.language, RecorderText::None, recorder.word));
    return;
  }
  if (music_src) music_src->stop();
  if (!store.remove(key)) {
    showVoice(message(*this, recorder.language, RecorderText::ReadOnly));
    return;
  }
  overlayVoice(key, nullptr);
  showVoice(message(*this, recorder.language, RecorderText::Deleted));
}

void Controller::DeleteAllVoices() {
  if (recorder.step != VoiceStep::Ready) return;
  eng::VoiceStore& store = engine().voices();
  if (store.count() == 0) return;
  if (!recorder.confirmDeleteAll) {
    recorder.confirmDeleteAll = true;
    std::string ask = message(*this, recorder.language, RecorderText::ConfirmAll);
    const auto at = ask.find("%N");
    if (at != std::string::npos) ask.replace(at, 2, std::to_string(store.count()));
    showVoice(ask);
    return;
  }
  recorder.confirmDeleteAll = false;
  if (music_src) music_src->stop();
  std::vector<std::string> keys;
  for (const auto& [key, clip] : store.all()) keys.push_back(key);
  const bool all = store.removeAll();
  for (const std::string& key : keys) {
    if (!store.find(key)) overlayVoice(key, nullptr);  // else it could not be removed
  }
  showVoice(
      message(*this, recorder.language, all ? RecorderText::AllDeleted : RecorderText::ReadOnly));
}

void Controller::CloseVoice() {
  // While a take is being stored the recorder stays, to say whether it was.
  if (recorder.step == VoiceStep::Closed || recorder.step == VoiceStep::Keeping) return;
  engine().microphone().close();
  if (music_src) music_src->stop();
  engine().voices().dropTake();
  recorder.takeClip = nullptr;
  recorder.take.clear();
  recorder.confirmDeleteAll = false;
  recorder.step = VoiceStep::Closed;
  show(Pn_Voice, false);
}

}  // namespace game
