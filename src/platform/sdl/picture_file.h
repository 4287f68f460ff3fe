// Picture files (PNG, or JPEG for photographs) read into SDL surfaces, with their size checked
// before anything is decoded.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace eng::sdl {

// The largest picture that is decoded: a side of kMaxPictureSide and kMaxPicturePixels in all
// (64 MB as a texture). Far beyond any picture of the game, far below what a forged header can
// ask for.
inline constexpr std::uint32_t kMaxPictureSide = 8192;
inline constexpr std::uint32_t kMaxPicturePixels = 4096 * 4096;

// Decodes the picture file `path` (PNG, or JPEG for photographs), or gives null (with a line on
// standard error) when it is neither or its header claims more than the bounds above; the size is
// read before anything is decoded.
SDL_Surface* loadPicture(const std::string& path);

}  // namespace eng::sdl
