#include "engine/platform/cairo/cairo_scaled_images.h"

#include <cmath>
#include <vector>

#include "engine/platform/cairo/kept_surfaces.h"

namespace virelo {

namespace {

// Scaling with a good filter costs far more than composing the finished picture, and a wheel
// draws the same icons in the same places whenever its names or colours change.
struct Placement {
  const uint32_t* pixels;
  float x, y, width, height, alpha;
  auto operator<=>(const Placement&) const = default;
};

struct Kept {
  ScaledImage scaled;
  // What was scaled: an image at the same address may have other pixels by now.
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// Far more than the icons of several wheels; a full store starts over.
constexpr size_t kMaxKeptBytes = 16u << 20;

cairo_surface_t* SurfaceOf(const Kept& kept) { return kept.scaled.surface; }

using Store = KeptSurfaces<Placement, Kept, SurfaceOf>;

size_t Bytes(const Kept& kept) {
  return kept.pixels.size() * sizeof(uint32_t) +
         static_cast<size_t>(cairo_image_surface_get_stride(kept.scaled.surface)) *
             static_cast<size_t>(cairo_image_surface_get_height(kept.scaled.surface));
}

Store& KeptImages() {
  static Store store(kMaxKeptBytes);
  return store;
}

ScaledImage Scale(const Image& image, const RectF& box, float alpha) {
  const int left = static_cast<int>(std::floor(box.x));
  const int top = static_cast<int>(std::floor(box.y));
  const int right = static_cast<int>(std::ceil(box.x + box.width));
  const int bottom = static_cast<int>(std::ceil(box.y + box.height));
  ScaledImage scaled{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top), left, top};
  cairo_surface_set_device_offset(scaled.surface, -left, -top);
  cairo_t* cr = cairo_create(scaled.surface);
  PaintImageInBox(cr, image, box, alpha);
  cairo_destroy(cr);
  cairo_surface_flush(scaled.surface);
  cairo_surface_set_device_offset(scaled.surface, 0, 0);
  return scaled;
}

}  // namespace

void PaintImageInBox(cairo_t* cr, const Image& image, const RectF& box, float alpha) {
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels.data())), CAIRO_FORMAT_ARGB32, image.width,
      image.height, image.width * 4);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  cairo_translate(cr, box.x, box.y);
  cairo_scale(cr, box.width / image.width, box.height / image.height);
  cairo_set_source_surface(cr, source, 0, 0);
  // Edge pixels reach the box's edge instead of fading out beyond the image.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

const ScaledImage& ScaledImageIn(const Image& image, const RectF& box, float alpha) {
  Store& store = KeptImages();
  const Placement placement{image.pixels.data(), box.x, box.y, box.width, box.height, alpha};
  if (const Kept* kept = store.Find(placement);
      kept != nullptr && kept->width == image.width && kept->height == image.height && kept->pixels == image.pixels) {
    return kept->scaled;
  }
  Kept kept{Scale(image, box, alpha), image.width, image.height, image.pixels};
  const size_t bytes = Bytes(kept);
  return store.Keep(placement, std::move(kept), bytes).scaled;
}

}  // namespace virelo
