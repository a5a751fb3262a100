#include "res/record_store.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

#include <cstdlib>
#include <new>

// The sanitizer build cannot see into memory mapped by hand: what no block holds yet is marked
// unreachable, so a read or write past the carved blocks is reported as the heap's would be.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace record_store {
namespace {

// Chunks are aligned to their size, so a block finds its chunk's header by rounding its address
// down. A block larger than a quarter chunk gets a chunk of its own, whose header lies at the same
// rounded-down address because the block starts right after it.
constexpr size_t kChunkBytes = size_t{1} << 20;
constexpr size_t kAlign = alignof(void*);

struct ChunkHeader {
  size_t held = 0;  // blocks not given back
  size_t used = 0;  // bytes carved, header included
  size_t capacity = 0;
};
constexpr size_t kHeaderBytes = (sizeof(ChunkHeader) + kAlign - 1) / kAlign * kAlign;

ChunkHeader* current = nullptr;

size_t mapped = 0;

// Mapped by hand, aligned by unmapping what lies before and after the aligned part: the heap's own
// aligned allocation of a chunk this large keeps twice its size mapped.
ChunkHeader* NewChunk(size_t capacity) {
  capacity = (capacity + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
  void* memory = mmap(nullptr, capacity + kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
  const uintptr_t aligned = (start + kChunkBytes - 1) & ~uintptr_t{kChunkBytes - 1};
  if (aligned > start) munmap(memory, aligned - start);
  if (const uintptr_t tail = start + capacity + kChunkBytes - (aligned + capacity); tail > 0)
    munmap(reinterpret_cast<void*>(aligned + capacity), tail);
  mapped += capacity;
  ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(aligned + kHeaderBytes), capacity - kHeaderBytes);
  return new (reinterpret_cast<void*>(aligned)) ChunkHeader{0, kHeaderBytes, capacity};
}

void FreeChunk(ChunkHeader* chunk) {
  mapped -= chunk->capacity;
  munmap(chunk, chunk->capacity);
}

ChunkHeader* ChunkOf(const void* block) {
  return reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t{kChunkBytes - 1});
}

void* Carve(ChunkHeader* chunk, size_t bytes) {
  void* block = reinterpret_cast<char*>(chunk) + chunk->used;
  chunk->used += bytes;
  ++chunk->held;
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
  return block;
}

}  // namespace

void* Allocate(size_t bytes) {
  // Never empty: a block of no bytes at the very end of a chunk would round down to the next one.
  bytes = (std::max<size_t>(bytes, 1) + kAlign - 1) / kAlign * kAlign;
  if (bytes > kChunkBytes / 4) return Carve(NewChunk(kHeaderBytes + bytes), bytes);
  if (!current || current->capacity - current->used < bytes) {
    ChunkHeader* fresh = NewChunk(kChunkBytes);
    if (current && current->held == 0) FreeChunk(current);
    current = fresh;
  }
  return Carve(current, bytes);
}

void Release(const void* block) {
  if (!block) return;
  ChunkHeader* chunk = ChunkOf(block);
  if (--chunk->held != 0) return;
  if (chunk == current) {
    chunk->used = kHeaderBytes;  // empty again: the next blocks start at its beginning
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(chunk) + kHeaderBytes, chunk->capacity - kHeaderBytes);
    return;
  }
  FreeChunk(chunk);
}

size_t MappedBytes() { return mapped; }

}  // namespace record_store
