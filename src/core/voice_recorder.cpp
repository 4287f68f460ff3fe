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

enum Msg {
  kReady,
  kHas,
  kRecording,
  kWaiting,
  kRecorded,
  kKept,
  kDiscarded,
  kDeleted,
  kNone,
  kSilent,
  kNoMic,
  kRefused,
  kNoSound,
  kFull,
  kReadOnly,
  kConfirmAll,  // "%N": how many
  kAllDeleted,
  kSaving,
  kMsgCount
};

// The messages that speak of "the name", as they read for one of the game's words.
enum WordMsg { kWordReady, kWordHas, kWordRecording, kWordKept, kWordNone, kWordMsgCount };

constexpr std::size_t kWords = 6;  // the game's words: VoiceWord after Name

struct VoiceTexts {
  std::string_view code;
  const char* language;  // the language's own name
  std::array<const char*, kMsgCount> msg;
  std::array<const char*, kWordMsgCount> wordMsg;
  // What each word says (as the pack's clips say it), in VoiceWord's order from Praise on.
  std::array<const char*, kWords> words;
};

constexpr std::array<VoiceTexts, 8> kVoiceTexts = {{
    {"ru",
     "Русский",
     {"Нажмите «Запись» и скажите название.", "Звучит ваша запись. Запишите заново или удалите её.",
      "Идёт запись: скажите название", "Разрешите доступ к микрофону, чтобы записать.",
      "Послушайте и сохраните запись или выбросьте её.",
      "Сохранено: игра говорит это название вашим голосом.", "Запись выброшена.",
      "Удалено: вернулся голос игры.", "Записи этого названия пока нет.",
      "Ничего не слышно. Попробуйте ещё раз ближе к микрофону.", "Микрофон не найден.",
      "Микрофон недоступен. Разрешите доступ и попробуйте снова.",
      "Микрофон молчит. Разрешите доступ и попробуйте снова.",
      "Нет места для новой записи. Сначала удалите какую-нибудь.",
      "Не удалось сохранить запись: хранилище только для чтения.",
      "Удалить все записи (%N)? Нажмите ещё раз, чтобы удалить.", "Все записи удалены.",
      "Сохраняем запись…"},
     {"Нажмите «Запись» и скажите эти слова.",
      "Звучит ваша запись. Запишите заново или удалите её.", "Идёт запись: скажите эти слова",
      "Сохранено: игра говорит эти слова вашим голосом.", "Записи этих слов пока нет."},
     {"Умничка!", "Молодец!", "Нет, попробуй ещё.", "Кто так говорит?", "Где …?",
      "Кто на картинке?"}},
    {"en",
     "English",
     {"Press Record and say the name.",
      "Your recording plays for this name. Record it again, or delete it.",
      "Recording: say the name now", "Allow the microphone to record.",
      "Listen to it, then keep it or throw it away.",
      "Kept: the game now says this name in your voice.", "Thrown away.",
      "Deleted: the game's own voice is back.", "There is no recording of this name yet.",
      "Nothing was heard. Try again, closer to the microphone.", "No microphone was found.",
      "The microphone may not be used. Allow it and try again.",
      "No sound comes from the microphone. Allow it and try again.",
      "There is no room for another recording. Delete one first.",
      "The recording could not be saved: the storage cannot be written.",
      "Delete all %N recordings? Press again to delete them.", "All recordings deleted.",
      "Saving the recording…"},
     {"Press Record and say these words.",
      "Your recording plays for these words. Record them again, or delete it.",
      "Recording: say the words now", "Kept: the game now says these words in your voice.",
      "There is no recording of these words yet."},
     {"Well done!", "Great, you found it!", "No, try again.", "Who says this?", "Where is …?",
      "Who is in the picture?"}},
    {"es",
     "Español",
     {"Pulse Grabar y diga el nombre.", "Suena su grabación. Grabe de nuevo o bórrela.",
      "Grabando: diga el nombre", "Permita el micrófono para grabar.",
      "Escúchela y guárdela o deséchela.", "Guardada: el juego dice este nombre con su voz.",
      "Desechada.", "Borrada: vuelve la voz del juego.", "Aún no hay grabación de este nombre.",
      "No se oyó nada. Inténtelo de nuevo más cerca del micrófono.",
      "No se encontró ningún micrófono.",
      "No se puede usar el micrófono. Permítalo e inténtelo de nuevo.",
      "El micrófono no envía sonido. Permítalo e inténtelo de nuevo.",
      "No hay espacio para otra grabación. Borre alguna primero.",
      "No se pudo guardar: el almacenamiento es de solo lectura.",
      "¿Borrar las %N grabaciones? Pulse otra vez para borrarlas.",
      "Todas las grabaciones borradas.", "Guardando la grabación…"},
     {"Pulse Grabar y diga estas palabras.", "Suena su grabación. Grabe de nuevo o bórrela.",
      "Grabando: diga las palabras", "Guardada: el juego dice estas palabras con su voz.",
      "Aún no hay grabación de estas palabras."},
     {"¡Muy bien!", "¡Genial, lo encontraste!", "No, inténtalo otra vez.", "¿Quién dice esto?",
      "¿Dónde está …?", "¿Quién está en la imagen?"}},
    {"fr",
     "Français",
     {"Appuyez sur Enregistrer et dites le nom.",
      "Votre enregistrement est utilisé. Enregistrez à nouveau ou supprimez-le.",
      "Enregistrement : dites le nom", "Autorisez le micro pour enregistrer.",
      "Écoutez-le, puis gardez-le ou jetez-le.", "Gardé : le jeu dit ce nom avec votre voix.",
      "Jeté.", "Supprimé : la voix du jeu revient.", "Pas encore d'enregistrement de ce nom.",
      "Rien n'a été entendu. Réessayez plus près du micro.", "Aucun micro trouvé.",
      "Le micro ne peut pas être utilisé. Autorisez-le et réessayez.",
      "Le micro n'envoie aucun son. Autorisez-le et réessayez.",
      "Plus de place pour un autre enregistrement. Supprimez-en un d'abord.",
      "Impossible d'enregistrer : le stockage est en lecture seule.",
      "Supprimer les %N enregistrements ? Appuyez encore pour les supprimer.",
      "Tous les enregistrements sont supprimés.", "Sauvegarde de l’enregistrement…"},
     {"Appuyez sur Enregistrer et dites ces mots.",
      "Votre enregistrement est utilisé. Enregistrez à nouveau ou supprimez-le.",
      "Enregistrement : dites les mots", "Gardé : le jeu dit ces mots avec votre voix.",
      "Pas encore d'enregistrement de ces mots."},
     {"Bravo !", "Super, tu l'as trouvé !", "Non, essaie encore.", "Qui fait ce bruit ?",
      "Où est … ?", "Qui est sur l'image ?"}},
    {"de",
     "Deutsch",
     {"Tippen Sie auf Aufnehmen und sagen Sie den Namen.",
      "Ihre Aufnahme wird gespielt. Nehmen Sie neu auf oder löschen Sie sie.",
      "Aufnahme: Sagen Sie den Namen", "Erlauben Sie das Mikrofon, um aufzunehmen.",
      "Hören Sie sie an, dann behalten oder verwerfen Sie sie.",
      "Behalten: Das Spiel sagt diesen Namen mit Ihrer Stimme.", "Verworfen.",
      "Gelöscht: Die Stimme des Spiels ist zurück.",
      "Für diesen Namen gibt es noch keine Aufnahme.",
      "Nichts zu hören. Versuchen Sie es näher am Mikrofon.", "Kein Mikrofon gefunden.",
      "Das Mikrofon darf nicht benutzt werden. Erlauben Sie es und versuchen Sie es erneut.",
      "Vom Mikrofon kommt kein Ton. Erlauben Sie es und versuchen Sie es erneut.",
      "Kein Platz für eine weitere Aufnahme. Löschen Sie zuerst eine.",
      "Die Aufnahme konnte nicht gespeichert werden: Der Speicher ist schreibgeschützt.",
      "Alle %N Aufnahmen löschen? Zum Löschen noch einmal tippen.", "Alle Aufnahmen gelöscht.",
      "Die Aufnahme wird gespeichert…"},
     {"Tippen Sie auf Aufnehmen und sagen Sie diese Worte.",
      "Ihre Aufnahme wird gespielt. Nehmen Sie neu auf oder löschen Sie sie.",
      "Aufnahme: Sagen Sie die Worte", "Behalten: Das Spiel sagt diese Worte mit Ihrer Stimme.",
      "Für diese Worte gibt es noch keine Aufnahme."},
     {"Gut gemacht!", "Super, gefunden!", "Nein, versuch es noch einmal.", "Wer sagt das?",
      "Wo ist …?", "Wer ist auf dem Bild?"}},
    {"hi",
     "हिन्दी",
     {"रिकॉर्ड दबाएँ और नाम बोलें।", "आपकी रिकॉर्डिंग चल रही है। फिर से रिकॉर्ड करें या उसे हटाएँ।",
      "रिकॉर्डिंग: अब नाम बोलें", "रिकॉर्ड करने के लिए माइक्रोफ़ोन की अनुमति दें।", "सुनें, फिर रखें या फेंक दें।",
      "रख लिया: खेल अब यह नाम आपकी आवाज़ में बोलता है।", "फेंक दिया।",
      "हटा दिया: खेल की अपनी आवाज़ वापस आ गई।", "इस नाम की अभी कोई रिकॉर्डिंग नहीं है।",
      "कुछ सुनाई नहीं दिया। माइक्रोफ़ोन के पास से फिर कोशिश करें।", "कोई माइक्रोफ़ोन नहीं मिला।",
      "माइक्रोफ़ोन का उपयोग नहीं हो सकता। अनुमति दें और फिर कोशिश करें।",
      "माइक्रोफ़ोन से कोई आवाज़ नहीं आ रही। अनुमति दें और फिर कोशिश करें।",
      "नई रिकॉर्डिंग के लिए जगह नहीं है। पहले कोई हटाएँ।",
      "रिकॉर्डिंग सहेजी नहीं जा सकी: भंडारण केवल पढ़ने के लिए है।",
      "सभी %N रिकॉर्डिंग हटाएँ? हटाने के लिए फिर से दबाएँ।", "सभी रिकॉर्डिंग हटा दी गईं।",
      "रिकॉर्डिंग सहेजी जा रही है…"},
     {"रिकॉर्ड दबाएँ और ये शब्द बोलें।", "आपकी रिकॉर्डिंग चल रही है। फिर से रिकॉर्ड करें या उसे हटाएँ।",
      "रिकॉर्डिंग: अब शब्द बोलें", "रख लिया: खेल अब ये शब्द आपकी आवाज़ में बोलता है।",
      "इन शब्दों की अभी कोई रिकॉर्डिंग नहीं है।"},
     {"शाबाश!", "बहुत बढ़िया, तुमने ढूँढ लिया!", "नहीं, फिर से कोशिश करो।", "यह कौन बोलता है?", "… कहाँ है?",
      "तस्वीर में कौन है?"}},
    {"fi",
     "Filipino",
     {"Pindutin ang I-record at sabihin ang pangalan.",
      "Ang inyong recording ang tumutunog. Mag-record muli o burahin ito.",
      "Nagre-record: sabihin ang pangalan", "Payagan ang mikropono para makapag-record.",
      "Pakinggan ito, saka itago o itapon.",
      "Naitago: sinasabi na ng laro ang pangalang ito sa inyong boses.", "Itinapon.",
      "Nabura: bumalik ang boses ng laro.", "Wala pang recording ng pangalang ito.",
      "Walang narinig. Subukang muli nang mas malapit sa mikropono.", "Walang nakitang mikropono.",
      "Hindi magamit ang mikropono. Payagan ito at subukang muli.",
      "Walang tunog mula sa mikropono. Payagan ito at subukang muli.",
      "Wala nang puwang para sa isa pang recording. Magbura muna ng isa.",
      "Hindi naitago ang recording: hindi masusulatan ang storage.",
      "Burahin ang lahat ng %N recording? Pindutin muli para burahin.",
      "Nabura ang lahat ng recording.", "Itinatago ang recording…"},
     {"Pindutin ang I-record at sabihin ang mga salitang ito.",
      "Ang inyong recording ang tumutunog. Mag-record muli o burahin ito.",
      "Nagre-record: sabihin ang mga salita",
      "Naitago: sinasabi na ng laro ang mga salitang ito sa inyong boses.",
      "Wala pang recording ng mga salitang ito."},
     {"Magaling!", "Ang galing, nahanap mo!", "Hindi, subukan ulit.", "Kanino ang tunog na ito?",
      "Nasaan ang …?", "Sino ang nasa larawan?"}},
    {"in",
     "Bahasa Indonesia",
     {"Tekan Rekam dan ucapkan namanya.", "Rekaman Anda yang diputar. Rekam lagi atau hapus.",
      "Merekam: ucapkan namanya", "Izinkan mikrofon untuk merekam.",
      "Dengarkan, lalu simpan atau buang.",
      "Disimpan: permainan kini mengucapkan nama ini dengan suara Anda.", "Dibuang.",
      "Dihapus: suara permainan kembali.", "Belum ada rekaman untuk nama ini.",
      "Tidak terdengar apa pun. Coba lagi lebih dekat ke mikrofon.", "Mikrofon tidak ditemukan.",
      "Mikrofon tidak dapat digunakan. Izinkan lalu coba lagi.",
      "Tidak ada suara dari mikrofon. Izinkan lalu coba lagi.",
      "Tidak ada ruang untuk rekaman lain. Hapus salah satu dulu.",
      "Rekaman tidak dapat disimpan: penyimpanan hanya-baca.",
      "Hapus semua %N rekaman? Tekan lagi untuk menghapus.", "Semua rekaman dihapus.",
      "Menyimpan rekaman…"},
     {"Tekan Rekam dan ucapkan kata-kata ini.", "Rekaman Anda yang diputar. Rekam lagi atau hapus.",
      "Merekam: ucapkan kata-katanya",
      "Disimpan: permainan kini mengucapkan kata-kata ini dengan suara Anda.",
      "Belum ada rekaman untuk kata-kata ini."},
     {"Hebat!", "Hebat, kamu menemukannya!", "Bukan, coba lagi.", "Suara siapa ini?", "Di mana …?",
      "Siapa yang ada di gambar?"}},
}};

