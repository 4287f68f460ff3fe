// The memory stb_vorbis takes for one file: a pool of blocks within a budget of its own, so that
// a forged codebook or floor cannot ask for more, and what a failed open leaves behind is let go
// with the file. stb_vorbis's allocations (stb_memory.h) come from the pool of the file being
// read on this thread, set by a Using around every call into it.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace eng::stb {

// What stb_vorbis may hold for one file: its set-up tables (a few hundred KiB for the encoders'
// usual codebooks) and the decoding buffers.
inline constexpr std::size_t kVorbisMemory = 8 << 20;

// The blocks stb_vorbis holds for one file, in a ring, each behind a header that says its size
// and pool.
struct Pool;
struct alignas(16) Block {
  Block* prev;
  Block* next;
  Pool* pool;
  std::size_t size;  // asked for
  std::size_t held;  // with the slack after it
};

struct Pool {
  Block ring{&ring, &ring, this, 0, 0};
  std::size_t used = 0;
  // Zeroed bytes after every block. stb_vorbis's residue decoding of a file of several channels
  // may read up to two floats per channel past the end of a codebook's values when a damaged
  // packet ends mid-vector (it works out the last vector's length with a sign wrong); the slack
  // makes that read land in memory of the block, reading zeros.
  std::size_t slack = 0;
  ~Pool() { releaseAll(); }
  void releaseAll() {
    while (ring.next != &ring) {
      Block* b = ring.next;
      unlink(b);
      std::free(b);
    }
  }
  static void unlink(Block* b) {
    b->prev->next = b->next;
    b->next->prev = b->prev;
    b->pool->used -= b->held;
  }
};

// The pool that stb_vorbis allocates from while this lives (on this thread).
class Using {
 public:
  explicit Using(Pool& p);
  ~Using();
  Using(const Using&) = delete;
  Using& operator=(const Using&) = delete;

 private:
  Pool* was_;
};

}  // namespace eng::stb
