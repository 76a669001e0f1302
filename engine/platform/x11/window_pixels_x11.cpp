#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <vector>

#include "engine/platform/window_pixels.h"
#include "engine/platform/x11/opaque_picture.h"
#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

PixelBuffer& BufferOf(EngineWindow window) { return WindowState(window).pixels; }

// Sequence numbers run on past 32 bits; what lies within half the range ahead counts as later.
bool AtOrAfter(uint32_t sequence, uint32_t reference) { return static_cast<int32_t>(sequence - reference) >= 0; }


void Release(PictureMemory& memory) {
  if (memory.segment != 0) {
    xcb_shm_detach(X().connection.get(), memory.segment);
    shmdt(memory.pixels);
  }
  memory = PictureMemory{};
}

bool AttachSharedMemory(PictureMemory& memory, size_t bytes) {
  xcb_connection_t* c = X().connection.get();
  if (!X().shm) return false;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* attached = shmat(id, nullptr, 0);
  const xcb_shm_seg_t segment = xcb_generate_id(c);
  const XReply<xcb_generic_error_t> error(
      attached == reinterpret_cast<void*>(-1) ? nullptr
                                              : xcb_request_check(c, xcb_shm_attach_checked(c, segment, id, 0)));
  // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
  shmctl(id, IPC_RMID, nullptr);
  if (attached == reinterpret_cast<void*>(-1)) return false;
  if (error) {
    // A server on another machine cannot see our memory.
    shmdt(attached);
    return false;
  }
  memory.segment = segment;
  memory.pixels = static_cast<uint32_t*>(attached);
  return true;
}

}  // namespace

void AllocatePicture(PictureMemory& memory, int width, int height) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (!AttachSharedMemory(memory, count * 4)) {
    memory.own.assign(count, 0);
    memory.pixels = memory.own.data();
  }
}

void WaitUntilServerRead(PixelBuffer& buffer) {
  if (!buffer.readPending) return;
  // The completion event is usually in by now; when not, the server has read once it answers.
  WaitForServer(X().connection.get());
  buffer.readPending = false;
}

void PushPicture(PixelBuffer& buffer, const PictureMemory& memory, int pictureWidth, int pictureHeight,
                 xcb_drawable_t window) {
  xcb_connection_t* c = X().connection.get();
  const auto width = static_cast<uint16_t>(pictureWidth);
  const auto height = static_cast<uint16_t>(pictureHeight);
  if (memory.segment != 0) {
    buffer.lastPushSequence = xcb_shm_put_image(c, window, buffer.gc, width, height, 0, 0, width, height, 0, 0,
                                                buffer.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, memory.segment, 0)
                                  .sequence;
    buffer.readPending = true;
  } else {
    // Without big requests a whole picture may not fit in one request; it then goes in bands.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t maxBytes = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 24;
    const int bandRows = static_cast<int>(std::max<size_t>(1, maxBytes / rowBytes));
    for (int top = 0; top < height; top += bandRows) {
      const int rows = std::min(bandRows, height - top);
      const xcb_void_cookie_t band =
          xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, buffer.gc, width, static_cast<uint16_t>(rows), 0,
                        static_cast<int16_t>(top), 0, buffer.depth, static_cast<uint32_t>(rows * rowBytes),
                        reinterpret_cast<const uint8_t*>(memory.pixels + static_cast<size_t>(top) * width));
      if (top == 0) buffer.lastPushSequence = band.sequence;
    }
  }
}

