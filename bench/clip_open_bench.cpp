// How long reading a clip's length (probeClip) takes for the worst sound files of at most 8 MB:
// headers that claim far more than the file holds, or nothing at all.
//
//   animals_clip_open_bench DIR make          writes the files into DIR
//   animals_clip_open_bench DIR FILE [RUNS]   probes DIR/FILE RUNS times (default 5): each time,
//                                             the length found and the peak resident memory
//
// Built with the desktop's reader (libsndfile); compiled with -DANIMALS_SOUND_STB against the
// stb sources, the same program measures the web build's reader.
#include <sndfile.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/storage/resources.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBytes = 8u << 20;

std::vector<unsigned char> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void writeBytes(const fs::path& file, const std::vector<unsigned char>& b) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::uint32_t oggCrc(const unsigned char* p, std::size_t n) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= static_cast<std::uint32_t>(p[i]) << 24;
    for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

// Sets the granule position of the pages of an Ogg file from page `from` on (the last page
// alone when `from` is negative), checksums made right again; cuts it to `kBytes` first.
void setGranules(std::vector<unsigned char>& b, int from, std::int64_t granule) {
  std::vector<std::pair<std::size_t, std::size_t>> pages;
  for (std::size_t pos = 0; pos + 27 <= b.size();) {
    std::size_t len = 27u + b[pos + 26];
    if (pos + len > b.size()) break;
    for (unsigned s = 0; s < b[pos + 26]; ++s) len += b[pos + 27 + s];
    if (pos + len > std::min(b.size(), kBytes)) break;
    pages.emplace_back(pos, len);
    pos += len;
  }
  b.resize(pages.back().first + pages.back().second);
  const std::size_t first = from < 0 ? pages.size() - 1 : static_cast<std::size_t>(from);
  for (std::size_t k = first; k < pages.size(); ++k) {
    auto [at, len] = pages[k];
    for (int i = 0; i < 8; ++i)
      b[at + 6 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(granule) >> (8 * i));
    std::fill_n(&b[at + 22], 4, 0);
    const std::uint32_t crc = oggCrc(&b[at], len);
    for (int i = 0; i < 4; ++i) b[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
  }
}

// Stereo 48 kHz noise as Ogg Vorbis at its highest quality, a little over 8 MB.
bool writeNoiseOgg(const fs::path& file) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  double quality = 0.75;
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  std::vector<float> block(2 * 48000);
  unsigned x = 1;
  for (int second = 0; second < 600; ++second) {
    for (float& s : block) {
      x = x * 1103515245u + 12345u;
      s = static_cast<float>((x >> 16) % 2000) / 2000.0f - 0.5f;
    }
    sf_writef_float(f, block.data(), 48000);
    sf_write_sync(f);
    std::error_code ec;
    if (fs::file_size(file, ec) > kBytes + (64u << 10)) break;
  }
  sf_close(f);
  return true;
}

int make(const fs::path& dir) {
  fs::create_directories(dir);
  const fs::path noise = dir / "noise.ogg";
  if (!writeNoiseOgg(noise)) {
    std::fprintf(stderr, "cannot write %s\n", noise.c_str());
    return 1;
  }
  auto b = readBytes(noise);
  setGranules(b, -1, std::int64_t{1} << 40);
  writeBytes(dir / "ogg-claims-2^40.ogg", b);
  b = readBytes(noise);
  setGranules(b, 2, -1);  // every audio page: "no packet ends here"
  writeBytes(dir / "ogg-no-length.ogg", b);
  // The headers' pages, then pages of one byte each up to 8 MB (each a packet of no sound):
  // the most pages a file of that size can hold, each with a believable granule position.
  {
    auto all = readBytes(noise);
    std::size_t headers = 0;
    for (int k = 0; k < 2; ++k) {
      std::size_t len = 27u + all[headers + 26];
      for (unsigned s = 0; s < all[headers + 26]; ++s) len += all[headers + 27 + s];
      headers += len;
    }
    std::vector<unsigned char> tiny(all.begin(),
                                    all.begin() + static_cast<std::ptrdiff_t>(headers));
    std::uint32_t sequence = 2;
    for (std::int64_t granule = 0; tiny.size() + 29 <= kBytes; granule += 16) {
      unsigned char page[29] = {'O', 'g', 'g', 'S', 0, 0};
      for (int i = 0; i < 8; ++i)
        page[6 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(granule) >> (8 * i));
      std::memcpy(page + 14, &all[14], 4);  // the stream's serial number
      for (int i = 0; i < 4; ++i) page[18 + i] = static_cast<unsigned char>(sequence >> (8 * i));
      ++sequence;
      page[26] = 1;
      page[27] = 1;
      page[28] = 0;  // an audio packet (its first bit 0)
      const std::uint32_t crc = oggCrc(page, sizeof page);
      for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<unsigned char>(crc >> (8 * i));
      tiny.insert(tiny.end(), page, page + sizeof page);
    }
    writeBytes(dir / "ogg-tiny-pages.ogg", tiny);
  }
  // 8-bit mono at 1 kHz whose data chunk claims 4 GB: the file's 8 MB are some 2.3 hours.
  std::vector<unsigned char> wav(kBytes, 0x80);
  const unsigned char head[44] = {'R', 'I', 'F',  'F', 0xff, 0xff, 0xff, 0xff, 'W',  'A',  'V',
                                  'E', 'f', 'm',  't', ' ',  16,   0,    0,    0,    1,    0,
                                  1,   0,   0xe8, 3,   0,    0,    0xe8, 3,    0,    0,    1,
                                  0,   8,   0,    'd', 'a',  't',  'a',  0xf0, 0xff, 0xff, 0xff};
  std::memcpy(wav.data(), head, sizeof head);
  writeBytes(dir / "wav-claims-4GB.wav", wav);
  std::printf("wrote %s (%zu bytes each)\n", dir.c_str(), b.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR make | DIR FILE [RUNS]\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  if (std::string(argv[2]) == "make") return make(dir);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto clip = eng::probeClip(dir / argv[2]);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%s: %.1f ms, %s, peak %ld KB\n", argv[2], ms,
                clip ? (std::to_string(clip->frames) + " frames").c_str() : "refused",
                ru.ru_maxrss);
  }
  return 0;
}
