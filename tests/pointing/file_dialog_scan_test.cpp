// The file lists of Qt's own file dialog and GTK's file chooser, each shown by a real program on
// a folder of more files than fit: the files that show get labels.
#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/pointing/elements_fixture.h"
#include "tests/support/accessible_objects.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"

namespace virelo {
namespace {

constexpr int kFiles = 60;

class FileDialogScanTest : public test::ElementsTest {};

bool Within(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// Each file whose row shows whole in the list has one label, where a click picks it; the files
// scrolled out of the list have none.
TEST_P(FileDialogScanTest, TheFilesThatShowInTheListAreLabelledOnceEach) {
  test::TempFolder folder;
  for (int k = 1; k <= kFiles; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/plik-%02d.txt", k);
    test::WriteFile(folder.path() + name, "x");
  }
  const auto dialog = StartWindow("Pliki", {"files", folder.path()});
  // The list (both toolkits name it so) and the files that show whole in it, once the folder is read.
  std::vector<ScreenRect> files;
  ScreenRect list{};
  ASSERT_TRUE(test::WaitFor([&] {
    for (const test::AccessibleObject& view :
         test::ShowingObjects(dialog->pid(), {ATSPI_ROLE_TREE, ATSPI_ROLE_TABLE, ATSPI_ROLE_TREE_TABLE})) {
      if (view.name == "Files") list = view.extents;
    }
    files.clear();
    for (const test::AccessibleObject& cell : test::ShowingObjects(dialog->pid(), {ATSPI_ROLE_TABLE_CELL})) {
      if (cell.name.starts_with("plik-") && Within(cell.extents, list)) files.push_back(cell.extents);
    }
    return files.size() >= 10;
  }, 10000));
  EXPECT_LT(files.size(), static_cast<size_t>(kFiles));

  // The focusable list itself is a control of its own.
  const auto labelsAt = [&list](const ScanResult& result, const ScreenRect& file) {
    const int x = (file.left + file.right) / 2, y = (file.top + file.bottom) / 2;
    int count = 0;
    for (const ScreenRect& e : result.elements) {
      count += !Within(list, e) && x >= e.left && x < e.right && y >= e.top && y < e.bottom;
    }
    return count;
  };
  const ScanResult result = ScanUntil(false, [&](const ScanResult& r) {
    return std::all_of(files.begin(), files.end(), [&](const ScreenRect& file) { return labelsAt(r, file) > 0; });
  });
  for (size_t k = 0; k < files.size(); ++k) EXPECT_EQ(labelsAt(result, files[k]), 1) << "file " << k + 1;
}

INSTANTIATE_TEST_SUITE_P(Toolkits, FileDialogScanTest, ::testing::Values(test::Toolkit::Qt, test::Toolkit::Gtk),
                         test::ToolkitName);

}  // namespace
}  // namespace virelo
