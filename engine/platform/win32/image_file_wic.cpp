/*
 * Loads image files into premultiplied 32-bit pixels and writes such pixels as PNG, both through
 * WIC. Loading passes the bytes through a signature check, then a size check, and only then
 * converts pixels; writing encodes the whole PNG in memory before the target file is touched.
 * Failures come back as false, and a failed load leaves the caller's image as it was.
 */
#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <new>
#include <string_view>

#include "engine/platform/file_system.h"
#include "engine/platform/image_file.h"
#include "engine/platform/image_file_bytes.h"

namespace virelo {

namespace {

// Owns one COM reference and releases it at the end of the scope. out() is meant for an empty
// holder, since the call it is passed to overwrites the pointer without releasing it.
template <typename T>
struct Com {
  T* get = nullptr;
  ~Com() {
    if (get != nullptr) get->Release();
  }
  T** out() { return &get; }
  T* operator->() const { return get; }
};

// COM for the calling thread, for as long as the image is worked on.
struct ComApartment {
  // A thread that already entered COM in the same mode also reports success and needs its own
  // CoUninitialize; a thread in another mode reports failure and must not be balanced.
  const bool entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  ~ComApartment() {
    if (entered) CoUninitialize();
  }
};

bool KnownKind(std::string_view bytes) {
  // Signatures containing a zero byte carry their length, because a string_view made from the bare
  // literal would stop at that byte. Input shorter than a signature, even empty, simply fails to
  // match.
  for (std::string_view signature :
       {std::string_view("\x89PNG\r\n\x1a\n"), std::string_view("\xFF\xD8\xFF"), std::string_view("GIF87a"),
        std::string_view("GIF89a"), std::string_view("BM"), std::string_view("II*\0", 4),
        std::string_view("MM\0*", 4), std::string_view("\0\0\1\0", 4)}) {
    if (bytes.substr(0, signature.size()) == signature) return true;
  }
  return false;
}

bool Decode(const std::string& bytes, Image& image) {
  // Declared first so that it is destroyed last: the interfaces below must be released before COM
  // is left.
  ComApartment apartment;
  Com<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.out())))) {
    return false;
  }
  Com<IStream> stream;
  stream.get = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  if (stream.get == nullptr ||
      FAILED(factory->CreateDecoderFromStream(stream.get, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())) ||
      FAILED(decoder->GetFrame(0, frame.out()))) {
    return false;
  }
  // The header's size, before any pixel is decoded or any memory for pixels is taken.
  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxImageSide ||
      height > kMaxImageSide) {
    return false;
  }
  Com<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.get, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  Image decoded;
  // Running out of memory for the pixels counts as a failed load.
  try {
    decoded.pixels.resize(static_cast<size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Stride and buffer size are in bytes: 100 by 50 pixels gives 400 and 20000. The product is
  // 32-bit, so kMaxImageSide has to keep it within that range.
  if (FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                   reinterpret_cast<BYTE*>(decoded.pixels.data())))) {
    return false;
  }
  decoded.width = static_cast<int>(width);
  decoded.height = static_cast<int>(height);
  image = std::move(decoded);
  return true;
}

bool EncodePng(const Image& image, std::string& png) {
  ComApartment apartment;
  Com<IWICImagingFactory> factory;
  Com<IStream> stream;
  // An empty memory stream that grows as the encoder writes.
  stream.get = SHCreateMemStream(nullptr, 0);
  Com<IWICBitmapEncoder> encoder;
  Com<IWICBitmapFrameEncode> frame;
  if (stream.get == nullptr ||
      FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.out()))) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
      FAILED(encoder->Initialize(stream.get, WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.out(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height)))) {
    return false;
  }
  // Premultiplied pixels, converted by the encoder to the straight alpha PNG holds.
  Com<IWICBitmap> bitmap;
  // SetPixelFormat may replace this with the nearest format the encoder supports; WriteSource then
  // converts the bitmap to it.
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppPBGRA;
  if (FAILED(factory->CreateBitmapFromMemory(static_cast<UINT>(image.width), static_cast<UINT>(image.height),
                                             GUID_WICPixelFormat32bppPBGRA, static_cast<UINT>(image.width) * 4,
                                             static_cast<UINT>(image.pixels.size() * 4),
                                             reinterpret_cast<BYTE*>(const_cast<uint32_t*>(image.pixels.data())),
                                             bitmap.out())) ||
      FAILED(frame->SetPixelFormat(&format)) || FAILED(frame->WriteSource(bitmap.get, nullptr)) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return false;
  }
  // The frame is committed before the encoder, and only after both is the stream's size final.
  // Writing left the position at the end, hence the seek back to the start before reading.
  STATSTG info{};
  if (FAILED(stream->Stat(&info, STATFLAG_NONAME))) return false;
  png.resize(static_cast<size_t>(info.cbSize.QuadPart));
  LARGE_INTEGER start{};
  ULONG read = 0;
  return SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
         SUCCEEDED(stream->Read(png.data(), static_cast<ULONG>(png.size()), &read)) && read == png.size();
}

}  // namespace

bool LoadImageFile(const std::u16string& path, Image& image) {
  std::string bytes;
  return ReadImageFileBytes(path, bytes) && KnownKind(bytes) && Decode(bytes, image);
}

bool WritePngFile(const std::u16string& path, const Image& image) {
  // A zero character would cut the path short in Windows calls. The pixel count must match the
  // size because the encoder reads width times height pixels from the buffer.
  if (path.find(u'\0') != std::u16string::npos || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    return false;
  }
  std::string png;
  return EncodePng(image, png) && ReplaceBytesFile(path, png);
}

}  // namespace virelo
