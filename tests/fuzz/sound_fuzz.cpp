// Sound files on any bytes: both readers open them or refuse them; what opens is read for its
// first kFramesPerInput frames, its length is read as the game reads it, and the web's decoder
// decodes it in slices as the browser does, as far as the same bound. Only a crash, a hang, a
// sanitizer report, a large allocation or a block that our code leaves behind is a finding.
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/audio/sound_file.h"
#include "platform/sdl/mixer.h"
#include "platform/storage/resources.h"

namespace {

// The frames each reader decodes of an input. What a reader makes of bytes is settled in the
// headers (the Vorbis codebooks, floors, residues and modes; the WAV chunks) and in the first
// packets, which use them all: later packets are read by the same code, and only make an input
// slower (the pack's whole clips, a second or two each, took some 50 ms an input here, under the
// sanitizers and the fuzzer's coverage). 32768 frames are 0.7 s at 48 kHz: the seeds (0.05-0.2 s)
// and what grows from them decode to their end, last page and stated length included. The clip's
// length (probeClip) is still found as the game finds it, however far that decodes.
constexpr std::int64_t kFramesPerInput = 32768;

// Reads the sound, as far as kFramesPerInput frames.
template <class R>
void readStart(const std::filesystem::path& file) {
  R r;
  if (!r.open(file)) return;
  const eng::SoundInfo info = r.info();
  if (info.channels <= 0 || info.channels > eng::kMaxChannels) return;
  std::vector<short> block(static_cast<std::size_t>(512 * info.channels));
  for (std::int64_t frames = 0, got;
       frames < kFramesPerInput && (got = r.read(block.data(), 512)) > 0;)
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

// Leaks, looked for after every input that leaves blocks behind. libFuzzer's own check cannot
// serve here: libsndfile leaks on damaged Ogg headers (below), so that nearly every input would
// pay for a scan of the heap (two thirds of the time), and libFuzzer gives up checking after a
// thousand of them. Blocks are counted only while our readers run, not the system library's.
long outstanding = 0;
bool counting = false;
void onMalloc(const volatile void*, std::size_t) {
  if (counting) ++outstanding;
}
void onFree(const volatile void*) {
  if (counting) --outstanding;
}
struct Counted {
  Counted() { counting = true; }
  ~Counted() { counting = false; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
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
  static const int hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
  (void)hooked;
  const std::filesystem::path& file = scratch.file;
  fuzz::writeFile(file, data, size);
  outstanding = 0;
  {
    Counted c;
    readStart<eng::stb::Reader>(file);
  }
  // The desktop's reader, which the clip's length is found with in this build too.
  readStart<eng::sndfile::Reader>(file);
  const auto clip = eng::probeClip(file);
  {
    Counted c;
    eng::sdl::ClipDecoder d;
    std::string why;
    if (d.open(file, "clip", &why, clip ? clip->frames : -1)) {
      (void)d.share();
      constexpr std::int64_t slice = eng::sdl::ClipDecoder::kBlock * 4;
      for (std::int64_t frames = 0; frames < kFramesPerInput; frames += slice)
        if (d.decode(slice, &why) != eng::sdl::ClipDecoder::Result::More) break;
    }
  }
  if (outstanding > 0 && __lsan_do_recoverable_leak_check() != 0) std::abort();
  return 0;
}
