#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/platform/window_pixels.h"
#include "engine/platform/x11/engine_windows_x11.h"
#include "engine/platform/x11/x_connection.h"

namespace virelo {

namespace {

struct PixelBuffer {
  int width = 0;
  int height = 0;
  uint32_t* pixels = nullptr;
  // A shared memory segment when the server could attach one, else memory of our own.
  xcb_shm_seg_t segment = 0;
  std::vector<uint32_t> own;
  xcb_gcontext_t gc = 0;
  // The server reads shared memory when it gets to the request, not when it is sent.
  bool pushPending = false;
  bool presented = false;
};

PixelBuffer buffers[3];
bool watchingExposures = false;

PixelBuffer& BufferOf(EngineWindow window) { return buffers[static_cast<int>(window)]; }

void WaitUntilServerRead(PixelBuffer& buffer) {
  if (!buffer.pushPending) return;
  WaitForServer(EngineConnection());
  buffer.pushPending = false;
}

void Release(PixelBuffer& buffer) {
  if (buffer.segment != 0) {
    xcb_shm_detach(EngineConnection(), buffer.segment);
    shmdt(buffer.pixels);
    buffer.segment = 0;
  }
  buffer.own.clear();
  buffer.own.shrink_to_fit();
  buffer.pixels = nullptr;
  buffer.presented = false;
}

bool AttachSharedMemory(PixelBuffer& buffer, size_t bytes) {
  xcb_connection_t* c = EngineConnection();
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  if (shm == nullptr || !shm->present) return false;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = shmat(id, nullptr, 0);
  const xcb_shm_seg_t segment = xcb_generate_id(c);
  xcb_generic_error_t* error =
      memory == reinterpret_cast<void*>(-1) ? nullptr : xcb_request_check(c, xcb_shm_attach_checked(c, segment, id, 0));
  // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
  shmctl(id, IPC_RMID, nullptr);
  if (memory == reinterpret_cast<void*>(-1)) return false;
  if (error != nullptr) {
    // A server on another machine cannot see our memory.
    std::free(error);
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
  xcb_connection_t* c = EngineConnection();
  const auto width = static_cast<uint16_t>(buffer.width);
  const auto height = static_cast<uint16_t>(buffer.height);
  if (buffer.segment != 0) {
    xcb_shm_put_image(c, window, buffer.gc, width, height, 0, 0, width, height, 0, 0, 32, XCB_IMAGE_FORMAT_Z_PIXMAP,
                      0, buffer.segment, 0);
    buffer.pushPending = true;
  } else {
    // Without big requests a whole picture may not fit in one request; it then goes in bands.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t maxBytes = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4 - 24;
    const int bandRows = static_cast<int>(std::max<size_t>(1, maxBytes / rowBytes));
    for (int top = 0; top < height; top += bandRows) {
      const int rows = std::min(bandRows, height - top);
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, buffer.gc, width, static_cast<uint16_t>(rows), 0,
                    static_cast<int16_t>(top), 0, 32, static_cast<uint32_t>(rows * rowBytes),
                    reinterpret_cast<const uint8_t*>(buffer.pixels + static_cast<size_t>(top) * width));
    }
  }
  xcb_flush(c);
}

// A window that is mapped again, or uncovered where nothing keeps its content, shows its last
// picture again.
void RepushExposed(const xcb_generic_event_t* event) {
  if ((event->response_type & 0x7F) != XCB_EXPOSE) return;
  const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
  if (expose->count != 0) return;
  for (const EngineWindow window : {EngineWindow::Wheel, EngineWindow::Overlay}) {
    PixelBuffer& buffer = BufferOf(window);
    if (expose->window == EngineWindowId(window) && buffer.presented) Push(buffer, expose->window);
  }
}

}  // namespace

WindowPixels AcquireWindowPixels(EngineWindow window, int width, int height) {
  const xcb_window_t id = EngineWindowId(window);
  if (id == XCB_WINDOW_NONE || EngineConnection() == nullptr || width <= 0 || height <= 0 || width > 0xFFFF ||
      height > 0xFFFF) {
    return {};
  }
  if (!watchingExposures) {
    AddXEventHandler(RepushExposed);
    watchingExposures = true;
  }
  PixelBuffer& buffer = BufferOf(window);
  WaitUntilServerRead(buffer);
  if (buffer.pixels == nullptr || buffer.width != width || buffer.height != height) {
    Release(buffer);
    Allocate(buffer, width, height);
  }
  if (buffer.gc == 0) {
    buffer.gc = xcb_generate_id(EngineConnection());
    xcb_create_gc(EngineConnection(), buffer.gc, id, 0, nullptr);
  }
  return {buffer.pixels, width, height, width * 4};
}

void PresentWindowPixels(EngineWindow window) {
  PixelBuffer& buffer = BufferOf(window);
  const xcb_window_t id = EngineWindowId(window);
  if (buffer.pixels == nullptr || id == XCB_WINDOW_NONE) return;
  Push(buffer, id);
  buffer.presented = true;
}

}  // namespace virelo
