/*
 * Draws a group once into a pixel buffer, crops it to its non-zero pixels and wraps the rest in a
 * GDI+ bitmap that later requests with the same key and size get back. A lookup in one
 * process-wide store comes first; a miss draws, empties the store if the new picture would not
 * fit, and then keeps it. Callers receive a plain pointer to a bitmap the store owns, so it must
 * not be disposed by them nor used after a later miss, which may clear the store.
 */
#include "engine/platform/win32/gdiplus_groups.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace virelo {

namespace {

using namespace Gdiplus::DllExports;

// The bitmap reads straight from pixels, so the vector must keep its buffer until the bitmap is
// disposed.
struct KeptPicture {
  std::vector<uint32_t> pixels;
  GdiplusGroupPicture picture;
};

// Several wheels' worth of pictures; a full store starts over.
constexpr size_t kMaxKeptBytes = 32u << 20;

struct Store {
  std::map<std::string, std::unique_ptr<KeptPicture>, std::less<>> pictures;
  size_t bytes = 0;
  void Clear() {
    for (auto& [key, kept] : pictures) {
      if (kept->picture.bitmap != nullptr) GdipDisposeImage(kept->picture.bitmap);
    }
    pictures.clear();
    bytes = 0;
  }
};

Store& Kept() {
  static Store store;
  return store;
}

std::unique_ptr<KeptPicture> Draw(int width, int height, const std::function<void(Canvas&)>& draw) {
  std::vector<uint32_t> full(static_cast<size_t>(width) * static_cast<size_t>(height));
  {
    std::unique_ptr<Canvas> canvas = CreatePixelCanvas(full.data(), width, height, width * 4);
    draw(*canvas);
  }
  // Right and bottom are exclusive: ink in columns 10 to 19 gives left 10, right 20 and w 10. With
  // no ink, right stays 0.
  int left = width, top = height, right = 0, bottom = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = full.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (row[x] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  auto kept = std::make_unique<KeptPicture>();
  // An empty group is kept too, with a null bitmap, so it is not drawn again.
  if (right <= left || bottom <= top) return kept;
  const int w = right - left, h = bottom - top;
  kept->pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    std::copy_n(full.data() + static_cast<size_t>(top + y) * width + left, w, kept->pixels.data() + static_cast<size_t>(y) * w);
  }
  GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(kept->pixels.data()),
                            &kept->picture.bitmap);
  kept->picture.x = left;
  kept->picture.y = top;
  return kept;
}

}  // namespace

GdiplusGroupPicture PictureOfGdiplusGroup(std::string_view key, int width, int height,
                                          const std::function<void(Canvas&)>& draw) {
  Store& store = Kept();
  // The size belongs to the key: "a" at 64 by 32 becomes "64x32/a".
  const std::string fullKey = std::to_string(width) + "x" + std::to_string(height) + "/" + std::string(key);
  if (const auto found = store.pictures.find(fullKey); found != store.pictures.end()) return found->second->picture;
  std::unique_ptr<KeptPicture> kept = Draw(width, height, draw);
  const size_t bytes = kept->pixels.size() * 4 + fullKey.size();
  if (store.bytes + bytes > kMaxKeptBytes) store.Clear();
  store.bytes += bytes;
  const GdiplusGroupPicture picture = kept->picture;
  store.pictures.emplace(fullKey, std::move(kept));
  return picture;
}

}  // namespace virelo
