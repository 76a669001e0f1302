#include "engine/wheel/segment_icon.h"

#include "engine/core/engine_state.h"
#include "engine/platform/file_system.h"
#include "engine/platform/image_file.h"

namespace virelo {

namespace {

// Drive-letter and rooted paths, as wheels files written on Windows spell them, are taken as given.
bool IsAbsoluteIconPath(const std::u16string& icon) {
  return icon.size() > 1 && (icon[1] == u':' || icon[0] == u'\\' || icon[0] == u'/');
}

}  // namespace

const Image* GetSegmentIcon(const std::u16string& icon) {
  if (icon.empty()) return nullptr;
  EngineState& engine = Engine();
  for (const IconCacheEntry& entry : engine.iconCache) {
    if (entry.icon == icon) return entry.image.get();
  }
  std::u16string path = icon;
  if (!IsAbsoluteIconPath(icon)) {
    path = JoinPath(EngineConfigFolder(), icon);
  }
  auto image = std::make_unique<Image>();
  if (!LoadImageFile(path, *image)) image.reset();
  engine.iconCache.push_back({icon, std::move(image)});
  return engine.iconCache.back().image.get();
}

}  // namespace virelo
