#include "platform/sdl/picture_file.h"

#include <SDL_image.h>
#include <stb_image.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace eng::sdl {

namespace {

bool sizeAllowed(const std::string& path, std::uint32_t w, std::uint32_t h) {
  if (w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
      std::uint64_t{w} * h <= kMaxPicturePixels)
    return true;
  std::fprintf(stderr,
               "animals: picture %s is %u x %u pixels, more than the %u x %u (or %u pixels) "
               "a picture may have; not drawn\n",
               path.c_str(), static_cast<unsigned>(w), static_cast<unsigned>(h),
               static_cast<unsigned>(kMaxPictureSide), static_cast<unsigned>(kMaxPictureSide),
               static_cast<unsigned>(kMaxPicturePixels));
  return false;
}

// The size a JPEG's frame header (its first SOF segment) gives, found by walking the segments
// from the start of the file; false when there is none.
bool jpegSize(const std::vector<unsigned char>& d, std::uint32_t& w, std::uint32_t& h) {
  std::size_t at = 2;
  while (at + 4 <= d.size()) {
    if (d[at] != 0xFF) return false;
    const unsigned char marker = d[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const std::size_t len = (std::size_t{d[at + 2]} << 8) | d[at + 3];
    if (len < 2) return false;
    const bool sof =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (at + 9 > d.size() || len < 7) return false;
      h = (std::uint32_t{d[at + 5]} << 8) | d[at + 6];
      w = (std::uint32_t{d[at + 7]} << 8) | d[at + 8];
      return true;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end, or scan data before any frame
    at += 2 + len;
  }
  return false;
}

// A photograph: the JPEG is read whole (it is small beside its pixels), sized from its frame
// header, then decoded to RGB by stb_image.
SDL_Surface* loadJpeg(const std::string& path, SDL_RWops* rw) {
  const Sint64 size = SDL_RWsize(rw);
  std::vector<unsigned char> data;
  if (size > 0 && size < (Sint64{1} << 30)) {
    data.resize(static_cast<std::size_t>(size));
    if (SDL_RWread(rw, data.data(), 1, data.size()) != data.size()) data.clear();
  }
  SDL_RWclose(rw);
  std::uint32_t w = 0, h = 0;
  if (!jpegSize(data, w, h)) {
    std::fprintf(stderr, "animals: picture %s is a broken JPEG file; not drawn\n", path.c_str());
    return nullptr;
  }
  if (!sizeAllowed(path, w, h)) return nullptr;
  int sw = 0, sh = 0, channels = 0;
  unsigned char* px =
      stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &sw, &sh, &channels, 3);
  if (!px) {
    std::fprintf(stderr, "animals: picture %s cannot be decoded (%s); not drawn\n", path.c_str(),
                 stbi_failure_reason());
    return nullptr;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 24, SDL_PIXELFORMAT_RGB24);
  if (s) {
    const std::size_t row = static_cast<std::size_t>(sw) * 3;
    for (int y = 0; y < sh; ++y)
      std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                  px + static_cast<std::size_t>(y) * row, row);
  }
  stbi_image_free(px);
  return s;
}

}  // namespace

SDL_Surface* loadPicture(const std::string& path) {
  // A PNG starts with its eight-byte signature and then its IHDR chunk: length, "IHDR", width and
  // height (big-endian). The size is checked there, before any pixel memory is taken. A JPEG
  // (FF D8 FF) is sized from its frame header.
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return nullptr;
  unsigned char head[24] = {};
  const bool whole = SDL_RWread(rw, head, 1, sizeof head) == sizeof head;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
           (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
  };
  if (whole && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    return loadJpeg(path, rw);  // closes rw
  }
  if (!whole || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
    SDL_RWclose(rw);
    std::fprintf(stderr, "animals: picture %s is neither a PNG nor a JPEG file; not drawn\n",
                 path.c_str());
    return nullptr;
  }
  if (!sizeAllowed(path, be32(16), be32(20))) {
    SDL_RWclose(rw);
    return nullptr;
  }
  SDL_RWseek(rw, 0, RW_SEEK_SET);
  return IMG_LoadTyped_RW(rw, 1, "PNG");  // closes rw
}

}  // namespace eng::sdl
