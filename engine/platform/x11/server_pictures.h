#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/x11/picture_runs.h"

namespace virelo {

struct PixelBuffer;
struct PictureMemory;

// A window picture the display server holds in a pixmap: showing it again, after a map, a move or
// an exposure, is a copy inside the server, with nothing drawn or sent. The window itself has no
// background, so the server paints nothing of its own before the copy.
struct ServerPicture {
  std::string key;  // empty: dropped once another picture is shown
  int width = 0;
  int height = 0;
  // Premultiplied, for making the pixmap again in the other form; a picture kept under no key
  // has it only in the window's drawn memory, while that still holds it.
  PictureRuns drawn;
  xcb_pixmap_t pixmap = XCB_PIXMAP_NONE;
  uint8_t depth = 0;  // of the pixmap: the window's when it was filled
  bool forCompositing = false;  // the pixmap holds drawn as it is, not the opaque cut of it
  std::vector<xcb_rectangle_t> shape;  // of the opaque cut
  uint64_t serial = 0;
};

// The server pictures of a window: the one it shows, and those kept by key for a later show,
// least recently shown first.
struct ServerPictures {
  bool used = false;  // the window shows its pictures this way
  std::vector<ServerPicture> pictures;
  uint64_t shownSerial = 0;  // the picture the window shows
  uint64_t shapeSerial = 0;  // the picture whose shape the window has; 0 for none
  std::vector<xcb_rectangle_t> shape;  // that shape
  uint64_t drawnSerial = 0;  // the picture the window's drawn memory holds; 0 for none
  uint64_t nextSerial = 1;
  // The pixmap of a picture no longer shown, for the next picture of its size.
  xcb_pixmap_t sparePixmap = XCB_PIXMAP_NONE;
  int spareWidth = 0;
  int spareHeight = 0;
  uint8_t spareDepth = 0;
};

// The window's drawn picture becomes a server picture, kept under key when key is not empty; with
// show the window shows it (at once when mapped, else when it is mapped).
void PresentServerPicture(PixelBuffer& buffer, ServerPictures& pictures, xcb_window_t window, bool mapped,
                          std::string_view key, bool show);
bool KeepsServerPicture(const ServerPictures& pictures, std::string_view key, int width, int height);
// The window shows the picture kept under key when it has that size; false when none is kept.
bool PresentKeptServerPicture(PixelBuffer& buffer, ServerPictures& pictures, xcb_window_t window, bool mapped,
                              std::string_view key, int width, int height);
// Copies the shown picture onto the mapped window again: after a map, a move or an exposure. A
// compositing manager that came or went, or a window made again in another depth, gets the picture
// in the form it needs first (the kept ones follow when they are shown).
void CopyShownServerPicture(PixelBuffer& buffer, ServerPictures& pictures, xcb_window_t window);
void ReleaseServerPictures(ServerPictures& pictures);

// The window pictures' transfer to the server (window_pixels_x11.cpp).
void AllocatePicture(PictureMemory& memory, int width, int height);
void WaitUntilServerRead(PixelBuffer& buffer);
// Puts a width x height picture onto a window or pixmap, in one request where the server allows.
void PushPicture(PixelBuffer& buffer, const PictureMemory& memory, int width, int height, xcb_drawable_t target);
// viaShared: the window shows a shape of many rectangles, and goes through what the old and the
// new shape share first (see window_pixels_x11.cpp).
void SetBoundingShape(const std::vector<xcb_rectangle_t>& shape, xcb_window_t window, bool viaShared);

}  // namespace virelo
