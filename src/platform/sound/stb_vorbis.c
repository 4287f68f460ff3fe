/* The stb_vorbis decoder itself (Debian's libstb-dev ships it as a header), with its memory taken
   through stb_memory.h: every block it asks for is counted against the budget of the file being
   opened or decoded, and what a failed open leaves behind is let go with that file. The system
   headers it uses come first, so that only its own calls are redirected. */
#include <alloca.h>
#include <assert.h>
#include <limits.h>
#include <malloc.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/sound/stb_memory.h"

#define malloc(size) animals_vorbis_malloc(size)
#define realloc(block, size) animals_vorbis_realloc(block, size)
#define free(block) animals_vorbis_free(block)

#include <stb_vorbis.h>