// A shape of many rectangles goes in as many requests as the server's request size needs.
void SetBoundingShape(const std::vector<xcb_rectangle_t>& shape, xcb_window_t window, bool viaShared) {
  xcb_connection_t* c = X().connection.get();
  const size_t perRequest = (static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 16) / sizeof(xcb_rectangle_t);
  // What a mapped window's new shape uncovers, the server repaints at the cost of its rectangles
  // times those of the clip of what lies below: cut to what the old and new shapes share first,
  // the clip below is simple while it repaints, and the second step uncovers nothing.
  if (viaShared && shape.size() <= perRequest) {
    xcb_shape_rectangles(c, XCB_SHAPE_SO_INTERSECT, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0,
                         static_cast<uint32_t>(shape.size()), shape.data());
  }
  size_t sent = 0;
  do {
    const size_t count = std::min(perRequest, shape.size() - sent);
    xcb_shape_rectangles(c, sent == 0 ? XCB_SHAPE_SO_SET : XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING,
                         XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0, static_cast<uint32_t>(count),
                         shape.data() + sent);
    sent += count;
  } while (sent < shape.size());
}

namespace {

void Push(PixelBuffer& buffer, const PictureMemory& memory, xcb_window_t window) {
  PushPicture(buffer, memory, buffer.width, buffer.height, window);
}

bool SameShape(const std::vector<xcb_rectangle_t>& a, const std::vector<xcb_rectangle_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const xcb_rectangle_t& r, const xcb_rectangle_t& s) {
    return r.x == s.x && r.y == s.y && r.width == s.width && r.height == s.height;
  });
}

// Without a compositing manager the window shows its opaque picture inside the shape of it; the
// shape is given again only when it changed.
void ShowOpaque(PixelBuffer& buffer, xcb_window_t window) {
  if (!buffer.opaqueMade) {
    WaitUntilServerRead(buffer);
    if (buffer.opaque.pixels == nullptr) AllocatePicture(buffer.opaque, buffer.width, buffer.height);
    std::vector<xcb_rectangle_t> shape;
    const auto cut = buffer.overBlack ? MakePictureOverBlack : MakeOpaquePicture;
    cut(buffer.drawn.pixels, buffer.opaque.pixels, buffer.width, buffer.height, shape);
    buffer.opaqueMade = true;
    if (buffer.shaped && !SameShape(shape, buffer.shape)) buffer.shaped = false;
    buffer.shape.swap(shape);
  }
  if (!buffer.shaped) {
    // The wheel's shapes are few rectangles, given in one step.
    SetBoundingShape(buffer.shape, window, false);
    buffer.shaped = true;
  }
  Push(buffer, buffer.opaque, window);
}

// Puts the picture on the window as the desktop shows it now.
void Show(PixelBuffer& buffer, xcb_window_t window) {
  if (Blended(buffer)) {
    if (buffer.shaped) {
      xcb_shape_mask(X().connection.get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_PIXMAP_NONE);
      buffer.shaped = false;
    }
    Push(buffer, buffer.drawn, window);
  } else {
    ShowOpaque(buffer, window);
  }
  xcb_flush(X().connection.get());
}

}  // namespace

// A window uncovered where nothing keeps its content shows its picture again; an exposure the
// server made before the last push (the one of mapping the window, say) is covered by it.
void OnEngineWindowExposed(const xcb_generic_event_t* event) {
  const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
  if (expose->count != 0) return;
  for (const EngineWindow window : {EngineWindow::Wheel, EngineWindow::Overlay}) {
    EngineWindowState& state = WindowState(window);
    if (expose->window != state.id || !state.mapped || !state.pixels.presented) continue;
    if (!AtOrAfter(event->full_sequence, state.pixels.lastPushSequence)) continue;
    if (state.pictures.used) {
      CopyShownServerPicture(state.pixels, state.pictures, state.id);
    } else {
      Show(state.pixels, state.id);
    }
  }
}

void OnPixelsRead(const xcb_generic_event_t* event) {
  const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
  for (EngineWindowState& window : X().windows) {
    PixelBuffer& buffer = window.pixels;
    const bool ours = done->shmseg == buffer.drawn.segment || done->shmseg == buffer.opaque.segment;
    if (ours && AtOrAfter(event->full_sequence, buffer.lastPushSequence)) buffer.readPending = false;
  }
}