const VoiceTexts& textsFor(std::string_view code) {
  for (const VoiceTexts& t : kVoiceTexts)
    if (t.code == code) return t;
  return kVoiceTexts[1];
}

const char* message(std::string_view code, Msg m) {
  return textsFor(code).msg[m];
}

constexpr std::array<std::string_view, 8> kLangs = {"ru", "en", "es", "fr", "de", "hi", "fi", "in"};

using Word = Controller::VoiceWord;

struct WordInfo {
  Word word;
  std::string_view name;      // as `call OpenVoice WORD` and the store's key name it
  Controller::Speech speech;  // what the game says with it (not for the name)
};

constexpr std::array<WordInfo, kWords + 1> kWordInfo = {{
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

// The message `m`, as it reads for the word `w`.
const char* message(std::string_view code, Msg m, Word w) {
  if (w != Word::Name) {
    const VoiceTexts& t = textsFor(code);
    switch (m) {
      case kReady:
        return t.wordMsg[kWordReady];
      case kHas:
        return t.wordMsg[kWordHas];
      case kRecording:
        return t.wordMsg[kWordRecording];
      case kKept:
        return t.wordMsg[kWordKept];
      case kNone:
        return t.wordMsg[kWordNone];
      default:
        break;
    }
  }
  return message(code, m);
}

// What the word `w` says in `code` (not for the name).
const char* wordText(std::string_view code, Word w) {
  return textsFor(code).words[static_cast<std::size_t>(w) - 1];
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
std::string clipOfKey(std::string_view key) {
  const auto dot = key.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string sound(key.substr(0, dot));
  const std::string_view lang = key.substr(dot + 1);
  if (std::find(kLangs.begin(), kLangs.end(), lang) == kLangs.end()) return {};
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
  return clipOfKey(voiceKey());
}

void Controller::overlayVoice(std::string_view key, eng::ClipRef clip) {
  if (const std::string c = clipOfKey(key); !c.empty())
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
  const std::string name =
      catalogue.selected >= 0 && catalogue.selected < static_cast<int>(catalogue.records.size())
          ? nameFor(catalogue.records[static_cast<std::size_t>(catalogue.selected)], voiceLang)
          : voiceSound;
  const auto said = [&](Word w) {
    return w == Word::Name ? name : std::string(wordText(voiceLang, w));
  };
  setText(VoiceName, said(voiceWord) + " · " + textsFor(voiceLang).language);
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
  const bool animal =
      catalogue.selected >= 0 && catalogue.selected < static_cast<int>(catalogue.records.size());
  if (word == VoiceWord::Name && !animal) return;
  voiceWord = word;
  voiceAfterGate = VoiceAfterGate::Open;
  openGate(GateFor::Voice);
}

void Controller::voiceGatePassed() {
  if (!Pn_Voice) return;
  const bool animal =
      catalogue.selected >= 0 && catalogue.selected < static_cast<int>(catalogue.records.size());
  if (voiceWord == VoiceWord::Name && !animal) return;
  voiceSound = animal
                   ? catalogue.records[static_cast<std::size_t>(catalogue.selected)].SoundFile_Name
                   : std::string();
  voiceLang = lng;
  voiceStep = VoiceStep::Ready;
  voiceConfirmAll = false;
  // Nothing of the game sounds over the recorder.
  stopPlayback();
  StopCoroutine(Coroutine::RandomPlay);
  if (audio_src && audio_src->isPlaying()) playOrStop();
  if (music_src) music_src->stop();
  Pn_Voice->setActive(true);
  const bool has = engine().voices().find(voiceKey()) != nullptr;
  showVoice(message(voiceLang, has ? kHas : kReady, voiceWord));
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
  showVoice(message(voiceLang, has ? kHas : kReady, voiceWord));
}

void Controller::NextVoiceWord() {
  stepVoiceWord(1);
}

void Controller::PrevVoiceWord() {
  stepVoiceWord(-1);
}

void Controller::RecordVoice() {
  if (voiceStep == VoiceStep::Closed) {
    if (locked() || catalogue.selected < 0 ||
        catalogue.selected >= static_cast<int>(catalogue.records.size()))
      return;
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
    showVoice(message(voiceLang, opened == eng::Microphone::Opened::NoDevice ? kNoMic : kRefused));
    return;
  }
  voiceRate = mic.rate();
  voiceTake.clear();
  voiceTake.reserve(static_cast<std::size_t>(eng::VoiceStore::kMaxSeconds * voiceRate));
  voiceStartedAt = engine().clock().time();
  voiceShownSeconds = -1;
  voiceStep = VoiceStep::Recording;
  showVoice(message(voiceLang, kRecording, voiceWord));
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
    showVoice(message(voiceLang, later == eng::Microphone::Opened::NoDevice ? kNoMic : kRefused));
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
    showVoice(message(voiceLang, kNoSound));
    return;
  }
  const bool waiting = elapsed - heard > kWaitShownAfter;
  const int left = waiting ? 0 : static_cast<int>(std::ceil(eng::VoiceStore::kMaxSeconds - heard));
  if (left == voiceShownSeconds) return;
  voiceShownSeconds = left;
  setText(VoiceStatus, waiting ? std::string(message(voiceLang, kWaiting))
                               : std::string(message(voiceLang, kRecording, voiceWord)) + "  " +
                                     std::to_string(left));
}

void Controller::StopVoice() {
  if (voiceStep != VoiceStep::Recording) return;
  engine().microphone().close();
  if (!eng::recording::prepare(voiceTake, voiceRate)) {
    voiceTake.clear();
    voiceStep = VoiceStep::Ready;
    showVoice(message(voiceLang, kSilent));
    return;
  }
  voiceTakeClip = engine().voices().take(voiceTake, voiceRate);
  voiceStep = VoiceStep::Recorded;
  showVoice(message(voiceLang, kRecorded));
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
    showVoice(message(voiceLang, kSaving));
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
    showVoice(message(voiceLang, r == eng::VoiceStore::Result::Full ? kFull : kReadOnly));
    return;
  }
  if (music_src) music_src->stop();
  store.dropTake();
  voiceTakeClip = nullptr;
  voiceTake.clear();
  overlayVoice(key, store.find(key));
  voiceStep = VoiceStep::Ready;
  showVoice(message(voiceLang, kKept, voiceWord));
}

void Controller::DiscardVoice() {
  if (voiceStep != VoiceStep::Recorded) return;
  if (music_src) music_src->stop();
  engine().voices().dropTake();
  voiceTakeClip = nullptr;
  voiceTake.clear();
  voiceStep = VoiceStep::Ready;
  showVoice(message(voiceLang, kDiscarded));
}

void Controller::DeleteVoice() {
  if (voiceStep == VoiceStep::Closed) {
    if (locked() || catalogue.selected < 0 ||
        catalogue.selected >= static_cast<int>(catalogue.records.size()))
      return;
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
    showVoice(message(voiceLang, kNone, voiceWord));
    return;
  }
  if (music_src) music_src->stop();
  if (!store.remove(key)) {
    showVoice(message(voiceLang, kReadOnly));
    return;
  }
  overlayVoice(key, nullptr);
  showVoice(message(voiceLang, kDeleted));
}

void Controller::DeleteAllVoices() {
  if (voiceStep != VoiceStep::Ready) return;
  eng::VoiceStore& store = engine().voices();
  if (store.count() == 0) return;
  if (!voiceConfirmAll) {
    voiceConfirmAll = true;
    std::string ask = message(voiceLang, kConfirmAll);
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
  showVoice(message(voiceLang, all ? kAllDeleted : kReadOnly));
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
