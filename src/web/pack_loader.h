// The asset pack of the web build, fetched while the game runs. The pack's index (made with the
// site, in the order the game's data first names each file) lists every file with its size, a
// hash of its contents and, for clips, their length. Files arrive a few at a time in that order,
// and whatever the game needs now (a picture on screen, a sound just touched) is fetched before
// the rest. The page's script does each fetch (packFetch in shell.js: from the page's stores, else
// from the network with a timeout, the length and hash checked before the file is written or
// kept) and says whether it came; a file that did not is tried again after a pause that grows
// with each try, for as long as the page is open, and at once when the browser comes back
// online. While the server fails, the whole loader pauses: a pause that doubles with each
// failure in a row, and one fetch at a time between pauses until one comes (so that a server
// that is down sees a request every few seconds, not one per file); the page hears of it after
// a few failures in a row, and again once the server answers. With `saveData` only the first
// screens' and first page's files are fetched ahead; the rest come when the game asks for them.
// The loader reads no clock of its own and calls nothing of the page directly: both come through
// the PackPage it is given (the page the module runs in, or a test's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/storage/arrival.h"

namespace web {

// What the loader asks of the page it runs in: the page's clock and its calls out. On the web,
// the page itself (pack_page.cpp, through shell.js); natively, a test's.
class PackPage {
 public:
  virtual ~PackPage() = default;
  // The page's clock, in milliseconds (every pause and retry is timed by it).
  virtual double now() = 0;
  // Fetches file `id` from `url` into `file`, checked against its `bytes` and `hash`; the answer
  // comes back through PackLoader::finished.
  virtual void fetch(std::size_t id, const std::string& url, const std::string& file,
                     std::uint64_t bytes, const std::string& hash) = 0;
  // How far the pack has come, for the page's progress bar.
  virtual void progress(std::uint64_t arrived, std::uint64_t total) = 0;
  // The pack's server has stopped answering (several failures in a row), or answers again.
  virtual void trouble(bool failing) = 0;
  // Calls PackLoader::pump again in `ms` milliseconds, in place of any call asked for before.
  virtual void wake(double ms) = 0;
};

class PackLoader final : public eng::PackArrival {
 public:
#ifdef __EMSCRIPTEN__
  // On the page the module runs in.
  PackLoader();
#endif
  explicit PackLoader(PackPage& page) : page_(page) {}
  // `index`: the index file; `root`: where the files go (the asset root); `baseUrl`: where they
  // are fetched from, relative to the page. False: `error` says why.
  bool open(const std::string& index, const std::string& root, const std::string& baseUrl,
            bool saveData, std::string& error);
  PackLoader(const PackLoader&) = delete;
  PackLoader& operator=(const PackLoader&) = delete;
  // Starts fetches while there is room, and asks the page to call again when a pause ends.
  void pump();
  // The page's answer for fetch `id`: the file is written (true), or it did not come.
  void finished(std::size_t id, bool ok);
  // The browser went offline (nothing is started) or came back (every pause ends now).
  void setOnline(bool online);

  bool listed(const std::string& file) const override;
  bool arrived(const std::string& file) const override;
  bool sound(const std::string& file, eng::SoundInfo& info) const override;
  void hurry(const std::string& file) override;

  // Bytes of the files that arrived, and of those the page means to fetch (all of the pack, or
  // with saveData the first part and what the game asked for).
  std::uint64_t bytesArrived() const {
    return bytesArrived_;
  }
  std::uint64_t bytesTotal() const {
    return bytesWanted_;
  }
  bool done() const {
    return left_ == 0;
  }

 private:
  enum class State : std::uint8_t { Waiting, Fetching, Here };
  struct Entry {
    std::string file, url, hash;
    std::uint64_t bytes = 0;
    eng::SoundInfo sound;
    State state = State::Waiting;
    bool wanted = false;   // counted in bytesWanted_
    int tries = 0;         // failed fetches since the last success or the line came back
    double retryAt = 0;    // ms (the page's clock): not started again before then
    double startedAt = 0;  // ms: when its latest fetch started
    bool probe = false;    // that fetch started while the server was failing
  };
  void start(std::size_t i);
  void want(Entry& e);
  void progress() const;

  PackPage& page_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> byFile_;
  std::deque<std::size_t> urgent_;
  std::vector<std::size_t> retry_;  // failed, waiting for their pause to end
  std::size_t next_ = 0;            // the next file in index order not started yet
  std::size_t ahead_ = 0;           // files fetched without being asked for (the index's count)
  int inFlight_ = 0;
  bool online_ = true;
  double wakeAt_ = 0;      // the page's timer for the earliest pause's end, if set
  int failStreak_ = 0;     // failures in a row, of any file (0: the server answers)
  double lastFailAt_ = 0;  // ms: the latest failure that lengthened the loader's pause
  double holdUntil_ = 0;   // ms: no fetch starts before then
  std::size_t left_ = 0;
  std::uint64_t bytesArrived_ = 0, bytesWanted_ = 0;
};

}  // namespace web
