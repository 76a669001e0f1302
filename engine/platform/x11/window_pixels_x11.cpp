#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

#include "engine/platform/window_pixels.h"
#include "engine/platform/x11/x_context.h"

namespace virelo {

namespace {

PixelBuffer& BufferOf(EngineWindow window) { return WindowState(window).pixels; }

// Sequence numbers run on past 32 bits; what lies within half the range ahead counts as later.
bool AtOrAfter(uint32_t sequence, uint32_t reference) { return static_cast<int32_t>(sequence - reference) >= 0; }

void WaitUntilServerRead(PixelBuffer& buffer) {
  if (!buffer.readPending) return;
  // The completion event is usually in by now; when not, the server has read once it answers.
  WaitForServer(X().connection.get());
  buffer.readPending = false;
}

void Release(PixelBuffer& buffer) {
  if (buffer.segment != 0) {
    xcb_shm_detach(X().connection.get(), buffer.segment);
    shmdt(buffer.pixels);
    buffer.segment = 0;
  }
  buffer.own.clear();
  buffer.own.shrink_to_fit();
  buffer.pixels = nullptr;
  buffer.presented = false;
}

bool AttachSharedMemory(PixelBuffer& buffer, size_t bytes) {
  xcb_connection_t* c = X().connection.get();
  if (!X().shm) return false;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = shmat(id, nullptr, 0);
  const xcb_shm_seg_t segment = xcb_generate_id(c);
  const XReply<xcb_generic_error_t> error(
      memory == reinterpret_cast<void*>(-1) ? nullptr : xcb_request_check(c, xcb_shm_attach_checked(c, segment, id, 0)));
  // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
  shmctl(id, IPC_RMID, nullptr);
  if (memory == reinterpret_cast<void*>(-1)) return false;
  if (error) {
    // A server on another machine cannot see our memory.
    shmdt(memory);
    return false;
  }
  buffer.segment = segment;
  buffer.pixels = static_cast<uint32_t*>(memory);
  return true;
}

void Allocate(PixelBuffer& buffer, int width, int height) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (!AttachSharedMemory(buffer, count * 4)) {
    buffer.own.assign(count, 0);
    buffer.pixels = buffer.own.data();
  }
  buffer.width = width;
  buffer.height = height;
}

void Push(PixelBuffer& buffer, xcb_window_t window) {
  xcb_connection_t* c = X().connection.get();
  const auto width = static_cast<uint16_t>(buffer.width);
  const auto height = static_cast<uint16_t>(buffer.height);
  if (buffer.segment != 0) {
    buffer.lastPushSequence = xcb_shm_put_image(c, window, buffer.gc, width, height, 0, 0, width, height, 0, 0, 32,
                                                XCB_IMAGE_FORMAT_Z_PIXMAP, 1, buffer.segment, 0)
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
                        static_cast<int16_t>(top), 0, 32, static_cast<uint32_t>(rows * rowBytes),
                        reinterpret_cast<const uint8_t*>(buffer.pixels + static_cast<size_t>(top) * width));
      if (top == 0) buffer.lastPushSequence = band.sequence;
    }
  }
  xcb_flush(c);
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
    if (AtOrAfter(event->full_sequence, state.pixels.lastPushSequence)) Push(state.pixels, state.id);
  }
}

void OnPixelsRead(const xcb_generic_event_t* event) {
  const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
  for (EngineWindowState& window : X().windows) {
    PixelBuffer& buffer = window.pixels;
    if (buffer.segment == done->shmseg && AtOrAfter(event->full_sequence, buffer.lastPushSequence)) {
      buffer.readPending = false;
    }
  }
}

void PushPresentedPixels(EngineWindow window) {
  EngineWindowState& state = WindowState(window);
  if (state.pixels.presented && state.pixels.pixels != nullptr) Push(state.pixels, state.id);
}

void ReleaseWindowPixels() {
  xcb_connection_t* c = X().connection.get();
  for (EngineWindowState& window : X().windows) {
    WaitUntilServerRead(window.pixels);
    Release(window.pixels);
    if (window.pixels.gc != 0) xcb_free_gc(c, window.pixels.gc);
    window.pixels = PixelBuffer{};
  }
}

WindowPixels AcquireWindowPixels(EngineWindow window, int width, int height) {
  const xcb_window_t id = WindowState(window).id;
  xcb_connection_t* c = X().connection.get();
  if (id == XCB_WINDOW_NONE || c == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
    return {};
  }
  PixelBuffer& buffer = BufferOf(window);
  WaitUntilServerRead(buffer);
  if (buffer.pixels == nullptr || buffer.width != width || buffer.height != height) {
    Release(buffer);
    Allocate(buffer, width, height);
  }
  if (buffer.gc == 0) {
    buffer.gc = xcb_generate_id(c);
    xcb_create_gc(c, buffer.gc, id, 0, nullptr);
  }
  return {buffer.pixels, width, height, width * 4};
}

void PresentWindowPixels(EngineWindow window) {
  EngineWindowState& state = WindowState(window);
  if (state.pixels.pixels == nullptr || state.id == XCB_WINDOW_NONE) return;
  state.pixels.presented = true;
  // A hidden window gets its picture when it is shown.
  if (state.mapped) Push(state.pixels, state.id);
}

}  // namespace virelo
