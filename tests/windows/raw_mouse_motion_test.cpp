// Which raw mouse packets steer the wheel's virtual cursor. Under Wine every packet, injected
// ones too, carries Wine's one mouse device, and the X server has no absolute pointer, so the
// rule is tried here on packets as Windows delivers them.
#include <gtest/gtest.h>

#include "engine/platform/win32/win32_context.h"

namespace virelo {
namespace {

RAWINPUT Packet(DWORD type, HANDLE device, USHORT flags, LONG dx, LONG dy) {
  RAWINPUT input{};
  input.header.dwType = type;
  input.header.hDevice = device;
  input.data.mouse.usFlags = flags;
  input.data.mouse.lLastX = dx;
  input.data.mouse.lLastY = dy;
  return input;
}

TEST(PhysicalMouseMotion, OnlyRelativeMotionOfADeviceCounts) {
  const HANDLE mouse = reinterpret_cast<HANDLE>(0x1234);
  int dx = 0, dy = 0;
  ASSERT_TRUE(PhysicalMouseMotion(Packet(RIM_TYPEMOUSE, mouse, MOUSE_MOVE_RELATIVE, -7, 12), dx, dy));
  EXPECT_EQ(dx, -7);
  EXPECT_EQ(dy, 12);
  const struct {
    const char* what;
    RAWINPUT packet;
  } ignored[] = {
      {"a tablet or touch screen", Packet(RIM_TYPEMOUSE, mouse, MOUSE_MOVE_ABSOLUTE, 30000, 20000)},
      {"a remote desktop's pointer", Packet(RIM_TYPEMOUSE, mouse, MOUSE_MOVE_ABSOLUTE | MOUSE_VIRTUAL_DESKTOP, 5, 5)},
      {"injected by a program", Packet(RIM_TYPEMOUSE, nullptr, MOUSE_MOVE_RELATIVE, 5, 5)},
      {"a button alone", Packet(RIM_TYPEMOUSE, mouse, MOUSE_MOVE_RELATIVE, 0, 0)},
      {"a keyboard", Packet(RIM_TYPEKEYBOARD, mouse, 0, 0, 0)},
  };
  for (const auto& packet : ignored) EXPECT_FALSE(PhysicalMouseMotion(packet.packet, dx, dy)) << packet.what;
}

}  // namespace
}  // namespace virelo
