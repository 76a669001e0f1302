#pragma once

#include <memory>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace virelo::test {

// Debian's Chromium showing a page, with a home and profile of its own so that it writes nothing
// into the person's, at the top-left corner of the display DISPLAY names. forceAccessibility adds
// its command-line switch that builds its accessibility trees from the start; without it, the
// browser decides from the desktop as it starts.
class ChromiumBrowser {
 public:
  ChromiumBrowser(const std::string& url, bool forceAccessibility);

 private:
  TempFolder profile_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace virelo::test
