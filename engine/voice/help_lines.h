#pragma once

#include <string>
#include <vector>

namespace virelo {

struct HelpLine {
  std::u16string text;
  bool heading = false;
};

// What can be said right now, as the help overlay lists it: the built-ins (the numbers as their
// ranges), the global commands, and the wheels' phrases while they act (all wheels' with
// voiceGlobal, else the shown wheel's). A phrase that an earlier entry shadows is left out.
std::vector<HelpLine> HelpLines();

// How the lines fill a picture: as many columns as they need, as large a font as lets them fit;
// what does not fit even at the smallest font is cut, its last line saying how many were left out.
struct HelpLayout {
  float fontPixels = 0;
  int lineHeight = 0;
  int margin = 0;
  int titleHeight = 0;
  int rows = 0;
  int columns = 0;
  int columnWidth = 0;
  // Lines drawn from the list, not counting the line for those left out.
  int shownLines = 0;
};

HelpLayout LayOutHelp(int lines, int width, int height);

}  // namespace virelo
