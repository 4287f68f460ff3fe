#include "support/fixture.h"

#include "core/controller.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace support {

namespace fs = std::filesystem;

namespace {

// Runs parallel to kLangs: the same index means the same language in both. Russian is at 0 and its
// member has no suffix, so loops that start at 1 skip it.
const char* const kLangMembers[] = {"string1",    "string1_EN", "string1_ES", "string1_FR",
                                    "string1_DE", "string1_HI", "string1_FI", "string1_IN"};
const char* const kLangs[] = {"ru", "en", "es", "fr", "de", "hi", "fi", "in"};

// Creates the parent folders first, so callers can use names such as "Music/a0" without preparing
// anything. An existing file is replaced.
void writeFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A silent mono 16-bit WAV at 1 kHz: small, and its length is exact to the millisecond.
std::string wav(double seconds) {
  const std::uint32_t rate = 1000;
  // Adding 0.5 rounds to the nearest frame. 0.5 s gives 500 frames, 1000 data bytes and a file of
  // 1044 bytes.
  const auto frames = static_cast<std::uint32_t>(seconds * rate + 0.5);
  const std::uint32_t data = frames * 2;
  std::string b;
  // Bytes are put out lowest first, as WAV requires, whatever the byte order of the machine.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](std::uint16_t v) {
    for (int i = 0; i < 2; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: the 44-byte header counts as 36, so a 2 s clip
  // of 4000 data bytes gives 4036.
  u32(36 + data);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  b += "data";
  u32(data);
  b.append(data, '\0');
  return b;
}

// A 1x1 transparent PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Every "Sprites/..." picture the scene file names.
void scenePictures(const nlohmann::json& j, std::vector<std::string>& out) {
  if (j.is_string()) {
    const auto s = j.get<std::string>();
    // A prefix test: rfind from position 0 can only match at the start. Repeated names are kept,
    // which merely writes the same picture again.
    if (s.rfind("Sprites/", 0) == 0) out.push_back(s);
  } else if (j.is_array() || j.is_object()) {
    for (const auto& v : j) scenePictures(v, out);
  }
}

}  // namespace

Pack::Pack(int animals, double soundSeconds, double voiceSeconds, double effectSeconds) {
  std::random_device rd;
  root_ = fs::temp_directory_path() /
          ("animals-pack-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(root_);
  for (int i = 0; i < animals; ++i) {
    Animal a;
    std::string id = "a";  // appended, not "a" + ...: GCC 12 warns wrongly on that at -O2
    id += std::to_string(i);
    a.music = a.image = id;
    a.text = "texts/" + id;
    // Animal 3 gets "ru-a3" in string1, "en-a3" in string1_EN and so on, so a name in a transcript
    // shows both language and animal.
    for (int l = 0; l < 8; ++l) a.names[kLangMembers[l]] = std::string(kLangs[l]) + "-" + id;
    animals_.push_back(a);
    addClip("Music/" + id + "1", soundSeconds);
    addClip("Music/" + id + "2", soundSeconds);
    addClip("Music/" + id + "_golos", voiceSeconds);
    // The Russian name voice is the file without a suffix, written just above, so this loop starts
    // at 1; descriptions carry a suffix in all eight languages.
    for (int l = 1; l < 8; ++l) addClip("Music/" + id + "_golos_" + kLangs[l], voiceSeconds);
    for (int l = 0; l < 8; ++l) addClip("Music/" + id + "_desc_" + kLangs[l], voiceSeconds);
    addPicture("Sprites/" + id);
    // Names can coincide: a3 with suffix 1 is also the base picture of a31. Every picture has the
    // same bytes, so the order of writing does not matter.
    addPicture("Sprites/" + id + "1");
    addPicture("Sprites/" + id + "2");
    addText(a.text + ".txt", "About " + id + ".");
  }
  for (const char* c : {"gde",          "why_sound_ru", "why_photo_ru",
                        "why_photo_en", "умничка",      "good2",
                        "плохо1",       "en",           "es",
                        "fr",           "de",           "hi",
                        "in",           "fi",           "PLAY",
                        "Victory",      "victory",      "pobeda",
                        "aplodis",      "close",        "line_open (1)",
                        "button2",      "DM-CGS-01",    "DM-CGS-02",
                        "DM-CGS-21"})
    addClip(std::string("Music/") + c, effectSeconds);
  addPicture("Sprites/pobedaa");
  // The picture names come from the game's own scene file, so a picture added to the scene needs
  // no change here.
  std::ifstream scene(fs::path(ANIMALS_SOURCE_DIR) / "data" / "scene.json");
  std::vector<std::string> pictures;
  scenePictures(nlohmann::json::parse(scene), pictures);
  for (const auto& p : pictures) addPicture(p);
  writeCatalogue();
}

void Pack::addSpeech(double seconds) {
  // Seven languages times five prompts, 35 clips. why_photo_en already exists from the constructor
  // and is overwritten with the new length.
  for (int l = 1; l < 8; ++l)
    for (const char* base : {"gde_", "why_sound_", "why_photo_", "good2_", "retry_"})
      addClip(std::string("Music/") + base + kLangs[l], seconds);
}

Pack::~Pack() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void Pack::writeCatalogue() {
  // The ordered type keeps members in the order they are inserted here instead of sorting them by
  // name.
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const auto& a : animals_) {
    nlohmann::ordered_json e;
    e["image1"] = a.image;
    for (const auto& [k, v] : a.names) e[k] = v;
    e["music"] = a.music;
    e["text1"] = a.text;
    // Written only when set, so a catalogue can tell a missing skrit from a false one.
    if (a.skrit) e["skrit"] = *a.skrit;
    arr.push_back(e);
  }
  writeFile(root_ / "music.json", arr.dump(1));
}

void Pack::writeRawCatalogue(const std::string& raw) {
  writeFile(root_ / "music.json", raw);
}
void Pack::removeCatalogue() {
  fs::remove(root_ / "music.json");
}
void Pack::addClip(const std::string& name, double seconds) {
  writeFile(root_ / (name + ".wav"), wav(seconds));
}
void Pack::addPicture(const std::string& name) {
  // The length is passed explicitly because the picture contains zero bytes; read as a C string it
  // would end after 8 bytes.
  writeFile(root_ / (name + ".png"), std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
}
void Pack::addText(const std::string& name, const std::string& content) {
  writeFile(root_ / name, content);
}
void Pack::remove(const std::string& file) {
  fs::remove(root_ / file);
}

Game::Game(const Pack& pack, std::vector<std::string> args) {
  std::vector<std::string> all = {"--assets", pack.root().string(), "--data",
                                  (fs::path(ANIMALS_SOURCE_DIR) / "data").string()};
  all.insert(all.end(), args.begin(), args.end());
  std::string error;
  auto opt = frontend::parseSessionOptions(all, error);
  if (!opt) {
    ADD_FAILURE() << "bad runner options: " << error;
    frontend::SessionOptions fallback;
    session_ = std::make_unique<frontend::Session>(fallback, nullptr, true);
    startError_ = error;
    return;
  }
  session_ = std::make_unique<frontend::Session>(*opt, nullptr, true);
  started_ = session_->start(startError_);
}

Game::~Game() = default;

std::string Game::tryRun(const std::string& command) {
  if (!started_) return "the game did not start: " + startError_;
  const std::size_t before = session_->lines().size();
  std::string error;
  const auto r = session_->execute(command, error);
  if (r == frontend::Session::Result::Error || r == frontend::Session::Result::Failed)
    return error.empty() ? "error" : error;
  (void)before;
  return "";
}

std::string Game::run(const std::string& command) {
  const std::size_t before = session_->lines().size();
  const std::string error = tryRun(command);
  if (!error.empty()) ADD_FAILURE() << "command '" << command << "' failed: " << error;
  // What the command printed itself: the last line, if it is not a transcript line.
  const auto& lines = session_->lines();
  // The size check keeps an older line from being returned when the command printed nothing.
  // Printed output must not begin with '[', or it counts as transcript.
  if (lines.size() > before && !lines.back().empty() && lines.back()[0] != '[') return lines.back();
  return "";
}

nlohmann::json Game::state() {
  const std::string s = run("state");
  return s.empty() ? nlohmann::json() : nlohmann::json::parse(s);
}

nlohmann::json Game::dump(const std::string& selector) {
  const std::string s = run("dump " + selector);
  return s.empty() ? nlohmann::json() : nlohmann::json::parse(s);
}

std::vector<std::string> Game::since() const {
  const auto& lines = session_->lines();
  std::vector<std::string> out;
  for (std::size_t i = mark_; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i][0] == '[') out.push_back(lines[i]);
  return out;
}

std::vector<std::string> Game::effects() const {
  std::vector<std::string> out;
  for (const auto& l : since()) {
    // "[1.500] audio_src play Music/a01" becomes "audio_src play Music/a01".
    const auto p = l.find("] ");
    out.push_back(p == std::string::npos ? l : l.substr(p + 2));
  }
  return out;
}

bool Game::saw(const std::string& effect, const std::string& at) const {
  for (const auto& l : since()) {
    const auto p = l.find("] ");
    // The whole text after the time stamp has to match, not just its end.
    if (p == std::string::npos || l.substr(p + 2) != effect) continue;
    // The time is compared as text: "[1.500] " yields "1.500", which "1.5" does not match. On a
    // different time the search goes on to later lines.
    if (at.empty() || l.substr(1, p - 1) == at) return true;
  }
  return false;
}

double Game::when(const std::string& effect) const {
  for (const auto& l : since()) {
    const auto p = l.find("] ");
    if (p != std::string::npos && l.substr(p + 2) == effect) return std::stod(l.substr(1, p - 1));
  }
  return -1;
}

ProcessResult runAnimals(const std::vector<std::string>& args, const std::string& script) {
  ProcessResult r;
  // Writable arrays, because mkstemp replaces the X's in place; the final names are used again to
  // read and delete the files. Files instead of pipes let the child write any amount while the
  // parent just waits.
  char inName[] = "/tmp/animals-in-XXXXXX", outName[] = "/tmp/animals-out-XXXXXX",
       errName[] = "/tmp/animals-err-XXXXXX";
  const int in = mkstemp(inName), out = mkstemp(outName), err = mkstemp(errName);
  if (in < 0 || out < 0 || err < 0) return r;
  // The script is written before the fork and the offset set back to 0, since the child shares it
  // and would otherwise start reading at the end.
  if (::write(in, script.data(), script.size()) != static_cast<ssize_t>(script.size())) return r;
  ::lseek(in, 0, SEEK_SET);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    std::string bin = ANIMALS_BINARY;
    argv.push_back(bin.data());
    // execv wants writable char pointers, so the arguments are copied; bin and copy must stay
    // alive and unchanged until the call.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, the same as a run that could not be set up; 127 is what
  // the child returns when execv fails.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const char* name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  // Read by name after the child has ended, so the output is complete and starts at the first
  // byte.
  r.out = slurp(outName);
  r.err = slurp(errName);
  ::close(in);
  ::close(out);
  ::close(err);
  ::unlink(inName);
  ::unlink(outName);
  ::unlink(errName);
  return r;
}

game::Controller& Game::controller() {
  // Needs a started game whose scene has a GameManager with a controller; neither lookup is
  // checked for null.
  return *engine().scene().findAny("GameManager")->get<game::Controller>();
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/animals-engine-XXXXXX";
  path = ::mkdtemp(tmpl);
}

std::string fileBytes(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

SimEnv::SimEnv(std::uint64_t seed)
    : engine(eng::Platform{log, resources, prefs, device, settings, seed, nullptr, {}}) {
  log.setClock(&engine.clock());
  engine.firstFrame();
}

void SimEnv::frames(int n) {
  for (int i = 0; i < n; ++i) engine.frame(10'000);
}

}  // namespace support
