#include "engine/core/warning.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "engine/config/text.h"

namespace {

std::atomic<OverlayWarningHandler> warningHandler{nullptr};

}  // namespace

extern "C" void OverlaySetWarningHandler(OverlayWarningHandler handler) { warningHandler.store(handler); }

namespace virelo {

void ShowWarning(std::u16string_view caption, std::u16string_view text) {
  if (const OverlayWarningHandler handler = warningHandler.load()) {
    const std::u16string captionText(caption), bodyText(text);
    handler(captionText.c_str(), bodyText.c_str());
    return;
  }
  std::fprintf(stderr, "%s: %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
}

}  // namespace virelo
