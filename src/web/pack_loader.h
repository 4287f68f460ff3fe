// The asset pack of the web build, fetched while the game runs. The pack's index (made with the
// site, in the order the game's data first names each file) lists every file with its size and,
// for clips, their length; files arrive a few at a time in that order, and whatever the game
// needs now (a picture on screen, a sound just touched) is fetched before the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/arrival.h"

namespace web {

class PackLoader final : public eng::PackArrival {
 public:
  // `index`: the index file; `root`: where the files go (the asset root); `baseUrl`: where they
  // are fetched from, relative to the page. False: `error` says why.
  bool open(const std::string& index, const std::string& root, const std::string& baseUrl,
            std::string& error);
  PackLoader() = default;
  PackLoader(const PackLoader&) = delete;
  PackLoader& operator=(const PackLoader&) = delete;
  // Starts fetches while there is room.
  void pump();

  bool listed(const std::string& file) const override;
  bool arrived(const std::string& file) const override;
  bool sound(const std::string& file, eng::SoundInfo& info) const override;
  void hurry(const std::string& file) override;

  std::uint64_t bytesArrived() const { return bytesArrived_; }
  std::uint64_t bytesTotal() const { return bytesTotal_; }
  bool done() const { return left_ == 0; }

 private:
  enum class State : std::uint8_t { Waiting, Fetching, Here };
  struct Entry {
    std::string file, url;
    std::uint64_t bytes = 0;
    eng::SoundInfo sound;
    State state = State::Waiting;
    int tries = 0;
    PackLoader* owner = nullptr;
    std::size_t index = 0;
  };
  static void onLoad(unsigned handle, void* arg, const char* file);
  static void onError(unsigned handle, void* arg, int status);
  void start(std::size_t i);
  void finished(std::size_t i, bool ok);

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> byFile_;
  std::deque<std::size_t> urgent_;
  std::size_t next_ = 0;  // the next file in index order not started yet
  int inFlight_ = 0;
  std::size_t left_ = 0;
  std::uint64_t bytesArrived_ = 0, bytesTotal_ = 0;
};

}  // namespace web
