/* The stb_vorbis decoder itself (Debian's libstb-dev ships it as a header). */
#include <stb_vorbis.h>
