#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>

#include "engine/platform/x11/opaque_picture.h"
#include "engine/platform/x11/server_pictures.h"
#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

// What the kept pictures may hold: their pixmaps in the server and their runs here.
constexpr size_t kKeptBytes = 64u << 20;

size_t Bytes(const ServerPicture& picture) {
  return (static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) + picture.drawn.words.size()) *
         sizeof(uint32_t);
}

void FreePixmap(ServerPicture& picture) {
  if (picture.pixmap != XCB_PIXMAP_NONE) xcb_free_pixmap(X().connection.get(), picture.pixmap);
  picture.pixmap = XCB_PIXMAP_NONE;
}

// A new pixmap of that size costs the server fresh memory to fill; the spare one is used first.
void KeepSpare(ServerPictures& pictures, ServerPicture& picture) {
  if (pictures.sparePixmap != XCB_PIXMAP_NONE) xcb_free_pixmap(X().connection.get(), pictures.sparePixmap);
  pictures.sparePixmap = picture.pixmap;
  pictures.spareWidth = picture.width;
  pictures.spareHeight = picture.height;
  pictures.spareDepth = picture.depth;
  picture.pixmap = XCB_PIXMAP_NONE;
}

void TakeSpare(ServerPictures& pictures, ServerPicture& picture, uint8_t depth) {
  if (pictures.sparePixmap == XCB_PIXMAP_NONE) return;
  // One of the window's former depth is of no use to it any more.
  if (pictures.spareDepth != depth) {
    xcb_free_pixmap(X().connection.get(), pictures.sparePixmap);
    pictures.sparePixmap = XCB_PIXMAP_NONE;
    return;
  }
  if (pictures.spareWidth != picture.width || pictures.spareHeight != picture.height) return;
  picture.pixmap = pictures.sparePixmap;
  pictures.sparePixmap = XCB_PIXMAP_NONE;
}

// Fills the picture's pixmap in the form the desktop needs now: the drawn picture where a
// compositing manager blends it, else its opaque cut. fresh: the window's drawn memory holds this
// picture just drawn (shared with the server, so nothing is copied on the way), kept in the
// picture's runs when it has a key.
void FillPixmap(PixelBuffer& buffer, ServerPictures& pictures, ServerPicture& picture, xcb_window_t window,
                bool fresh) {
  xcb_connection_t* c = X().connection.get();
  const bool compositing = Blended(buffer);
  // The window copies only from a pixmap of its own depth.
  if (picture.depth != buffer.depth) FreePixmap(picture);
  if (picture.pixmap == XCB_PIXMAP_NONE) TakeSpare(pictures, picture, buffer.depth);
  if (picture.pixmap == XCB_PIXMAP_NONE) {
    picture.pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, buffer.depth, picture.pixmap, window, static_cast<uint16_t>(picture.width),
                      static_cast<uint16_t>(picture.height));
  }
  picture.depth = buffer.depth;
  picture.forCompositing = compositing;
  if (fresh) {
    PictureRuns* const runs = picture.key.empty() ? nullptr : &picture.drawn;
    if (compositing) {
      if (runs != nullptr) {
        MakePictureRuns(buffer.drawn.pixels, static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height),
                        *runs);
      }
      PushPicture(buffer, buffer.drawn, picture.width, picture.height, picture.pixmap);
      return;
    }
    WaitUntilServerRead(buffer);
    if (buffer.opaque.pixels == nullptr) AllocatePicture(buffer.opaque, picture.width, picture.height);
    if (runs != nullptr) {
      MakeOpaquePictureKeepingRuns(buffer.drawn.pixels, buffer.opaque.pixels, picture.width, picture.height,
                                   picture.shape, *runs);
    } else {
      MakeOpaquePicture(buffer.drawn.pixels, buffer.opaque.pixels, picture.width, picture.height, picture.shape);
    }
    PushPicture(buffer, buffer.opaque, picture.width, picture.height, picture.pixmap);
    return;
  }
  // After a compositing manager came or went, or the window was made again in another depth: rare,
  // so it goes the plain way.
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  std::vector<uint32_t> expanded;
  const uint32_t* drawn = buffer.drawn.pixels;
  if (picture.drawn.pixels != 0) {
    expanded.resize(count);
    ExpandPictureRuns(picture.drawn, expanded.data());
    drawn = expanded.data();
  }
  PictureMemory memory;
  if (compositing) {
    memory.pixels = const_cast<uint32_t*>(drawn);
  } else {
    memory.own.assign(count, 0);
    memory.pixels = memory.own.data();
    MakeOpaquePicture(drawn, memory.pixels, picture.width, picture.height, picture.shape);
  }
  PushPicture(buffer, memory, picture.width, picture.height, picture.pixmap);
}

// Whether the picture's pixmap can be copied onto the window as the desktop shows it now.
bool Fits(const PixelBuffer& buffer, const ServerPicture& picture) {
  return picture.depth == buffer.depth && picture.forCompositing == Blended(buffer);
}

bool SameRectangles(const std::vector<xcb_rectangle_t>& a, const std::vector<xcb_rectangle_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const xcb_rectangle_t& r, const xcb_rectangle_t& s) {
    return r.x == s.x && r.y == s.y && r.width == s.width && r.height == s.height;
  });
}

