#pragma once
// The byte figures of one load's progress, kept up to date at the cost of what changed since the
// last update: the entries whose presence changed and the requests whose progress did, never a
// pass over the whole list.
//
// The figures are those of adding, in float and in list order, each listed entry's size to the
// total and, to the loaded bytes, its size when its bundle is present, otherwise its size times
// the progress of every queued item of its URL that holds a request (in queue order), to the last
// bit. Float addition does not regroup, so the loaded sum is kept as that same fold: each list
// position keeps what it adds (an addition of zero changes no sum and is left out), and the fold
// is kept at the start of every block of positions; a change at one position folds again from its
// block on, skipping blocks that add nothing. Bundles arrive roughly in list order, so only the
// few blocks around the download's front are added again.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct ResItem;
struct DownloadItem;

class ProgressSums {
 public:
  struct Figures {
    float bytesLoaded = 0, bytesTotal = 0;
  };
  Figures Update(const std::vector<ResItem*>& list);

 private:
  // A queued item holding a request, as last seen, and where its URL's entries stand in the list
  // (looked up once its request shows progress).
  struct Request {
    uint64_t queueOrder = 0;
    float progress = 0;
    bool positionsKnown = false;
    std::vector<uint32_t> positions;
  };
  // What one running request adds at one position.
  struct Running {
    uint32_t position;
    float bytes;
  };

  void Rebuild(const std::vector<ResItem*>& list);
  void TakePresenceChanges();
  void TakeRequestChanges();
  void ForEachPosition(const ResItem* entry, auto&& visit) const;
  void Recompute(uint32_t position);
  float FoldBlock(size_t block, float sum) const;

  const ResItem* const* list_ = nullptr;
  size_t size_ = 0;
  bool built_ = false;
  uint64_t presenceSeen_ = 0;
  uint64_t requestsSeen_ = 0;
  float total_ = 0, loaded_ = 0;
  // Positions by entry, open addressing: a slot holds position + 1, 0 when empty.
  std::vector<uint32_t> slots_;
  // What each position adds: kind 0 nothing, 1 the single addend, 2 the addends in `several_`
  // (an entry whose URL has more than one running item).
  std::vector<float> addend_;
  std::vector<uint8_t> kind_;
  std::unordered_map<uint32_t, std::vector<float>> several_;
  std::vector<uint32_t> blockAdders_;  // positions of each block that add something
  std::vector<float> foldBefore_;      // the loaded sum before each block
  size_t firstChanged_ = 0;            // the first position whose addends changed; size_ for none
  std::vector<Request> requests_;      // in queue order
  std::vector<Running> running_;       // by position, then queue order
};
