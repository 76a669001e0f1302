/*
 * Reads image files through gdk-pixbuf into premultiplied 32-bit ARGB pixels and writes such
 * pixels as PNG through cairo. Both directions refuse a path with a zero character and report
 * failure only by returning false. A load that fails leaves the caller's image as it was.
 */
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "engine/config/text.h"
#include "engine/platform/image_file.h"

namespace virelo {

namespace {

// Rounds a * c / 255 exactly, as cairo premultiplies.
uint32_t Premultiply(uint32_t alpha, uint32_t channel) {
  // Adding t >> 8 before the last shift stands in for dividing by 255. Alpha 128 and channel 255
  // give t = 32640 + 128 = 32768, then (128 + 32768) >> 8 = 128.
  const uint32_t t = alpha * channel + 0x80;
  return ((t >> 8) + t) >> 8;
}

void ToPremultipliedArgb(const GdkPixbuf* pixbuf, Image& image) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* rows = gdk_pixbuf_read_pixels(pixbuf);
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Pixbuf rows may end in padding, so each starts at a multiple of rowstride; the image's rows
    // are packed.
    const guint8* p = rows + static_cast<size_t>(y) * static_cast<size_t>(rowstride);
    uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x, p += channels) {
      // Without an alpha channel p[3] would be the next pixel's first byte.
      const uint32_t a = hasAlpha ? p[3] : 255;
      out[x] = a << 24 | Premultiply(a, p[0]) << 16 | Premultiply(a, p[1]) << 8 | Premultiply(a, p[2]);
    }
  }
}

}  // namespace

bool LoadImageFile(const std::u16string& path, Image& image) {
  // A name with a zero character cannot name a file; cut short it could name another one.
  if (path.find(u'\0') != std::u16string::npos) return false;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(ToUtf8(path).c_str(), nullptr);
  if (pixbuf == nullptr) return false;
  const bool usable = gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
                      gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && gdk_pixbuf_get_n_channels(pixbuf) >= 3;
  if (usable) ToPremultipliedArgb(pixbuf, image);
  g_object_unref(pixbuf);
  return usable;
}

bool WritePngFile(const std::u16string& path, const Image& image) {
  // The count must match the size, because cairo reads height rows of width pixels straight from
  // the vector.
  if (path.find(u'\0') != std::u16string::npos || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    return false;
  }
  // Cairo writes premultiplied pixels as the straight alpha PNG holds.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels.data())), CAIRO_FORMAT_ARGB32, image.width,
      image.height, image.width * 4);
  // A surface that could not be created is caught here too, as cairo then returns one in an error
  // state and the write reports it.
  const bool written = cairo_surface_write_to_png(surface, ToUtf8(path).c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace virelo
