// Page mode against a real browser: Debian's Chromium showing a local page.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine_state.h"
#include "engine/pointing/element_labels.h"
#include "tests/pointing/elements_fixture.h"
#include "tests/support/chromium_browser.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

constexpr char kTitle[] = "Strona testowa - Chromium";

// Positions are inside the page; the wide button is too wide for a window's labels.
constexpr char kPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Strona testowa</title>
<style>body { margin: 0 } .at { position: absolute; display: block; margin: 0; padding: 0; border: 0 }</style></head>
<body>
<a class="at" href="#a" style="left: 20px; top: 20px; width: 120px; height: 30px">Odnośnik</a>
<button class="at" style="left: 20px; top: 80px; width: 901px; height: 40px">Szeroki</button>
<button class="at" style="left: 20px; top: 150px; width: 100px; height: 30px">OK</button>
</body></html>
)";

class PageElementsTest : public test::ElementsTest {
 protected:
  PageElementsTest() {
    test::WriteFile(pages_.path() + "/page.html", kPage);
    browser_ = std::make_unique<test::ChromiumBrowser>("file://" + pages_.path() + "/page.html", true);
    EXPECT_TRUE(FocusWindowTitled(kTitle, 30000)) << "Chromium did not show the page";
  }

  test::TempFolder pages_;
  std::unique_ptr<test::ChromiumBrowser> browser_;
};

bool HasSize(const ScreenRect& rect, int width, int height) {
  return rect.right - rect.left == width && rect.bottom - rect.top == height;
}

TEST_F(PageElementsTest, OnlyThePageIsLabelledAndItsWideElementToo) {
  // The page's controls reach the accessibility bus a while after the window shows.
  const ScanResult page = ScanUntil(true, [](const ScanResult& r) { return r.elements.size() >= 3; }, 30000);
  ASSERT_EQ(page.elements.size(), 3u);
  const ScreenRect& area = page.area;
  EXPECT_GT(area.top, 0) << "the browser's toolbar lies above the page";
  EXPECT_EQ(page.elements[0].left - area.left, 20);
  EXPECT_EQ(page.elements[0].top - area.top, 20);
  EXPECT_TRUE(HasSize(page.elements[0], 120, 30));
  EXPECT_TRUE(HasSize(page.elements[1], 901, 40));
  EXPECT_TRUE(HasSize(page.elements[2], 100, 30));

  // The whole window: the toolbar's controls come first, the wide button is left out.
  const ScanResult window = ScanOnce(false);
  ASSERT_FALSE(window.elements.empty());
  EXPECT_LT(window.elements[0].top, area.top);
  for (const ScreenRect& element : window.elements) EXPECT_FALSE(HasSize(element, 901, 40));

  // Through the engine, the labels cover the page only.
  StartElementScan(true);
  ASSERT_TRUE(test::PumpUntil([] { return Engine().labelsVisible; }, 10000));
  EXPECT_EQ(Engine().labelsArea.top, area.top);
  EXPECT_EQ(Engine().elements.size(), 3u);
}

}  // namespace
}  // namespace virelo
