#include "tests/input/input_fixture.h"

#include <cstdlib>
#include <utility>

#include "engine/config/key_names.h"

namespace virelo::test {

void InputTest::SwapButtons() {
  xcb_connection_t* c = client_.connection();
  xcb_get_pointer_mapping_reply_t* reply = xcb_get_pointer_mapping_reply(c, xcb_get_pointer_mapping(c), nullptr);
  ASSERT_NE(reply, nullptr);
  std::vector<uint8_t> map(xcb_get_pointer_mapping_map(reply),
                           xcb_get_pointer_mapping_map(reply) + xcb_get_pointer_mapping_map_length(reply));
  std::free(reply);
  ASSERT_GE(map.size(), 3u);
  std::swap(map[0], map[2]);
  xcb_set_pointer_mapping_reply_t* set =
      xcb_set_pointer_mapping_reply(c, xcb_set_pointer_mapping(c, static_cast<uint8_t>(map.size()), map.data()), nullptr);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->status, XCB_MAPPING_STATUS_SUCCESS);
  std::free(set);
}

Step KeyStep(const std::u16string& key, StepKind kind, int value) { return Step{ParseKeyName(key), kind, value, {}}; }

Step OpenStep(const std::u16string& target) {
  Step step;
  step.kind = StepOpen;
  step.target = target;
  return step;
}

Action Function(std::vector<Step> steps, int delay) {
  Action action;
  action.name = u"Test";
  action.steps = std::move(steps);
  action.delay = delay;
  return action;
}

int64_t Gap(const SeenInput& from, const SeenInput& to) {
  return static_cast<int64_t>(to.time) - static_cast<int64_t>(from.time);
}

int64_t MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace virelo::test
