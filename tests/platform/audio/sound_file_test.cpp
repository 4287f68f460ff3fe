// The two sound readers agree: stb_vorbis with our WAV reader (the web build's) reads the same
// rate, channels, length and samples as libsndfile (the desktop's) from Ogg Vorbis and every WAV
// kind, counts what a cut-short file holds, and refuses what is not a sound; damaged files (each
// fault found by fuzzing, as its smallest file) are refused or read within bounds.
#include "platform/audio/sound_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/storage/resources.h"
#include "support/fixture.h"

// libsndfile's Ogg reader leaves libvorbis's stream information behind when a file's headers are
// damaged: the system library's leak, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:vorbis_info_init\n";
}

namespace {

namespace fs = std::filesystem;

using support::TempDir;

// A tone of `frames` frames (a different pitch per channel) written by libsndfile.
void writeTone(const fs::path& file, int format, int rate, int channels, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> s(static_cast<std::size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<std::size_t>(i * channels + c)] =
          0.5f * static_cast<float>(std::sin(2 * M_PI * (300.0 + 200 * c) * i / rate));
  sf_writef_float(f, s.data(), frames);
  sf_close(f);
}

// A whole file through a reader: false when it does not open.
template <class R>
bool readAll(const fs::path& file, eng::SoundInfo& info, std::vector<short>& out) {
  R r;
  if (!r.open(file)) return false;
  info = r.info();
  out.clear();
  std::vector<short> block(static_cast<std::size_t>(1000 * std::max(1, info.channels)));
  std::int64_t frames = 0;
  for (std::int64_t got; (got = r.read(block.data(), 1000)) > 0; frames += got)
    out.insert(out.end(), block.begin(), block.begin() + got * info.channels);
  info.frames = frames;
  return true;
}

struct Case {
  const char* name;
  int format;
  int rate, channels, frames;
  int tolerance;  // largest sample difference allowed (the decoders round differently)
};

TEST(SoundFile, StbReaderMatchesLibsndfile) {
  const Case cases[] = {
      {"wav16-mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 11025, 0},
      {"wav24-stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, 4410, 1},
      {"wav32-stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 48000, 2, 4800, 1},
      {"wav-float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2, 4800, 1},
      {"wav-u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 800, 256},
      {"wavex16-stereo", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 22050, 2, 2205, 0},
      {"ogg-mono", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 22050, 48},
      {"ogg-stereo", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 30000, 48},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = tmp.path / (std::string(c.name) + ".snd");
    writeTone(file, c.format, c.rate, c.channels, c.frames);

    eng::sndfile::Reader ra;
    eng::stb::Reader rb;
    ASSERT_TRUE(ra.open(file));
    ASSERT_TRUE(rb.open(file));
    EXPECT_EQ(rb.info().rate, c.rate);
    EXPECT_EQ(rb.info().channels, c.channels);
    EXPECT_EQ(rb.info().frames, ra.info().frames);
    EXPECT_EQ(rb.info().frames, c.frames);

    eng::SoundInfo a, b;
    std::vector<short> sa, sb;
    ASSERT_TRUE(readAll<eng::sndfile::Reader>(file, a, sa));
    ASSERT_TRUE(readAll<eng::stb::Reader>(file, b, sb));
    EXPECT_EQ(b.frames, a.frames);
    ASSERT_EQ(sb.size(), sa.size());
    int worst = 0;
    for (std::size_t i = 0; i < sa.size(); ++i) worst = std::max(worst, std::abs(sa[i] - sb[i]));
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST(SoundFile, CutShortWavCountsWhatItHolds) {
  TempDir tmp;
  const fs::path file = tmp.path / "cut.wav";
  writeTone(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, 1000);
  fs::resize_file(file, fs::file_size(file) - 400 * 4 - 1);  // 400 frames and a part of one gone
  eng::stb::Reader r;
  ASSERT_TRUE(r.open(file));
  EXPECT_EQ(r.info().frames, 599);
  eng::SoundInfo info;
  std::vector<short> s;
  ASSERT_TRUE(readAll<eng::stb::Reader>(file, info, s));
  EXPECT_EQ(info.frames, 599);
  EXPECT_EQ(s.size(), 599u * 2);
}

TEST(SoundFile, WhatIsNotASoundIsRefused) {
  TempDir tmp;
  std::vector<std::pair<std::string, std::string>> files = {
      {"text", "just some words, long enough for a header"},
      {"short", "RIF"},
      {"riff-no-data", std::string("RIFF\x04\x00\x00\x00WAVE", 12)},
      {"ogg-garbage", std::string("OggS") + std::string(200, '\x01')},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    std::ofstream(tmp.path / name, std::ios::binary) << bytes;
    eng::stb::Reader r;
    std::string why;
    EXPECT_FALSE(r.open(tmp.path / name, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(r.read(nullptr, 10), 0);
  }
  eng::stb::Reader r;
  EXPECT_FALSE(r.open(tmp.path / "missing.ogg"));
}

// The bytes of `file`.
std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putLe32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// A WAV header of 44 bytes with no samples.
std::string wavHeader(int channels, int bits) {
  std::string s = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22) + std::string(22, '\0');
  s[22] = static_cast<char>(channels & 0xFF);
  s[23] = static_cast<char>(channels >> 8);
  putLe32(s, 24, 8000);
  s[34] = static_cast<char>(bits);
  s.replace(36, 4, "data");
  return s;
}

// A WAV whose sound chunk claims a megabyte with 64 bytes of it there.
std::string cutShort(std::string wav) {
  putLe32(wav, 40, 1 << 20);
  return wav + std::string(64, '\x10');
}

TEST(SoundFile, DamagedFilesAreRefusedOrReadWithinBounds) {
  TempDir tmp;
  const fs::path made = tmp.path / "tone.ogg";
  writeTone(made, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 2205);
  const std::string ogg = bytesOf(made);
  // The comment header begins the second page (the first is 58 bytes): after its 7-byte start
  // come the vendor's length, the vendor, and the number of comments.
  const std::size_t packet = 58 + 27 + static_cast<unsigned char>(ogg[58 + 26]);
  const std::size_t vendor = packet + 7;
  const std::size_t count = vendor + 4 + static_cast<unsigned char>(ogg[vendor]);
  std::uint32_t comments = 0;
  for (int i = 3; i >= 0; --i)
    comments =
        (comments << 8) | static_cast<unsigned char>(ogg[count + static_cast<std::size_t>(i)]);
  auto patched = [&](std::size_t at, std::uint32_t v) {
    std::string s = ogg;
    putLe32(s, at, v);
    return s;
  };
  const fs::path found =
      fs::path(ANIMALS_SOURCE_DIR) / "tests" / "platform" / "audio" / "sound_cases";
  const struct {
    const char* name;
    std::string bytes;
    bool opens;        // by the web's reader
    int desktop = -1;  // whether the desktop's opens it (-1: either, as long as it does so at once)
  } cases[] = {
      {"a whole file", ogg, true},
      // Eight bytes for each comment, cut to an int: a list of 8 bytes, then written past.
      {"comment count 0x20000001", patched(count, 0x20000001), false},
      // 1.8 GB asked for, and read a byte at a time from an exhausted packet.
      {"vendor of 0x6B000000 bytes", patched(vendor, 0x6B000000), false},
      {"a comment more than its header holds", patched(count, comments + 1), false},
      // The comment header read on past its end (a shift of -1 in stb_vorbis).
      {"comment header cut short", bytesOf(found / "comment-exhausted.ogg"), false},
      // A codebook of one value per dimension, of 2^16 dimensions.
      {"codebook of too many dimensions", bytesOf(found / "codebook.ogg"), false},
      // Codewords of 31 bits, masked with 1 << 31 in stb_vorbis (an int overflows).
      {"codeword of 31 bits", bytesOf(found / "codeword-31-bits.ogg"), false},
      // A page whose granule position cuts its last frame short of the frame's right window,
      // and frames after it: stb_vorbis laid the next one over a window of negative length.
      {"frames after a page that ends the stream", bytesOf(found / "granule-cut.ogg"), true},
      // Residue of two channels ending mid-vector: stb_vorbis read past the codebook's values.
      {"residue read past its codebook", bytesOf(found / "residue-past-codebook.ogg"), true},
      // Samples far beyond full scale, which stb_vorbis's conversion cannot hold.
      {"samples beyond full scale", bytesOf(found / "conversion.ogg"), true},
      // Each open made a block of 128 MiB for the channels.
      {"WAV of 65535 channels", wavHeader(65535, 16), false},
      {"WAV of 1025 channels", wavHeader(1025, 16), false},
      {"WAV of 1024 channels", wavHeader(1024, 16), true},
      // A LIST chunk of 0xffff0004 bytes in a file of 186: libsndfile read it for minutes.
      {"WAV whose LIST chunk claims 4 GB", bytesOf(found / "list-chunk-4gb.wav"), false, 0},
      // A recording cut short: its sound claims more than there is, and what is there is read.
      {"WAV whose sound is cut short", cutShort(wavHeader(1, 16)), true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    const fs::path file = tmp.path / "case";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    eng::stb::Reader r;
    std::string why;
    EXPECT_EQ(r.open(file, &why), c.opens) << why;
    EXPECT_EQ(why.empty(), c.opens);
    eng::SoundInfo info;
    std::vector<short> samples;
    EXPECT_EQ(readAll<eng::stb::Reader>(file, info, samples), c.opens);
    EXPECT_LE(info.channels, eng::kMaxChannels);
    // The desktop's reader and the game's probe say what they say, without a fault.
    const bool desktopOpens = readAll<eng::sndfile::Reader>(file, info, samples);
    if (c.desktop >= 0) {
      EXPECT_EQ(desktopOpens, c.desktop == 1);
    }
    (void)eng::probeClip(file);
  }
}

}  // namespace

namespace chunk_walk {

// Reads the file through pread, counting the reads and the bytes, and every byte read twice.
struct CountedFile final : eng::sndfile::ByteSource {
  explicit CountedFile(const fs::path& file) : fd(::open(file.c_str(), O_RDONLY)) {}
  ~CountedFile() override { ::close(fd); }
  std::size_t readAt(std::uint64_t at, char* out, std::size_t n) override {
    ++reads;
    if (at < readUpTo) ++reread;
    const ssize_t got = ::pread(fd, out, n, static_cast<off_t>(at));
    if (got <= 0) return 0;
    bytes += static_cast<std::uint64_t>(got);
    readUpTo = std::max(readUpTo, at + static_cast<std::uint64_t>(got));
    return static_cast<std::size_t>(got);
  }
  int fd;
  int reads = 0, reread = 0;
  std::uint64_t bytes = 0, readUpTo = 0;
};

// A second of 16-bit mono sound at 8 kHz, then `chunks` (a chunk's id and length as bytes, or
// nothing), and the file then made `size` bytes long with zeros that take no room on the disk.
fs::path wavFile(const fs::path& dir, const std::string& chunks, std::uint64_t size) {
  std::string s = wavHeader(1, 16);
  putLe32(s, 40, 16000);
  s += std::string(16000, '\x10') + chunks;
  putLe32(s, 4, static_cast<std::uint32_t>(std::min<std::uint64_t>(size - 8, 0xffffffffu)));
  const fs::path file = dir / "walk.wav";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << s;
  fs::resize_file(file, std::max<std::uint64_t>(size, s.size()));
  return file;
}

std::string repeated(const std::string& chunk, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += chunk;
  return out;
}

TEST(SoundFile, WavChunkWalkReadsEachByteOnceAndStopsWhereNoChunkCanBe) {
  TempDir tmp;
  constexpr std::uint64_t MB = 1 << 20;
  const std::string empty("JUNK\0\0\0\0", 8);
  const struct {
    const char* name;
    std::string chunks;
    std::uint64_t size;
    bool fits;
    int maxReads;  // the RIFF header's, and each chunk header's (8 bytes)
  } cases[] = {
      {"1 MB: zeros after the sound", "", 1 * MB, true, 4},
      {"128 MB: zeros after the sound", "", 128 * MB, true, 4},
      {"2 GB sparse: zeros after the sound", "", 2048 * MB, true, 4},
      {"2 GB sparse: a LIST chunk, then zeros", std::string("LIST\4\0\0\0INFO", 12), 2048 * MB,
       true, 5},
      {"a chunk that claims more than the file", std::string("LIST\xff\xff\xff\x0f", 8), 1 * MB,
       false, 4},
      {"as many empty chunks as a WAV may walk", repeated(empty, eng::kMaxWavChunks - 2), MB, true,
       eng::kMaxWavChunks + 2},
      {"one empty chunk too many", repeated(empty, eng::kMaxWavChunks - 1), MB, false,
       eng::kMaxWavChunks + 2},
      {"100,000 empty chunks", repeated(empty, 100000), 2 * MB, false, eng::kMaxWavChunks + 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = wavFile(tmp.path, c.chunks, c.size);
    CountedFile in(file);
    std::string why;
    EXPECT_EQ(eng::sndfile::wavChunksFit(in, fs::file_size(file), &why), c.fits) << why;
    EXPECT_EQ(why.empty(), c.fits) << why;
    EXPECT_LE(in.reads, c.maxReads);
    EXPECT_EQ(in.reread, 0);
    EXPECT_LE(in.bytes, 12u + 8u * static_cast<unsigned>(in.reads));
    // The game's probe of the whole file gives the second of sound, or refuses the file.
    const auto clip = eng::probeClip(file);
    ASSERT_EQ(clip.has_value(), c.fits);
    if (clip) {
      EXPECT_EQ(clip->length, eng::kMicrosPerSecond);
    }
    fs::remove(file);
  }
}

}  // namespace chunk_walk
