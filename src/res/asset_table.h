#pragma once
// The catalogue's asset paths to the entry that holds each (the later record for a path given by
// two). An open-addressing table (linear probing, at most half full) of 16-byte slots: a part of
// the path's hash, the entry and which of its asset paths the key is. The key is never copied; it
// is compared through the entry. A node-based map with its own copy of every path took about 200
// bytes per bundle at a million bundles, and its inserts were a quarter of the catalogue's build.
#include <bit>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "res/res_item.h"

class AssetTable {
 public:
  // The entry of `path`, or null.
  ResItem* Find(std::string_view path) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = SlotOf(path, HashOf(path));
    return slot.entry;
  }
  ResItem* at(std::string_view path) const {
    ResItem* entry = Find(path);
    if (!entry) throw std::out_of_range("no catalogue entry lists the asset " + std::string(path));
    return entry;
  }
  size_t count(std::string_view path) const { return Find(path) ? 1 : 0; }
  size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  void clear() {
    slots_.clear();
    used_ = 0;
  }
  void reserve(size_t count) { Fit(count); }
  // Makes the asset path at `index` of the entry's list lead to the entry, in place of any entry
  // that listed it before. The entry and its list must outlive the table's use of them.
  void Set(ResItem* entry, uint32_t index) { Set(entry, index, HashOf(entry->resFileNameList[index])); }
  // The same with the path's hash (HashOf) worked out by the caller, who may have started loading
  // its slot (Prefetch) some paths ahead so that the probes do not wait on memory one by one.
  static uint32_t HashOf(std::string_view path) { return static_cast<uint32_t>(std::hash<std::string_view>{}(path)); }
  void Prefetch(uint32_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)], 1);
  }
  void Set(ResItem* entry, uint32_t index, uint32_t hash) {
    Fit(used_ + 1);
    const std::string& path = entry->resFileNameList[index];
    Slot& slot = SlotOf(path, hash);
    if (!slot.entry) ++used_;
    slot = {hash, index, entry};
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t index = 0;
    ResItem* entry = nullptr;  // null: free
  };
  static bool Holds(const Slot& slot, std::string_view path) {
    const auto& list = slot.entry->resFileNameList;
    return slot.index < list.size() && list[slot.index] == path;
  }
  void Fit(size_t count) {
    if (count * 2 <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::bit_ceil(std::max<size_t>(count * 2, 16)), Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.entry) continue;
      size_t at = slot.hash & mask;
      while (slots_[at].entry) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }
  // Never full (at most half), so a free slot ends every probe.
  Slot& SlotOf(std::string_view path, uint32_t hash) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (!slot.entry || (slot.hash == hash && Holds(slot, path))) return slot;
    }
  }
  const Slot& SlotOf(std::string_view path, uint32_t hash) const { return const_cast<AssetTable*>(this)->SlotOf(path, hash); }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};
