#pragma once
// Waiting, as a failure guard only, for a condition another thread or
// process makes true.
#include <chrono>
#include <thread>

namespace lmv::test {

template <class Pred>
bool eventually(Pred pred, std::chrono::seconds guard = std::chrono::seconds(120)) {
  const auto end = std::chrono::steady_clock::now() + guard;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace lmv::test
