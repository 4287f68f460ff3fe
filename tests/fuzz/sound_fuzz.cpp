// Sound files on any bytes: both readers open them or refuse them; what opens is read to its end
// (or the longest clip), its length is read as the game reads it, and the web's decoder decodes
// it in slices as the browser does. Only a crash, a hang, a sanitizer report or a large
// allocation is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/resources.h"
#include "platform/sdl/mixer.h"
#include "platform/sound_file.h"

namespace {

// Reads the whole sound, as far as the longest clip at its rate.
template <class R>
void readAll(const std::filesystem::path& file) {
  R r;
  if (!r.open(file)) return;
  const eng::SoundInfo info = r.info();
  if (info.channels <= 0 || info.channels > eng::kMaxChannels) return;
  std::vector<short> block(static_cast<std::size_t>(512 * info.channels));
  const std::int64_t limit = eng::clipFrameLimit(info.rate);
  for (std::int64_t frames = 0, got; frames <= limit && (got = r.read(block.data(), 512)) > 0;)
    frames += got;
}

// The file each input is written to (in memory where there is /dev/shm), gone with the process.
struct Scratch {
  std::filesystem::path file;
  Scratch() {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const auto dir =
        std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    file = dir / ("animals-sound-fuzz-" + std::to_string(::getpid()));
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
};

}  // namespace

// libsndfile's Ogg reader leaves libvorbis's stream information behind when a file's headers are
// damaged (about 6 KB for each such file the desktop opens; the game opens a failed clip at most
// twice). That is the system library's, not ours: not a finding here.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  const std::filesystem::path& file = scratch.file;
  fuzz::writeFile(file, data, size);
  readAll<eng::stb::Reader>(file);
  readAll<eng::sndfile::Reader>(file);
  const auto clip = eng::probeClip(file);
  eng::sdl::ClipDecoder d;
  std::string why;
  if (d.open(file, "clip", &why, clip ? clip->frames : -1)) {
    (void)d.share();
    while (d.decode(eng::sdl::ClipDecoder::kBlock * 4, &why) ==
           eng::sdl::ClipDecoder::Result::More) {
    }
  }
  return 0;
}
