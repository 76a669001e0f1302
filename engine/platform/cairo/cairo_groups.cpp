#include "engine/platform/cairo/cairo_groups.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/cairo/cairo_canvas.h"
#include "engine/platform/cairo/kept_surfaces.h"

namespace virelo {

namespace {

// A group that clears or copies needs a canvas of its own. Drawing it costs many times more than
// composing its finished picture, so pictures are kept, and composing a kept picture gives the
// very pixels a new one would.
struct KeptPicture {
  GroupPicture picture;
  size_t bytes = 0;
};

// Several wheels' worth of pictures; a full store starts over.
constexpr size_t kMaxKeptBytes = 32u << 20;
constexpr size_t kEntryBytes = 4096;

cairo_surface_t* SurfaceOf(const KeptPicture& kept) { return kept.picture.surface; }

using Store = KeptSurfaces<std::string, KeptPicture, SurfaceOf>;

Store& Kept() {
  static Store store(kMaxKeptBytes);
  return store;
}

// The group is measured first (its drawing calls say where they would draw, drawing nothing),
// then drawn once straight into a picture of that part of the canvas, moved by whole pixels: the
// very pixels drawing it onto the canvas itself would give.
KeptPicture Draw(int width, int height, const std::function<void(Canvas&)>& draw) {
  InkBounds ink;
  {
    static cairo_surface_t* const nowhere = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    CairoCanvas measure(nowhere, width, height);
    measure.TrackInk(&ink, true);
    draw(measure);
  }
  const int left = std::max(0, static_cast<int>(std::floor(ink.left)));
  const int top = std::max(0, static_cast<int>(std::floor(ink.top)));
  const int right = std::min(width, static_cast<int>(std::ceil(ink.right)));
  const int bottom = std::min(height, static_cast<int>(std::ceil(ink.bottom)));
  KeptPicture kept;
  if (right <= left || bottom <= top) return kept;
  if (ink.overOnly) {
    kept.picture.inPlace = true;
    return kept;
  }
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
  cairo_surface_set_device_offset(image, -left, -top);
  {
    CairoCanvas canvas(image, width, height);
    canvas.KeepShapes();
    draw(canvas);
  }
  cairo_surface_set_device_offset(image, 0, 0);
  kept.picture = {image, left, top};
  kept.bytes = static_cast<size_t>(cairo_image_surface_get_stride(image)) * static_cast<size_t>(bottom - top);
  return kept;
}

}  // namespace

const GroupPicture& PictureOfGroup(std::string_view key, int width, int height,
                                   const std::function<void(Canvas&)>& draw) {
  std::string storeKey(key);
  storeKey += '\0';
  storeKey += std::to_string(width) + "x" + std::to_string(height);
  Store& store = Kept();
  if (const KeptPicture* found = store.Find(storeKey)) return found->picture;
  const KeptPicture kept = Draw(width, height, draw);
  // Each entry counts at least its own memory, so the entries of groups drawn in place are bounded too.
  const size_t bytes = kept.bytes + storeKey.size() + kEntryBytes;
  return store.Keep(std::move(storeKey), kept, bytes).picture;
}

}  // namespace virelo
