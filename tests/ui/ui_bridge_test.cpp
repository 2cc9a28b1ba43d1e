// The bridge is how worker threads reach the user-interface thread while
// their owner may stop them: what it queues runs only while it is open and
// in the generation it was queued in, and closing it releases a worker that
// waits for a handler to have run.
#include "ui/ui_bridge.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_ui_host.h"

namespace lmv {
namespace {

// Tells the test when something was queued for the user-interface thread.
class QueueWatchingHost final : public test::FakeUiHost {
 public:
  void post(std::function<void()> handler) override {
    FakeUiHost::post(std::move(handler));
    std::lock_guard lock(mutex_);
    ++posted_;
    cv_.notify_all();
  }
  void waitForPosts(int count) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return posted_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int posted_ = 0;
};

struct PostCase {
  const char* name;
  // Posts handlers that append their number to ran; the host is pumped after.
  std::function<void(UiBridge&, std::vector<int>& ran)> steps;
  std::vector<int> expected;
};

class UiBridgePosts : public ::testing::TestWithParam<PostCase> {};

TEST_P(UiBridgePosts, RunOnlyWhatItsOpenGenerationQueued) {
  test::FakeUiHost host;
  UiBridge bridge(host);
  std::vector<int> ran;
  GetParam().steps(bridge, ran);
  while (host.pumpOnce()) {
  }
  EXPECT_EQ(ran, GetParam().expected);
}

void postNumber(UiBridge& bridge, std::vector<int>& ran, int n) {
  bridge.post([&ran, n] { ran.push_back(n); });
}

INSTANTIATE_TEST_SUITE_P(
    Table, UiBridgePosts,
    ::testing::Values(
        PostCase{"RunInOrder",
                 [](UiBridge& b, std::vector<int>& r) {
                   postNumber(b, r, 1);
                   postNumber(b, r, 2);
                 },
                 {1, 2}},
        PostCase{"QueuedBeforeCloseIsDropped",
                 [](UiBridge& b, std::vector<int>& r) {
                   postNumber(b, r, 1);
                   b.close();
                 },
                 {}},
        PostCase{"PostAfterCloseIsDropped",
                 [](UiBridge& b, std::vector<int>& r) {
                   b.close();
                   postNumber(b, r, 1);
                 },
                 {}},
        PostCase{"ReopenDropsThePreviousGeneration",
                 [](UiBridge& b, std::vector<int>& r) {
                   postNumber(b, r, 1);
                   b.close();
                   b.reopen();
                   postNumber(b, r, 2);
                 },
                 {2}},
        PostCase{"ReopenOfAnOpenBridgeKeepsWhatIsQueued",
                 [](UiBridge& b, std::vector<int>& r) {
                   postNumber(b, r, 1);
                   b.reopen();
                   postNumber(b, r, 2);
                 },
                 {1, 2}}),
    [](const ::testing::TestParamInfo<PostCase>& info) { return std::string(info.param.name); });

TEST(UiBridgeSend, ReturnsOnceTheHandlerRanOnThePump) {
  QueueWatchingHost host;
  UiBridge bridge(host);
  bool ran = false;
  bool sent = false;
  std::thread worker([&] { sent = bridge.send([&] { ran = true; }); });
  host.waitForPosts(1);
  EXPECT_TRUE(host.pumpUntil([&] { return ran; }));
  worker.join();
  EXPECT_TRUE(sent);
}

TEST(UiBridgeSend, CloseFromAnotherThreadReleasesAWaitingSend) {
  QueueWatchingHost host;
  UiBridge bridge(host);
  bool ran = false;
  bool sent = true;
  std::thread worker([&] { sent = bridge.send([&] { ran = true; }); });
  host.waitForPosts(1);  // queued: the worker waits for it to run
  std::thread closer([&] { bridge.close(); });
  closer.join();
  worker.join();  // released without a pump
  EXPECT_FALSE(sent);
  while (host.pumpOnce()) {
  }
  EXPECT_FALSE(ran) << "a closed bridge drops the queued handler";
}

}  // namespace
}  // namespace lmv
