// Background file writes in two steps. A few writer threads take the writes in the order they came
// and put each file's bytes under a temporary name. One committer thread then makes them durable
// in groups: one flush of the file system for every temporary file waiting, the renames, one flush
// for the renames. A thousand small bundles thus cost a few flushes instead of two each, and a
// write is reported done only once its files are in place and flushed, as before.
//
// A write of several files places all of them or none: each path's old file is kept aside under a
// temporary name until the write has ended, and when a rename or the last flush fails every file
// of the write is put back as it was and the write fails. A process that dies between two renames
// leaves some files old and some new, each of them whole; the kept names are temporary files,
// cleaned with the other leftovers at the next start. The threads
// touch nothing but the file system and each write's own record, whose result one atomic flag
// publishes.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/posix/staged_write.h"
#include "platform/posix/worker_pool.h"

namespace platform::files {
namespace {

// Where the file system can be flushed as a whole, files are staged unflushed and flushed in
// groups; elsewhere each is flushed as it is staged and only the renames are grouped.
#ifdef __linux__
constexpr Flush kStagingFlush = Flush::Later;
#else
constexpr Flush kStagingFlush = Flush::Now;
#endif

std::atomic<size_t> pending{0};

class Write final : public BackgroundWrite {
 public:
  Write(std::vector<std::string> paths, std::string temporaryFolder, const void* data, size_t size, std::shared_ptr<const void> owner,
        BytesCheck check)
      : paths_(std::move(paths)),
        temporaryFolder_(std::move(temporaryFolder)),
        data_(data),
        size_(size),
        owner_(std::move(owner)),
        check_(std::move(check)) {}

  bool done() const override { return done_.load(std::memory_order_acquire); }
  bool ok() const override { return done() && ok_; }
  bool refused() const override { return done() && refused_; }
  const std::string& error() const override { return error_; }

  // On a writer thread: the check, then every file staged. False when the write has ended here
  // (refused or failed, nothing left behind); true when its files wait for the committer.
  bool Stage() {
    if (check_) error_ = check_(data_, size_);
    refused_ = !error_.empty();
    bool ok = !refused_;
    for (const std::string& path : paths_) {
      if (!ok) break;
      const std::string folder = path.substr(0, path.rfind('/'));
      std::optional<StagedFile> file;
      ok = (folder.empty() || CreateDirectories(folder, &error_)) && (temporaryFolder_.empty() || CreateDirectories(temporaryFolder_, &error_)) &&
           (file = files::Stage(temporaryFolder_, path, data_, size_, kStagingFlush, &error_));
      if (ok) staged_.push_back(std::move(*file));
    }
    // The bytes are on disk (or refused): the body they came from can go.
    owner_.reset();
    check_ = nullptr;
    if (!ok || staged_.empty()) {
      for (const StagedFile& file : staged_) Discard(file);
      staged_.clear();
      Finish(ok);
      return false;
    }
    return true;
  }

  const std::vector<StagedFile>& staged() const { return staged_; }

  // On the committer thread, once the staged bytes are flushed (`flushError` empty) or not. The
  // files replaced stay kept until Settle.
  void PutInPlace(const std::string& flushError) {
    bool ok = flushError.empty();
    if (!ok) error_ = flushError;
    for (const StagedFile& file : staged_) {
      std::optional<KeptFile> kept;
      if (ok) kept = KeepAside(file, &error_);
      if (!kept) {
        ok = false;
        Discard(file);
      } else if (files::PutInPlace(file, &error_)) {
        replaced_.push_back(std::move(*kept));
      } else {
        ok = false;
        if (!kept->aside.empty()) PutBack(*kept);
      }
    }
    staged_.clear();
    if (!ok) PutEverythingBack();
    ok_ = ok;
  }

  // On the committer thread, once the renames are flushed (`flushError` empty) or not.
  void Settle(const std::string& flushError) {
    if (ok_ && !flushError.empty()) {
      error_ = flushError;
      ok_ = false;
      PutEverythingBack();
    }
    for (const KeptFile& kept : replaced_) Forget(kept);
    replaced_.clear();
  }

  void PutEverythingBack() {
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) PutBack(*it);
    replaced_.clear();
  }

  void Finish(bool ok) {
    ok_ = ok;
    done_.store(true, std::memory_order_release);
    --pending;
  }
  void Finish() { Finish(ok_); }

 private:
  std::vector<std::string> paths_;
  std::string temporaryFolder_;
  const void* data_;
  size_t size_;
  std::shared_ptr<const void> owner_;
  BytesCheck check_;
  std::vector<StagedFile> staged_;
  std::vector<KeptFile> replaced_;  // the files this write replaced, in the order it did
  bool ok_ = false;
  bool refused_ = false;
  std::string error_;
  std::atomic<bool> done_{false};
};

// Takes every staged write waiting and commits them together; writes staged meanwhile form the
// next group, so groups grow with the load and a lone write waits for no one.
class Committer {
 public:
  void Add(std::shared_ptr<Write> write) {
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back(std::move(write));
      if (!started_) {
        started_ = true;
        std::thread([this] { Serve(); }).detach();
      }
    }
    wake_.notify_one();
  }

 private:
  void Serve() {
    std::vector<std::shared_ptr<Write>> group;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !waiting_.empty(); });
        group.swap(waiting_);
      }
      Commit(group);
      group.clear();
    }
  }

  static void Commit(const std::vector<std::shared_ptr<Write>>& group) {
    std::set<std::string> temporaryFolders, folders;
    for (const auto& write : group) {
      for (const StagedFile& file : write->staged()) {
        temporaryFolders.insert(FolderOf(file.temporary));
        folders.insert(FolderOf(file.path));
      }
    }
    std::string flushError;
    if (kStagingFlush == Flush::Later) {
      for (const std::string& folder : temporaryFolders) {
        if (!SyncFileSystemOf(folder, &flushError)) break;
      }
    }
    for (const auto& write : group) write->PutInPlace(flushError);
    // The renames survive a power cut once their folders are flushed. A write is done only once
    // flushed: when that fails, the writes of the group are undone and fail.
    std::string renamesError;
    for (const std::string& folder : folders) {
      const bool flushed = kStagingFlush == Flush::Later ? SyncFileSystemOf(folder, &renamesError) : SyncFolder(folder, &renamesError);
      if (!flushed) break;
    }
    for (const auto& write : group) {
      write->Settle(renamesError);
      write->Finish();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<Write>> waiting_;
  bool started_ = false;
};

// Staging files of different writes overlaps well; more threads than this only compete for the
// disk.
constexpr size_t kWriterThreads = 4;

// The writers' own workers: a host-name lookup blocked on the task pool must not hold up a write.
WorkerPool& Writers() {
  static auto* pool = new WorkerPool(kWriterThreads);
  return *pool;
}

// Lives for the process, like the writers: its thread is never joined.
Committer& TheCommitter() {
  static auto* committer = new Committer();
  return *committer;
}

}  // namespace

std::shared_ptr<BackgroundWrite> WriteAllInBackground(std::vector<std::string> paths, std::string temporaryFolder, const void* data,
                                                      size_t size, std::shared_ptr<const void> owner, BytesCheck check) {
  auto job = std::make_shared<Write>(std::move(paths), std::move(temporaryFolder), data, size, std::move(owner), std::move(check));
  ++pending;
  Writers().Enqueue([job] {
    if (job->Stage()) TheCommitter().Add(job);
  });
  return job;
}

size_t PendingBackgroundWrites() { return pending.load(); }

}  // namespace platform::files
