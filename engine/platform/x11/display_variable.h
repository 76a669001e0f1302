#pragma once

#include <cstdio>
#include <cstdlib>

namespace virelo {

// The panel and virelo-engine need an X server. Started outside an X session they say so in
// one line, before anything deeper down fails less clearly; false then.
inline bool RequireDisplayVariable() {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && display[0] != '\0') return true;
  std::fputs("Virelo needs an X11 display; DISPLAY is not set.\n", stderr);
  return false;
}

}  // namespace virelo
