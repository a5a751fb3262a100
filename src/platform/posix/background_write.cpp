// Background file writes: a few worker threads take the writes in the order they came. They touch
// nothing but the file system and each write's own record, whose result one atomic flag publishes.
#include <atomic>
#include <vector>

#include "platform/files.h"
#include "platform/posix/worker_pool.h"

namespace platform::files {
namespace {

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

  void Run() {
    if (check_) error_ = check_(data_, size_);
    refused_ = !error_.empty();
    ok_ = !refused_;
    for (size_t i = 0; ok_ && i < paths_.size(); ++i) {
      const std::string& path = paths_[i];
      std::string folder = path.substr(0, path.rfind('/'));
      ok_ = (folder.empty() || CreateDirectories(folder, &error_)) &&
            (temporaryFolder_.empty() ? WriteAll(path, data_, size_, &error_) : WriteAllVia(temporaryFolder_, path, data_, size_, &error_));
    }
    owner_.reset();
    check_ = nullptr;
    done_.store(true, std::memory_order_release);
  }

 private:
  std::vector<std::string> paths_;
  std::string temporaryFolder_;
  const void* data_;
  size_t size_;
  std::shared_ptr<const void> owner_;
  BytesCheck check_;
  bool ok_ = false;
  bool refused_ = false;
  std::string error_;
  std::atomic<bool> done_{false};
};

// Flushes of different files overlap well on journalled file systems; more threads than this
// only compete for the disk.
constexpr size_t kWriterThreads = 4;

// The writers' own workers: a host-name lookup blocked on the task pool must not hold up a write.
WorkerPool& Writers() {
  static auto* pool = new WorkerPool(kWriterThreads);
  return *pool;
}

std::atomic<size_t> pending{0};

}  // namespace

std::shared_ptr<BackgroundWrite> WriteAllInBackground(std::vector<std::string> paths, std::string temporaryFolder, const void* data,
                                                      size_t size, std::shared_ptr<const void> owner, BytesCheck check) {
  auto job = std::make_shared<Write>(std::move(paths), std::move(temporaryFolder), data, size, std::move(owner), std::move(check));
  ++pending;
  Writers().Enqueue([job] {
    job->Run();
    --pending;
  });
  return job;
}

size_t PendingBackgroundWrites() { return pending.load(); }

}  // namespace platform::files