// The window takes the picture's shape, given again only when it is another picture's.
void Shape(const PixelBuffer& buffer, ServerPictures& pictures, const ServerPicture& picture, xcb_window_t window,
           bool mapped) {
  if (Blended(buffer)) {
    if (pictures.shapeSerial != 0) {
      xcb_shape_mask(X().connection.get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_PIXMAP_NONE);
      pictures.shapeSerial = 0;
    }
  } else if (pictures.shapeSerial != picture.serial) {
    // A new shape makes the server repaint what the old one uncovers; the same one is not given.
    if (pictures.shapeSerial == 0 || !SameRectangles(pictures.shape, picture.shape)) {
      SetBoundingShape(picture.shape, window, mapped);
      pictures.shape = picture.shape;
    }
    pictures.shapeSerial = picture.serial;
  }
}

// One rectangle copied through the window's clip costs the server one pass over the clip, where a
// background painted into a shape of many rectangles costs a pass over it for each of them.
void Copy(PixelBuffer& buffer, const ServerPicture& picture, xcb_window_t window) {
  buffer.lastPushSequence = xcb_copy_area(X().connection.get(), picture.pixmap, window, buffer.gc, 0, 0, 0, 0,
                                          static_cast<uint16_t>(picture.width), static_cast<uint16_t>(picture.height))
                                .sequence;
}

void Show(PixelBuffer& buffer, ServerPictures& pictures, ServerPicture& picture, xcb_window_t window, bool mapped) {
  Shape(buffer, pictures, picture, window, mapped);
  pictures.shownSerial = picture.serial;
  if (mapped) Copy(buffer, picture, window);
  xcb_flush(X().connection.get());
}

// Drops the pictures kept under no key but the shown one, and the least recently shown kept ones
// while they hold more than the limit.
void Trim(ServerPictures& pictures) {
  auto& list = pictures.pictures;
  const auto dropped = [&](ServerPicture& picture) {
    if (picture.serial == pictures.shownSerial || !picture.key.empty()) return false;
    KeepSpare(pictures, picture);
    return true;
  };
  list.erase(std::remove_if(list.begin(), list.end(), dropped), list.end());
  size_t bytes = 0;
  for (const ServerPicture& picture : list) bytes += Bytes(picture);
  for (auto it = list.begin(); bytes > kKeptBytes && it != list.end();) {
    if (it->serial == pictures.shownSerial) {
      ++it;
      continue;
    }
    bytes -= Bytes(*it);
    KeepSpare(pictures, *it);
    it = list.erase(it);
  }
}

}  // namespace

void PresentServerPicture(PixelBuffer& buffer, ServerPictures& pictures, xcb_window_t window, bool mapped,
                          std::string_view key, bool show) {
  auto& list = pictures.pictures;
  if (!key.empty()) {
    const auto same = std::find_if(list.begin(), list.end(), [&](const ServerPicture& picture) {
      return picture.key == key && picture.width == buffer.width && picture.height == buffer.height;
    });
    // A shown one stays until the new one has taken its place.
    if (same != list.end()) same->key.clear();
  }
  ServerPicture& picture = list.emplace_back();
  picture.key = key;
  picture.width = buffer.width;
  picture.height = buffer.height;
  picture.serial = pictures.nextSerial++;
  pictures.drawnSerial = picture.serial;
  FillPixmap(buffer, pictures, picture, window, true);
  if (show) Show(buffer, pictures, picture, window, mapped);
  Trim(pictures);
}

bool KeepsServerPicture(const ServerPictures& pictures, std::string_view key, int width, int height) {
  return !key.empty() && std::any_of(pictures.pictures.begin(), pictures.pictures.end(), [&](const ServerPicture& p) {
           return p.key == key && p.width == width && p.height == height;
         });
}

bool PresentKeptServerPicture(PixelBuffer& buffer, ServerPictures& pictures, xcb_window_t window, bool mapped,
                              std::string_view key, int width, int height) {
  auto& list = pictures.pictures;
  const auto kept = std::find_if(list.begin(), list.end(), [&](const ServerPicture& picture) {
    return !key.empty() && picture.key == key && picture.width == width && picture.height == height;
  });
  if (kept == list.end()) return false;
  // The most recently shown goes last.
  std::rotate(kept, kept + 1, list.end());
  ServerPicture& picture = list.back();
  if (!Fits(buffer, picture)) FillPixmap(buffer, pictures, picture, window, false);
  Show(buffer, pictures, picture, window, mapped);
  Trim(pictures);
  return true;
}

void CopyShownServerPicture(PixelBuffer& buffer, ServerPictures& pictures, xcb_window_t window) {
  for (ServerPicture& picture : pictures.pictures) {
    if (picture.serial != pictures.shownSerial || picture.pixmap == XCB_PIXMAP_NONE) continue;
    if (!Fits(buffer, picture)) {
      // A picture whose pixels are gone shows as it is until the next one.
      if (picture.drawn.pixels == 0 && pictures.drawnSerial != picture.serial) break;
      FillPixmap(buffer, pictures, picture, window, false);
    }
    Show(buffer, pictures, picture, window, true);
    return;
  }
}

void ReleaseServerPictures(ServerPictures& pictures) {
  for (ServerPicture& picture : pictures.pictures) FreePixmap(picture);
  if (pictures.sparePixmap != XCB_PIXMAP_NONE) xcb_free_pixmap(X().connection.get(), pictures.sparePixmap);
  pictures.sparePixmap = XCB_PIXMAP_NONE;
  pictures.drawnSerial = 0;
  pictures.pictures.clear();
  pictures.shownSerial = 0;
  pictures.shapeSerial = 0;
}

}  // namespace virelo
