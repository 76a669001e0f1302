// What the library hands over: device URLs and gaze point records, as outside input.
#include "engine/gaze/gaze_receivers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/gaze/gaze_thread.h"

namespace virelo {
namespace {

// What the engine does with a record the library hands to its callback.
void ReceiveGazePoint(const void* record) {
  // Joins the two steps, reading and storing, so that the tests can see the effect in the engine
  // state. A record that can't be used gives no value, and the state is left as it was.
  if (const std::optional<GazeUnits> point = ReadGazePoint(record)) StoreGazePoint(*point);
}

// The vendor's record as bytes: a timestamp, then validity, x and y at 8, 12 and 16.
struct Record {
  // Zeroed first, so that the four bytes after y, which the constructor doesn't fill, have a fixed
  // value.
  unsigned char bytes[24] = {};
  Record(int32_t validity, float x, float y) {
    const int64_t timestamp = 123456789;
    std::memcpy(bytes, &timestamp, 8);
    std::memcpy(bytes + 8, &validity, 4);
    std::memcpy(bytes + 12, &x, 4);
    std::memcpy(bytes + 16, &y, 4);
  }
};

TEST(DeviceUrlReceiver, TheFirstUrlWinsAndIsCutTo255Characters) {
  char buffer[kDeviceUrlBufferSize] = {};
  // A null URL must leave the buffer empty, so that a later real one can still be taken.
  ReceiveDeviceUrl(nullptr, buffer);
  EXPECT_EQ(buffer[0], '\0');
  ReceiveDeviceUrl("tobii-ttp://first", buffer);
  ReceiveDeviceUrl("tobii-ttp://second", buffer);
  EXPECT_STREQ(buffer, "tobii-ttp://first");

  char fresh[kDeviceUrlBufferSize + 1];
  // Clears the buffer but not the extra byte, which gets its own marker next.
  std::memset(fresh, 0, kDeviceUrlBufferSize);
  fresh[kDeviceUrlBufferSize] = 'X';  // a byte past the buffer must stay untouched
  const std::string longUrl(400, 'u');
  ReceiveDeviceUrl(longUrl.c_str(), fresh);
  // The buffer's last byte is kept for the closing zero, so 255 of the 400 characters fit.
  EXPECT_EQ(std::string(fresh), std::string(255, 'u'));
  EXPECT_EQ(fresh[kDeviceUrlBufferSize], 'X');
}

// Coordinates are multiplied by 10000 after being held to their range: 5.0 is held to 2 and gives
// 20000, while 0.99999 gives 9999.9 and is stored as 9999. Only validity 1 counts, and one
// coordinate that is not finite spoils the whole point.
TEST(GazeCallback, ValidPointsAreStoredAndEverythingElseChangesNothing) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    int32_t validity;
    float x, y;
    bool stored;
    int gazeX, gazeY;
  } cases[] = {
      {1, 0.5f, 0.25f, true, 5000, 2500},
      {0, 0.9f, 0.9f, false, 0, 0},
      {2, 0.9f, 0.9f, false, 0, 0},
      {-1, 0.9f, 0.9f, false, 0, 0},
      {1, kNaN, 0.5f, false, 0, 0},
      {1, 0.5f, kInf, false, 0, 0},
      {1, -kInf, 0.5f, false, 0, 0},
      {1, 1.0f, 0.0f, true, 10000, 0},
      {1, -0.00009f, 0.99999f, true, 0, 9999},  // truncated toward zero
      {1, 5.0f, -3.0f, true, 20000, -10000},     // held to [-1, 2]
      {1, 1e30f, -1e30f, true, 20000, -10000},
  };
  for (const auto& c : cases) {
    EngineState& state = Engine();
    // Values that no case produces, set again for each one, so that an unwanted write shows and
    // nothing is left from the case before.
    state.gazeX = 7;
    state.gazeY = 8;
    state.lastGazeTick = 9;
    const Record record(c.validity, c.x, c.y);
    ReceiveGazePoint(record.bytes);
    const std::string which = std::to_string(c.validity) + " " + std::to_string(c.x) + " " + std::to_string(c.y);
    if (c.stored) {
      EXPECT_EQ(state.gazeX, c.gazeX) << which;
      EXPECT_EQ(state.gazeY, c.gazeY) << which;
      // The tick must move along with a stored point, and stay put when a record is refused.
      EXPECT_GT(state.lastGazeTick, 9u) << which;
    } else {
      EXPECT_EQ(state.gazeX, 7) << which;
      EXPECT_EQ(state.gazeY, 8) << which;
      EXPECT_EQ(state.lastGazeTick, 9u) << which;
    }
  }
}

TEST(GazeCallback, ARecordAtAnyAlignmentIsRead) {
  unsigned char shifted[25];
  const Record record(1, 0.5f, 0.25f);
  // One byte into the array, the record has no guaranteed alignment, so its numbers must be copied
  // out and not read through a typed pointer.
  std::memcpy(shifted + 1, record.bytes, sizeof record.bytes);
  ReceiveGazePoint(shifted + 1);
  EXPECT_EQ(Engine().gazeX, 5000);
  EXPECT_EQ(Engine().gazeY, 2500);
  // A null record is ignored and the point stored before it stays.
  ReceiveGazePoint(nullptr);
  EXPECT_EQ(Engine().gazeX, 5000);
}

}  // namespace
}  // namespace virelo
