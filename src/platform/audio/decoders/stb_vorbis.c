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

#include "platform/audio/decoders/stb_memory.h"

#define malloc(size) animals_vorbis_malloc(size)
#define realloc(block, size) animals_vorbis_realloc(block, size)
#define free(block) animals_vorbis_free(block)

#include <stb_vorbis.h>

/* stb_vorbis_get_samples_float_interleaved, ending the stream where a page's granule position
   cut a frame short of the start of its right window: stb_vorbis would then lay the next frame
   over a window of negative length (a left shift of a negative value, and nothing to show for
   it). A page that says the stream ends before its last frame does is taken at its word. */
int animals_vorbis_get_samples(stb_vorbis *f, int channels, float *buffer, int num_floats)
{
   float **outputs;
   int len = num_floats / channels;
   int n = 0;
   int z = f->channels < channels ? f->channels : channels;
   while (n < len) {
      int i, j;
      int k = f->channel_buffer_end - f->channel_buffer_start;
      if (n + k >= len) k = len - n;
      for (j = 0; j < k; ++j) {
         for (i = 0; i < z; ++i) *buffer++ = f->channel_buffers[i][f->channel_buffer_start + j];
         for (; i < channels; ++i) *buffer++ = 0;
      }
      n += k;
      f->channel_buffer_start += k;
      if (n == len || f->previous_length < 0) break;
      if (!stb_vorbis_get_frame_float(f, NULL, &outputs)) break;
   }
   return n;
}
