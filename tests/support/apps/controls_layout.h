#pragma once

// The controls both test windows show, so that a test knows every rectangle in advance. Positions
// are inside the window, whose own area starts at kWindowX, kWindowY on the screen.
namespace virelo::test::apps {

inline constexpr int kWindowX = 50;
inline constexpr int kWindowY = 60;
inline constexpr int kWindowWidth = 1400;
inline constexpr int kWindowHeight = 900;

struct ControlPlace {
  const char* name;
  int x, y, width, height;
};

// "known" layout, in creation order. "with-text" holds an edit box of its own size and "outer"
// holds "inner"; "disabled" cannot be used and "hidden" is never shown.
inline constexpr ControlPlace kNarrow{"narrow", 10, 10, 7, 30};
inline constexpr ControlPlace kWide{"wide", 10, 50, 901, 40};
inline constexpr ControlPlace kWithText{"with-text", 10, 100, 200, 30};
inline constexpr ControlPlace kOuter{"outer", 10, 150, 100, 100};
inline constexpr ControlPlace kInner{"inner", 30, 30, 40, 40};  // inside "outer"
inline constexpr ControlPlace kDisabled{"disabled", 300, 100, 80, 30};
inline constexpr ControlPlace kHidden{"hidden", 300, 150, 80, 30};
inline constexpr ControlPlace kPlain{"plain", 300, 200, 80, 30};

// "dock" layout: a panel along the bottom of the 1920 x 1080 screen with two buttons.
inline constexpr int kDockY = 1040;
inline constexpr ControlPlace kDockButtons[] = {{"dock1", 10, 5, 60, 30}, {"dock2", 80, 5, 60, 30}};

// "grid N" layout: N buttons "b1" ... "bN" of this size, row by row.
inline constexpr int kGridColumns = 32;
inline constexpr int kGridButtonWidth = 40;
inline constexpr int kGridButtonHeight = 24;
inline constexpr int kGridGap = 2;

inline ControlPlace GridPlace(int index) {  // index from 0
  return {"", 5 + (index % kGridColumns) * (kGridButtonWidth + kGridGap),
          5 + (index / kGridColumns) * (kGridButtonHeight + kGridGap), kGridButtonWidth, kGridButtonHeight};
}

// "list N", "tree N", "table N" and "views N" layouts: item views of N rows (the table and the
// tree with kViewColumns columns), one view alone at kViews[0] or all three side by side.
inline constexpr int kViewColumns = 3;
inline constexpr ControlPlace kViews[] = {{"list", 10, 10, 420, 600}, {"tree", 460, 10, 420, 600},
                                          {"table", 910, 10, 420, 600}};

// "scrolled N" layout: the grid of N buttons inside a scrolled area of this place, scrolled so
// that button kScrolledFirstRow * kGridColumns is at its top.
inline constexpr ControlPlace kScrolledArea{"scrolled", 10, 10, 1380, 800};
inline constexpr int kScrolledFirstRow = 150;

// "menu" layout: a text area under a menu bar; SIGUSR1 opens a menu of kMenuItems with its
// top-left corner at kMenuX, kMenuY, over the middle of the area, and "menu" is printed once it shows.
inline constexpr ControlPlace kTextArea{"text", 10, 40, 600, 400};
inline constexpr int kMenuX = 290, kMenuY = 230;
inline constexpr const char* kMenuItems[] = {"Pierwsza", "Druga", "Trzecia", "Czwarta", "Piąta", "Szósta"};

// "cover" layout: buttons, over whose first two SIGUSR1 shows a cover drawn inside the window (a GTK 3
// popover, a raised Qt frame; in Qt at kCover, in GTK as the popover places itself below the top
// middle of kCover) holding a button of its own, over the first one's middle; "cover" is printed
// once it shows.
inline constexpr ControlPlace kUnderCover[] = {
    {"under1", 10, 100, 200, 40}, {"under2", 220, 100, 120, 40}, {"beside", 500, 100, 120, 40}};
inline constexpr ControlPlace kCover{"cover", 60, 95, 320, 140};
inline constexpr ControlPlace kCoverButton{"on-cover", 20, 15, 100, 30};  // inside the cover

}  // namespace virelo::test::apps
