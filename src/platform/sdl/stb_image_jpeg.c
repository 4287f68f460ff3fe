/* The JPEG decoder of stb_image (Debian's libstb-dev ships it as a header), for photographs:
 * only JPEG, its functions private to the picture files (platform/sdl/picture_file.cpp). */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>
