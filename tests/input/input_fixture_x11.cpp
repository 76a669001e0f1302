/*
 * Holds the X11 side of the fixture: swapping the server's pointer buttons and opening recorders
 * on the test's display.
 */
#include <cstdlib>
#include <utility>

#include "tests/input/input_fixture.h"

namespace virelo::test {

void InputTest::SwapButtons() {
  xcb_connection_t* c = client_.connection();
  xcb_get_pointer_mapping_reply_t* reply = xcb_get_pointer_mapping_reply(c, xcb_get_pointer_mapping(c), nullptr);
  ASSERT_NE(reply, nullptr);
  // The map lies inside the reply, so it is copied before the reply is freed.
  std::vector<uint8_t> map(xcb_get_pointer_mapping_map(reply),
                           xcb_get_pointer_mapping_map(reply) + xcb_get_pointer_mapping_map_length(reply));
  std::free(reply);
  ASSERT_GE(map.size(), 3u);
  // Entry 0 belongs to button 1 and entry 2 to button 3.
  std::swap(map[0], map[2]);
  xcb_set_pointer_mapping_reply_t* set =
      xcb_set_pointer_mapping_reply(c, xcb_set_pointer_mapping(c, static_cast<uint8_t>(map.size()), map.data()), nullptr);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->status, XCB_MAPPING_STATUS_SUCCESS);
  std::free(set);
}

InputRecorder InputTest::NewRecorder() { return InputRecorder(xvfb_.display()); }

}  // namespace virelo::test
