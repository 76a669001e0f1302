#pragma once

#include <cstdint>

#include "engine/platform/canvas.h"

namespace virelo {

// Colours from files are 0x00BBGGRR; every overlay element adds its own alpha.
inline Argb FromBgr(uint32_t bgr, uint32_t alpha) {
  return alpha << 24 | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}
inline Argb White(uint32_t alpha) { return alpha << 24 | 0xFFFFFF; }
inline Argb Black(uint32_t alpha) { return alpha << 24; }

}  // namespace virelo