// A compositing manager that comes or goes changes how the shown pictures must be given.
void OnCompositorChanged(const xcb_generic_event_t* event) {
  const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
  if (notify->selection != X().atoms.compositorSelection) return;
  const bool compositing =
      notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_WINDOW_NONE;
  if (compositing == X().compositing) return;
  X().compositing = compositing;
  for (const EngineWindow window : {EngineWindow::Wheel, EngineWindow::Overlay}) {
    if (!MatchOverlayToDesktop(window)) PushPresentedPixels(window);
  }
}

void PushPresentedPixels(EngineWindow window) {
  EngineWindowState& state = WindowState(window);
  if (state.pictures.used) {
    if (state.mapped) CopyShownServerPicture(state.pixels, state.pictures, state.id);
    return;
  }
  if (state.mapped && state.pixels.presented && state.pixels.drawn.pixels != nullptr) Show(state.pixels, state.id);
}

void ReleaseWindowPixels() {
  xcb_connection_t* c = X().connection.get();
  for (EngineWindowState& window : X().windows) {
    WaitUntilServerRead(window.pixels);
    ReleaseServerPictures(window.pictures);
    Release(window.pixels.drawn);
    Release(window.pixels.opaque);
    if (window.pixels.gc != 0) xcb_free_gc(c, window.pixels.gc);
    window.pixels = PixelBuffer{};
  }
}

WindowPixels AcquireWindowPixels(EngineWindow window, int width, int height) {
  const xcb_window_t id = WindowState(window).id;
  xcb_connection_t* c = X().connection.get();
  if (id == XCB_WINDOW_NONE || c == nullptr || width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) {
    return {};
  }
  PixelBuffer& buffer = BufferOf(window);
  WaitUntilServerRead(buffer);
  if (buffer.drawn.pixels == nullptr || buffer.width != width || buffer.height != height) {
    Release(buffer.drawn);
    Release(buffer.opaque);
    buffer.presented = false;
    AllocatePicture(buffer.drawn, width, height);
    buffer.width = width;
    buffer.height = height;
  }
  // The wheel's states differ by their alpha alone; the grid and the labels are outlines and
  // numbers, brightest at their straight colour.
  buffer.overBlack = window == EngineWindow::Wheel;
  // The caller draws anew.
  buffer.opaqueMade = false;
  WindowState(window).pictures.drawnSerial = 0;
  return {buffer.drawn.pixels, width, height, width * 4};
}

void PresentWindowPixels(EngineWindow window, std::string_view keepAs) {
  EngineWindowState& state = WindowState(window);
  if (state.pixels.drawn.pixels == nullptr || state.id == XCB_WINDOW_NONE) return;
  state.pixels.presented = true;
  if (state.pictures.used) {
    PresentServerPicture(state.pixels, state.pictures, state.id, state.mapped, keepAs, true);
    return;
  }
  // A hidden window gets its picture when it is shown.
  PushPresentedPixels(window);
}

void KeepWindowPixels(EngineWindow window, std::string_view key) {
  EngineWindowState& state = WindowState(window);
  if (!state.pictures.used || key.empty() || state.pixels.drawn.pixels == nullptr) return;
  PresentServerPicture(state.pixels, state.pictures, state.id, state.mapped, key, false);
}

bool KeepsWindowPixels(EngineWindow window, std::string_view key, int width, int height) {
  const EngineWindowState& state = WindowState(window);
  return state.pictures.used && KeepsServerPicture(state.pictures, key, width, height);
}

bool PresentKeptWindowPixels(EngineWindow window, std::string_view key, int width, int height) {
  EngineWindowState& state = WindowState(window);
  if (!state.pictures.used || state.id == XCB_WINDOW_NONE) return false;
  return PresentKeptServerPicture(state.pixels, state.pictures, state.id, state.mapped, key, width, height);
}

}  // namespace virelo
