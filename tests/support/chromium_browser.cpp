/*
 * Builds the Chromium command line and runs it as a child process for as long as the
 * ChromiumBrowser object lives. The env program sets the home and XDG folders inside profile_
 * before the browser starts. Because profile_ is declared before process_, destruction ends the
 * browser first and the folder object goes after it.
 */
#include "tests/support/chromium_browser.h"

#include <unistd.h>

#include <vector>

namespace virelo::test {

ChromiumBrowser::ChromiumBrowser(const std::string& url, bool forceAccessibility) {
  std::vector<std::string> argv{"env",
                                "HOME=" + profile_.path(),
                                "XDG_CONFIG_HOME=" + profile_.path() + "/config",
                                "XDG_CACHE_HOME=" + profile_.path() + "/cache",
                                "chromium",
                                "--user-data-dir=" + profile_.path(),
                                "--no-first-run",
                                "--no-default-browser-check",
                                "--disable-extensions",
                                "--disable-gpu",
                                "--password-store=basic",
                                "--window-position=0,0",
                                "--window-size=1200,900"};
  if (forceAccessibility) argv.push_back("--force-renderer-accessibility");
  // The browser's sandbox refuses to run as root.
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  argv.push_back(url);
  // The true asks for a quiet child, so error output is discarded.
  process_ = std::make_unique<ChildProcess>(argv, true);
}

}  // namespace virelo::test
