#pragma once
// Where the catalogue's entries keep their strings and dependency lists: blocks carved one after
// another out of large chunks, so a million small records cost their bytes and not a heap chunk
// header, a rounded-up size and a separate string object each (at a million bundles those were
// about 200 bytes of every entry).
//
// A chunk counts the blocks still held in it and goes back to the system when the last of them is
// given back, so a catalogue emptied and built again (tests, fuzzing) does not pile chunks up.
// Used from the frame thread only, as the catalogue is.
#include <cstddef>

namespace record_store {

// `bytes` (any size, 0 included) aligned for pointers; never null. Stays until Release.
void* Allocate(size_t bytes);
// Gives a block of Allocate back; null does nothing.
void Release(const void* block);
// Bytes of the chunks mapped now (benchmarks count them with the heap's).
size_t MappedBytes();

}  // namespace record_store
