/*
 * Brings a load's byte figures up to date by replaying changes. Update rebuilds its tables when
 * they no longer describe the given list, then takes in presence changes and after them request
 * changes. Both lead to Recompute, which sets what one position adds and lowers the mark of the
 * first changed position. The loaded sum is then folded again from that mark's block, and the mark
 * goes back to the list's end.
 */
#include "res/progress_sums.h"

#include <algorithm>

#include "res/res_manager_internal.h"

namespace {

constexpr size_t kBlock = 512;

// The multiplication spreads address differences into the high bits, and the shift by 20 brings
// those down to where the mask picks.
size_t SlotOf(const ResItem* entry, size_t mask) {
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(entry) >> 3) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}

}  // namespace

// An entry listed twice has two slots, so the walk goes on past a match and stops only at an empty
// slot.
void ProgressSums::ForEachPosition(const ResItem* entry, auto&& visit) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = SlotOf(entry, mask); slots_[at] != 0; at = (at + 1) & mask)
    if (list_[slots_[at] - 1] == entry) visit(slots_[at] - 1);
}

void ProgressSums::Rebuild(const std::vector<ResItem*>& list) {
  list_ = list.data();
  size_ = list.size();
  built_ = true;
  presenceSeen_ = res_internal::PresenceVersion();
  // At most half full, so probes always meet an empty slot: 5 entries need 10 and get 16.
  size_t capacity = 8;
  while (capacity < 2 * size_) capacity *= 2;
  slots_.assign(capacity, 0);
  addend_.assign(size_, 0);
  kind_.assign(size_, 0);
  several_.clear();
  const size_t blocks = (size_ + kBlock - 1) / kBlock;
  blockAdders_.assign(blocks, 0);
  foldBefore_.assign(blocks, 0);
  // The remembered positions belong to the old list. With no requests remembered,
  // TakeRequestChanges treats the running ones as new and adds their progress again.
  requests_.clear();
  running_.clear();
  total_ = loaded_ = 0;
  for (size_t k = 0; k < size_; ++k) {
    const ResItem* entry = list[k];
    size_t at = SlotOf(entry, capacity - 1);
    while (slots_[at] != 0) at = (at + 1) & (capacity - 1);
    slots_[at] = static_cast<uint32_t>(k + 1);
    const float size = static_cast<float>(entry->size);
    total_ += size;
    if (entry->abFileExists && size != 0) {
      addend_[k] = size;
      kind_[k] = 1;
      ++blockAdders_[k / kBlock];
    }
  }
  firstChanged_ = 0;
}

// Sets what `position` adds from its entry's presence and the running requests of its URL.
void ProgressSums::Recompute(uint32_t position) {
  const ResItem* entry = list_[position];
  const float size = static_cast<float>(entry->size);
  std::vector<float> adds;
  if (entry->abFileExists) {
    adds.push_back(size);
  } else {
    // Relies on `running_` being sorted by position; the equal ones follow in queue order, the
    // order they must be added in.
    auto at = std::lower_bound(running_.begin(), running_.end(), position, [](const Running& r, uint32_t p) { return r.position < p; });
    for (; at != running_.end() && at->position == position; ++at) adds.push_back(at->bytes);
  }
  std::erase(adds, 0.0f);
  const uint8_t kind = adds.empty() ? 0 : adds.size() == 1 ? 1 : 2;
  if (kind_[position] == 2) several_.erase(position);
  // The block counts positions, not addends, so going from one addend to several leaves it alone.
  if ((kind_[position] != 0) != (kind != 0)) {
    if (kind != 0) ++blockAdders_[position / kBlock];
    else --blockAdders_[position / kBlock];
  }
  kind_[position] = kind;
  addend_[position] = kind == 1 ? adds.front() : 0;
  if (kind == 2) several_[position] = std::move(adds);
  firstChanged_ = std::min(firstChanged_, static_cast<size_t>(position));
}

