/*
 * Two threads post to the loop at once, and the test checks that the thread which attached it gets
 * what they sent, in each sender's order. Record, the handler, appends to a plain vector without a
 * lock, which works because delivery and checks share one thread.
 */
#include "engine/platform/event_loop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/x_test_client.h"

namespace virelo {
namespace {

struct Received {
  uint32_t message;
  intptr_t wParam, lParam;
  std::thread::id thread;
};
std::vector<Received> received;

void Record(uint32_t message, intptr_t wParam, intptr_t lParam) {
  received.push_back({message, wParam, lParam, std::this_thread::get_id()});
  // A message posted from a handler waits for the next turn instead of starving the loop.
  if (message == 2) PostToMain(3, 0, 0);
}

TEST(EventLoop, MessagesFromAnyThreadArriveOnTheLoopThreadInPostingOrder) {
  PostToMain(99, 0, 0);
  ASSERT_TRUE(AttachEventLoop(Record));
  constexpr int kPerThread = 500;
  auto post = [](uint32_t message) {
    for (int i = 0; i < kPerThread; ++i) PostToMain(message, i, -i);
  };
  std::thread a(post, 1), b(post, 2);
  a.join();
  b.join();
  // Each thread sends 500, and Record posts one 3 for each 2: 1500 in all.
  ASSERT_TRUE(test::PumpUntil([] { return received.size() == 3 * kPerThread; }));
  // The senders may interleave, so each message number counts alone.
  int next[4] = {0, 0, 0, 0};
  for (const Received& r : received) {
    EXPECT_NE(r.message, 99u) << "posted before the loop was attached";
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    if (r.message == 3) continue;
    EXPECT_EQ(r.wParam, next[r.message]);
    EXPECT_EQ(r.lParam, -next[r.message]);
    ++next[r.message];
  }
}

}  // namespace
}  // namespace virelo
