/* Where stb_vorbis takes its memory (decoders/stb_vorbis.c): from the budget of the file that is
   being read on this thread (decoders/stb_pool.h: decoders/stb.cpp sets it around every call);
   without one, nothing. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* animals_vorbis_malloc(size_t size);
void* animals_vorbis_realloc(void* block, size_t size);
void animals_vorbis_free(void* block);

#ifdef __cplusplus
}
#endif
