/*
 * Starts a thread that sleeps for the period or until it is told to stop, runs the work with the
 * lock released, and repeats. The destructor sets the stop flag under the lock, wakes the thread
 * and joins it.
 */
#include "platform/worker_thread.h"

#include <chrono>

namespace vostel {
namespace {

class RealWorker : public WorkerThread {
 public:
  // thread_ is declared last, so run() starts only after every member it reads has been
  // initialized.
  RealWorker(uint32_t period_ms, std::function<void()> work)
      : period_(period_ms), work_(std::move(work)), thread_([this] { run(); }) {}
  ~RealWorker() override {
    {
      std::lock_guard guard(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void run() {
    std::unique_lock guard(lock_);
    while (!stop_) {
      // The predicate ends the wait early on stop and ignores spurious wakeups.
      wake_.wait_for(guard, std::chrono::milliseconds(period_), [this] { return stop_; });
      if (stop_) break;
      // Unlocked during the work, so the destructor can set stop_ meanwhile; the flag is seen once
      // the work returns.
      guard.unlock();
      work_();
      guard.lock();
    }
  }

  uint32_t period_;
  std::function<void()> work_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<WorkerThread> real_worker_start(uint32_t period_ms, std::function<void()> work) {
  return std::make_unique<RealWorker>(period_ms, std::move(work));
}

}  // namespace vostel
