/*
 * Turns image files into premultiplied ARGB pixels and writes such pixels back as PNG. Loading
 * takes the whole file into memory, picks a gdk-pixbuf decoder by the leading bytes, lets the size
 * callback stop an image that is too large, and checks the layout of the decoded pixels before
 * converting them. Writing encodes into a string first and replaces the file only once the
 * encoding has succeeded.
 */
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <new>
#include <string_view>

#include "engine/config/text.h"
#include "engine/platform/file_system.h"
#include "engine/platform/image_file.h"
#include "engine/platform/image_file_bytes.h"

namespace virelo {

namespace {

// Rounds a * c / 255 exactly, as cairo premultiplies.
uint32_t Premultiply(uint32_t alpha, uint32_t channel) {
  // Divides by 255 with shifts, rounding to nearest. Alpha 128 and channel 201 give 25728 + 128 =
  // 25856, then (101 + 25856) >> 8 = 101, where the exact quotient is 100.89.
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
    // Rows can end in padding, so each starts at a multiple of rowstride, not where the row above
    // ended.
    const guint8* p = rows + static_cast<size_t>(y) * static_cast<size_t>(rowstride);
    uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x, p += channels) {
      // Without an alpha channel p[3] is not this pixel's alpha, so the pixel counts as opaque.
      const uint32_t a = hasAlpha ? p[3] : 255;
      out[x] = a << 24 | Premultiply(a, p[0]) << 16 | Premultiply(a, p[1]) << 8 | Premultiply(a, p[2]);
    }
  }
}

// The decoder for the file's signature. Only formats whose decoders ask for the image size before
// they take memory for the pixels are read (XPM, for one, does not); these are also the formats
// the Windows image loader reads.
const char* DecoderFor(std::string_view bytes) {
  // Signatures that contain a zero byte carry an explicit length, since a plain literal would end
  // at that byte.
  const struct {
    std::string_view signature;
    const char* decoder;
  } kinds[] = {
      {"\x89PNG\r\n\x1a\n", "png"}, {"\xFF\xD8\xFF", "jpeg"},           {"GIF87a", "gif"},
      {"GIF89a", "gif"},            {"BM", "bmp"},                       {std::string_view("II*\0", 4), "tiff"},
      {std::string_view("MM\0*", 4), "tiff"}, {std::string_view("\0\0\1\0", 4), "ico"},
  };
  for (const auto& kind : kinds) {
    if (bytes.substr(0, kind.signature.size()) == kind.signature) return kind.decoder;
  }
  return nullptr;
}

// Asked by the decoder once the header is read: an image past the bound is given the size 0 x 0,
// which tells the decoder to stop before it allocates the pixels.
void RefuseLargeImage(GdkPixbufLoader* loader, gint width, gint height, gpointer refused) {
  if (width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide) return;
  *static_cast<bool*>(refused) = true;
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

bool Decode(std::string_view bytes, Image& image) {
  const char* decoder = DecoderFor(bytes);
  if (decoder == nullptr) return false;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(decoder, nullptr);
  if (loader == nullptr) return false;
  bool refused = false;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(RefuseLargeImage), &refused);
  // Write and close are separate statements so that close runs even after a failed write; a loader
  // has to be closed before its last reference goes.
  const bool written =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  // The pixbuf belongs to the loader, so the conversion has to finish before the loader is
  // released below.
  const GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  const bool usable = written && closed && !refused && pixbuf != nullptr &&
                      gdk_pixbuf_get_width(pixbuf) <= kMaxImageSide && gdk_pixbuf_get_height(pixbuf) <= kMaxImageSide &&
                      gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
                      gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && gdk_pixbuf_get_n_channels(pixbuf) >= 3;
  bool converted = false;
  if (usable) {
    try {
      ToPremultipliedArgb(pixbuf, image);
      converted = true;
    } catch (const std::bad_alloc&) {
      // Width and height were set before the resize that failed; the reset keeps them from
      // describing pixels that are not there.
      image = Image{};
    }
  }
  g_object_unref(loader);
  return converted;
}

// Called from cairo's C code, which no exception may cross, so running out of memory becomes a
// status that makes the PNG write fail.
cairo_status_t AppendToString(void* out, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

}  // namespace

bool LoadImageFile(const std::u16string& path, Image& image) {
  std::string bytes;
  return ReadImageFileBytes(path, bytes) && Decode(bytes, image);
}

bool WritePngFile(const std::u16string& path, const Image& image) {
  // The pixel count has to match exactly, because cairo reads width * height pixels straight from
  // the vector.
  if (path.find(u'\0') != std::u16string::npos || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    return false;
  }
  // Cairo writes premultiplied pixels as the straight alpha PNG holds.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels.data())), CAIRO_FORMAT_ARGB32, image.width,
      image.height, image.width * 4);
  std::string png;
  const bool encoded = cairo_surface_write_to_png_stream(surface, AppendToString, &png) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return encoded && ReplaceBytesFile(path, png);
}

}  // namespace virelo