void ProgressSums::TakePresenceChanges() {
  auto changes = res_internal::PresenceChangesSince(presenceSeen_);
  presenceSeen_ = res_internal::PresenceVersion();
  // Update has made sure the changes can still be had, or has just rebuilt, which leaves none to
  // replay.
  for (const ResItem* entry : *changes) ForEachPosition(entry, [&](uint32_t position) { Recompute(position); });
}

// Compares the items holding a request with those of the last update (both in queue order) and
// sets again the positions of every one whose progress changed, came or went.
void ProgressSums::TakeRequestChanges() {
  const std::vector<const DownloadItem*>& now = res_internal::ItemsWithRequest();
  const uint64_t version = res_internal::RequestsVersion();
  bool same = version == requestsSeen_ && now.size() == requests_.size();
  for (size_t k = 0; same && k < now.size(); ++k) same = now[k]->request->downloadProgress() == requests_[k].progress;
  if (same) return;
  requestsSeen_ = version;
  std::vector<uint32_t> touched;
  auto touch = [&](const Request& r) { touched.insert(touched.end(), r.positions.begin(), r.positions.end()); };
  std::vector<Request> next;
  next.reserve(now.size());
  size_t old = 0;
  // Walks both lists in step by queue order. With 3, 5, 7 seen before and 5, 8 now, 3 and 7 are
  // touched as gone, 5 keeps its looked-up positions and 8 starts fresh.
  for (const DownloadItem* item : now) {
    while (old < requests_.size() && requests_[old].queueOrder < item->queueOrder) touch(requests_[old++]);
    Request r;
    if (old < requests_.size() && requests_[old].queueOrder == item->queueOrder) r = std::move(requests_[old++]);
    r.queueOrder = item->queueOrder;
    const float progress = item->request->downloadProgress();
    if (progress != 0 && !r.positionsKnown) {
      for (const ResItem* entry : res_internal::FindEntriesByUrl(item->url()))
        ForEachPosition(entry, [&](uint32_t position) { r.positions.push_back(position); });
      r.positionsKnown = true;
    }
    if (progress != r.progress) touch(r);
    r.progress = progress;
    next.push_back(std::move(r));
  }
  while (old < requests_.size()) touch(requests_[old++]);
  requests_ = std::move(next);
  if (touched.empty()) return;
  // Must be complete before the Recompute calls below, which read their addends from it.
  running_.clear();
  for (const Request& r : requests_)
    if (r.progress != 0)
      for (uint32_t position : r.positions) running_.push_back({position, r.progress * static_cast<float>(list_[position]->size)});
  std::stable_sort(running_.begin(), running_.end(), [](const Running& a, const Running& b) { return a.position < b.position; });
  for (uint32_t position : touched) Recompute(position);
}

// Adds onto the incoming sum, since a block subtotal would round differently: 16777216 + 1 + 1
// stays 16777216 in float, while 16777216 + 2 is 16777218.
float ProgressSums::FoldBlock(size_t block, float sum) const {
  const size_t end = std::min(size_, (block + 1) * kBlock);
  for (size_t k = block * kBlock; k < end; ++k) {
    if (kind_[k] == 1) {
      sum += addend_[k];
    } else if (kind_[k] == 2) {
      for (float add : several_.at(static_cast<uint32_t>(k))) sum += add;
    }
  }
  return sum;
}

ProgressSums::Figures ProgressSums::Update(const std::vector<ResItem*>& list) {
  // The list is told by address and length alone, so its elements must not be replaced in place
  // between updates.
  if (!built_ || list.data() != list_ || list.size() != size_ || !res_internal::PresenceChangesSince(presenceSeen_)) Rebuild(list);
  TakePresenceChanges();
  TakeRequestChanges();
  if (firstChanged_ < size_) {
    size_t block = firstChanged_ / kBlock;
    // Sums before the changed block still hold: a change at position 1300 starts at block 2,
    // position 1024.
    float sum = foldBefore_[block];
    for (; block < blockAdders_.size(); ++block) {
      foldBefore_[block] = sum;
      if (blockAdders_[block] != 0) sum = FoldBlock(block, sum);
    }
    loaded_ = sum;
    firstChanged_ = size_;
  }
  return {loaded_, total_};
}
