/*
 * Queues handlers and keeps repeating timers for whichever thread calls runOnce. One mutex guards
 * the queue, the timers and the post counter, and it is released before any handler or tick runs,
 * so these may post, set or kill timers themselves. runOnce drains the queue, collects the due
 * timers, then checks each again under the lock by id and generation before ticking it.
 */
#include "ui/ui_event_loop.h"

#include <memory>
#include <utility>
#include <vector>

namespace lmv {

UiEventLoop::UiEventLoop() : uiThread_(std::this_thread::get_id()) {}

void UiEventLoop::post(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(handler));
  ++posted_;
  cv_.notify_all();
}

void UiEventLoop::setTimer(int id, std::chrono::milliseconds period, std::function<void()> onTick) {
  std::lock_guard lock(mutex_);
  // Each set stamps a fresh generation, so a timer reset or replaced after runOnce collected it is
  // skipped for that round; the first tick comes one period from now.
  timers_[id] = Timer{period, std::chrono::steady_clock::now() + period, std::move(onTick), ++generation_};
}

void UiEventLoop::killTimer(int id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

bool UiEventLoop::timerRunning(int id) const {
  std::lock_guard lock(mutex_);
  return timers_.count(id) != 0;
}

bool UiEventLoop::runOnce() {
  bool ran = false;
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) break;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
    ran = true;
  }
  std::vector<std::pair<int, unsigned>> due;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [id, t] : timers_) {
      if (t.due <= now) due.emplace_back(id, t.generation);
    }
  }
  for (auto [id, generation] : due) {
    std::function<void()> tick;
    {
      std::lock_guard lock(mutex_);
      auto it = timers_.find(id);
      if (it == timers_.end() || it->second.generation != generation) continue;
      // The next due time counts from now, not from the old due time, so a loop that runs late
      // ticks each timer once per runOnce instead of catching up on missed ticks.
      it->second.due = std::chrono::steady_clock::now() + it->second.period;
      tick = it->second.onTick;  // a copy: the tick may kill its own timer
    }
    tick();
    ran = true;
  }
  return ran;
}

void UiEventLoop::waitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  cv_.wait_for(lock, timeout, [&] { return !queue_.empty(); });
}

bool UiEventLoop::waitForPost(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (pred()) return true;
    const uint64_t seen = posted_;
    if (!cv_.wait_until(lock, end, [&] { return posted_ != seen; })) return pred();
  }
}

}  // namespace lmv
