#pragma once
// The slot array under the resource manager's lookup tables (asset paths, entries by URL and by
// file, bundle names during a catalogue build, queued items by URL): open addressing with linear
// probing in a power-of-two array kept at most half full, so a free slot ends every probe. A table
// keeps one small slot per key, compares keys through what the slot points at and copies no
// string: at a million bundles, node-based maps with their own key copies were a large share of
// the catalogue's memory and of its growing cost per record.
//
// A Slot is a small value with a `hash` member (the bits of its key's hash the table keeps; the
// same bits are handed to Find) and a `free()` test; a value-initialized Slot is free.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// The slots of a table in one block from calloc: a large block comes as fresh zero pages from the
// system, each faulted in where a probe first touches it, instead of all written when the table
// is made (at a million queued downloads, 32 MB zeroed inside the frame that starts them). A slot
// type whose free value is not all zero bytes is filled in as before.
template <class Slot>
class SlotArray {
  static_assert(std::is_trivially_copyable_v<Slot> && std::is_trivially_destructible_v<Slot>);

 public:
  SlotArray() = default;
  explicit SlotArray(size_t size) : data_(static_cast<Slot*>(std::calloc(size, sizeof(Slot)))), size_(size) {
    if (!data_) throw std::bad_alloc();
    if (!FreeIsZero()) std::fill(data(), data() + size_, Slot{});
  }
  SlotArray(SlotArray&& other) noexcept : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  SlotArray& operator=(SlotArray&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Slot* data() { return data_.get(); }
  Slot& operator[](size_t k) { return data_[k]; }
  const Slot& operator[](size_t k) const { return data_[k]; }
  Slot* begin() { return data(); }
  Slot* end() { return data() + size_; }

 private:
  static bool FreeIsZero() {
    const Slot free{};
    unsigned char zero[sizeof(Slot)] = {};
    return std::memcmp(&free, zero, sizeof(Slot)) == 0;
  }
  struct Release {
    void operator()(Slot* slots) const { std::free(slots); }
  };
  std::unique_ptr<Slot[], Release> data_;
  size_t size_ = 0;
};

template <class Slot>
class ProbeSlots {
 public:
  bool empty() const { return slots_.empty(); }
  size_t used() const { return used_; }
  void Clear() {
    slots_ = SlotArray<Slot>();
    used_ = 0;
  }
  // Frees every slot and keeps the room.
  void FreeAll() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
  }
  // Room for `count` keys at most half full; a table that grows moves every slot.
  void Fit(size_t count) {
    if (count * 2 <= slots_.size()) return;
    SlotArray<Slot> old = std::move(slots_);
    slots_ = SlotArray<Slot>(std::bit_ceil(std::max<size_t>(count * 2, 16)));
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.free()) continue;
      size_t at = static_cast<size_t>(slot.hash) & mask;
      while (!slots_[at].free()) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }
  // Starts loading the slot a probe for `hash` begins with: a caller going through many keys asks
  // for it some keys ahead, so the probes do not wait on memory one after another.
  void Prefetch(size_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)], 1);
  }
  // The slot holding the key, told by `holds(slot)` among the slots of the same hash, or the free
  // slot where it would go. The array must not be empty.
  template <class Holds>
  Slot& Find(size_t hash, Holds&& holds) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.free() || (static_cast<size_t>(slot.hash) == hash && holds(slot))) return slot;
    }
  }
  template <class Holds>
  const Slot& Find(size_t hash, Holds&& holds) const {
    return const_cast<ProbeSlots*>(this)->Find(hash, std::forward<Holds>(holds));
  }
  // Puts `value` into `slot` (one Find gave), counting it when the slot was free.
  void Put(Slot& slot, const Slot& value) {
    if (slot.free()) ++used_;
    slot = value;
  }
  // Empties `slot` and moves later slots of its run back, so no probe ever stops short.
  void Erase(Slot& slot) {
    const size_t mask = slots_.size() - 1;
    size_t hole = static_cast<size_t>(&slot - slots_.data());
    slots_[hole] = Slot{};
    --used_;
    for (size_t at = (hole + 1) & mask; !slots_[at].free(); at = (at + 1) & mask) {
      // A slot may move back into the hole only if the hole lies on its probe path, between its
      // home slot and where it is now.
      const size_t home = static_cast<size_t>(slots_[at].hash) & mask;
      const bool holeOnPath = ((at - home) & mask) >= ((at - hole) & mask);
      if (!holeOnPath) continue;
      slots_[hole] = slots_[at];
      slots_[at] = Slot{};
      hole = at;
    }
  }

 private:
  SlotArray<Slot> slots_;
  size_t used_ = 0;
};
