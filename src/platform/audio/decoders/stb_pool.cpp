#include "platform/audio/decoders/stb_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/audio/decoders/stb_memory.h"

namespace eng::stb {

namespace {

thread_local Pool* tPool = nullptr;

}  // namespace

Using::Using(Pool& p) : was_(tPool) {
  tPool = &p;
}

Using::~Using() {
  tPool = was_;
}

}  // namespace eng::stb

extern "C" void* animals_vorbis_malloc(std::size_t size) {
  using namespace eng::stb;
  Pool* p = tPool;
  if (!p || p->slack > kVorbisMemory - p->used || size > kVorbisMemory - p->used - p->slack)
    return nullptr;
  auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + size + p->slack));
  if (!b) return nullptr;
  std::memset(reinterpret_cast<unsigned char*>(b + 1) + size, 0, p->slack);
  b->pool = p;
  b->size = size;
  b->held = size + p->slack;
  b->prev = &p->ring;
  b->next = p->ring.next;
  p->ring.next->prev = b;
  p->ring.next = b;
  p->used += b->held;
  return b + 1;
}

extern "C" void animals_vorbis_free(void* block) {
  using namespace eng::stb;
  if (!block) return;
  Block* b = static_cast<Block*>(block) - 1;
  Pool::unlink(b);
  std::free(b);
}

extern "C" void* animals_vorbis_realloc(void* block, std::size_t size) {
  using namespace eng::stb;
  if (!block) return animals_vorbis_malloc(size);
  const Block* b = static_cast<Block*>(block) - 1;
  void* next = animals_vorbis_malloc(size);
  if (!next) return nullptr;
  std::memcpy(next, block, std::min(size, b->size));
  animals_vorbis_free(block);
  return next;
}
