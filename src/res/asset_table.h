#pragma once
// The catalogue's asset paths to the entry that holds each (the later record for a path given by
// two), in 16-byte slots (ProbeSlots): a part of the path's hash, the entry and which of its asset
// paths the key is. A node-based map with its own copy of every path took about 200 bytes per
// bundle at a million bundles, and its inserts were a quarter of the catalogue's build.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "res/probe_slots.h"
#include "res/res_item.h"

class AssetTable {
 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t index = 0;
    ResItem* entry = nullptr;  // null: free
    bool free() const { return !entry; }
  };
  // Whether a slot holds `path`: the key is compared through the entry, never copied.
  static auto Holds(std::string_view path) {
    return [path](const Slot& slot) {
      const AssetPaths list = slot.entry->resFileNameList();
      return slot.index < list.size() && list[slot.index] == path;
    };
  }

 public:
  // The entry of `path`, or null.
  ResItem* Find(std::string_view path) const {
    if (slots_.empty()) return nullptr;
    return slots_.Find(HashOf(path), Holds(path)).entry;
  }
  ResItem* at(std::string_view path) const {
    ResItem* entry = Find(path);
    if (!entry) throw std::out_of_range("no catalogue entry lists the asset " + std::string(path));
    return entry;
  }
  size_t count(std::string_view path) const { return Find(path) ? 1 : 0; }
  size_t size() const { return slots_.used(); }
  bool empty() const { return slots_.used() == 0; }
  void clear() { slots_.Clear(); }
  void reserve(size_t count) { slots_.Fit(count); }
  // Makes the asset path at `index` of the entry's list lead to the entry, in place of any entry
  // that listed it before. The entry and its list must outlive the table's use of them.
  void Set(ResItem* entry, uint32_t index) { Set(entry, index, HashOf(entry->resFileNameList()[index])); }
  // The same with the path's hash (HashOf) worked out by the caller, who may have started loading
  // its slot (Prefetch) some paths ahead so that the probes do not wait on memory one by one.
  static uint32_t HashOf(std::string_view path) { return static_cast<uint32_t>(std::hash<std::string_view>{}(path)); }
  void Prefetch(uint32_t hash) const { slots_.Prefetch(hash); }
  void Set(ResItem* entry, uint32_t index, uint32_t hash) {
    slots_.Fit(slots_.used() + 1);
    Slot& slot = slots_.Find(hash, Holds(entry->resFileNameList()[index]));
    slots_.Put(slot, {hash, index, entry});
  }

 private:
  ProbeSlots<Slot> slots_;
};
