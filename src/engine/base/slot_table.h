#pragma once
// A table of reusable slots behind generation-checked handles (index, generation). Releasing a slot
// bumps its generation, so a handle kept from before reads as stale even once the slot is reused.
// Index 0 is never handed out: it is the null handle. The slot type carries its own `generation`
// next to its payload, so a lookup touches one slot and nothing else.
#include <concepts>
#include <cstdint>
#include <vector>

namespace engine {

template <class Slot>
concept GenerationSlot = std::default_initializable<Slot> && requires(Slot s) {
  { s.generation } -> std::convertible_to<uint32_t>;
};

template <GenerationSlot Slot>
class SlotTable {
 public:
  // A free slot (the most recently released first, else a new one), in its default state with the
  // generation it had.
  uint32_t Acquire() {
    if (!free_.empty()) {
      uint32_t index = free_.back();
      free_.pop_back();
      return index;
    }
    slots_.emplace_back();
    return static_cast<uint32_t>(slots_.size() - 1);
  }

  // Puts the slot back in its default state under the next generation and frees it for reuse.
  void Release(uint32_t index) {
    uint32_t next = slots_[index].generation + 1;
    slots_[index] = Slot{};
    slots_[index].generation = next;
    free_.push_back(index);
  }

  // The slot a handle names, or null for the null handle, an index never handed out, or a stale
  // generation.
  Slot* Find(uint32_t index, uint32_t generation) {
    if (index == 0 || index >= slots_.size()) return nullptr;
    Slot& s = slots_[index];
    return s.generation == generation ? &s : nullptr;
  }
  const Slot* Find(uint32_t index, uint32_t generation) const { return const_cast<SlotTable*>(this)->Find(index, generation); }

  // Direct access by an index known to be in use (one the caller acquired). A reference is good
  // only until the next Acquire, which may move the slots.
  Slot& operator[](uint32_t index) { return slots_[index]; }
  const Slot& operator[](uint32_t index) const { return slots_[index]; }
  // One past the highest index handed out so far: walk live slots from 1 to end().
  uint32_t end() const { return static_cast<uint32_t>(slots_.size()); }

 private:
  std::vector<Slot> slots_ = std::vector<Slot>(1);
  std::vector<uint32_t> free_;
};

}  // namespace engine
