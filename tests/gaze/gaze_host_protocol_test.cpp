// The frames between the engine and virelo-gaze-host, as outside input on both sides.
#include "engine/gaze/gaze_host_protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/platform/helper_frames.h"

namespace virelo {
namespace {

using namespace std::string_literals;

// Checks the framing and the gaze messages without starting a process: bytes are built by hand or
// by the encoders, passed through a FrameReader or given straight to the decoders. Numbers lays
// values out in the machine's own byte order, four bytes each, as both ends run on the same
// machine. The decoders must refuse malformed input by returning nothing.
std::string Numbers(std::initializer_list<int32_t> values) {
  std::string bytes;
  for (const int32_t value : values) bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  return bytes;
}

TEST(HelperFrames, FramesArriveWholeFromPiecesOfAnySizeAndAnOversizedOneBreaksTheReader) {
  std::string stream;
  AppendFrame(stream, 3, Numbers({5000, 2500}));
  AppendFrame(stream, 4);
  AppendFrame(stream, 1, Numbers({4}));
  // Each piece size from one byte up to the whole stream is tried, so that a cut falls inside
  // headers, inside payloads and exactly between frames.
  for (size_t piece = 1; piece <= stream.size(); ++piece) {
    FrameReader reader(kMaxGazeReportBytes);
    std::vector<uint32_t> kinds;
    for (size_t at = 0; at < stream.size(); at += piece) {
      ASSERT_TRUE(reader.Append(std::string_view(stream).substr(at, piece)));
      while (const std::optional<Frame> frame = reader.Next()) kinds.push_back(frame->kind);
    }
    EXPECT_EQ(kinds, (std::vector<uint32_t>{3, 4, 1})) << "pieces of " << piece;
    // Nothing may be left over: a remainder would be taken for the start of the next frame.
    EXPECT_EQ(reader.Pending(), 0u);
  }

  FrameReader reader(kMaxGazeReportBytes);
  std::string oversized;
  AppendFrame(oversized, 3, std::string(kMaxGazeReportBytes + 1, 'x'));
  // Only the header is handed over. Its length is one byte above the limit, which is enough to
  // refuse the frame without first buffering a payload of the sender's choosing.
  reader.Append(oversized.substr(0, sizeof(FrameHeader)));
  EXPECT_FALSE(reader.Next());
  EXPECT_TRUE(reader.Broken()) << "known from the header alone, before the bytes come";
  // A broken reader stays broken, because the start of the next frame can no longer be known.
  EXPECT_FALSE(reader.Append("more"));
}

// A report is taken only when its kind is known, its payload has the exact length for that kind
// and its numbers are in range. The point limits are tried on both sides: 20000 and -10000 pass,
// 20001 and -10001 don't.
TEST(GazeHostProtocol, OnlyWellFormedReportsWithNumbersInRangeAreTaken) {
  const struct {
    uint32_t kind;
    std::string payload;
    bool taken;
  } cases[] = {
      {1, Numbers({4}), true},
      {1, Numbers({2}), true},
      {1, Numbers({0}), false},  // off is the engine's to say
      {1, Numbers({1}), false},
      {1, Numbers({6}), false},
      {1, Numbers({4, 4}), false},
      {2, "", true},
      {2, "x", false},
      {3, Numbers({5000, 2500}), true},
      {3, Numbers({20000, -10000}), true},
      {3, Numbers({20001, 0}), false},
      {3, Numbers({0, -10001}), false},
      {3, Numbers({5000}), false},
      {4, "", true},
      {5, "", false},
      {0, "", false},
  };
  for (const auto& c : cases) {
    const std::optional<GazeHostEvent> event = DecodeGazeReport({c.kind, c.payload});
    EXPECT_EQ(event.has_value(), c.taken) << c.kind << " with " << c.payload.size() << " bytes";
  }
  // A negative and a small positive number show that the sign survives and that x and y are not
  // swapped.
  const std::optional<GazeHostEvent> point = DecodeGazeReport({3, Numbers({-42, 17})});
  ASSERT_TRUE(point);
  EXPECT_EQ(point->x, -42);
  EXPECT_EQ(point->y, 17);
}

TEST(GazeHostProtocol, TheStartRequestCarriesTheWholeSearch) {
  GazeLibrarySearch search;
  // Letters outside ASCII show that the path survives the change of encoding both ways.
  search.explicitPath = u"/home/ala/żółw/libtobii_stream_engine.so";
  search.programFolder = u"/usr/lib/virelo";
  search.fixedFolders = {u"/opt/tobii", u"/usr/lib/tobii"};
  // Differs from the default owner 0, so an owner dropped on the way would be noticed.
  search.fixedFolderOwner = 1000;
  std::string bytes;
  AppendGazeStart(bytes, search);
  FrameReader reader(kMaxGazeRequestBytes);
  reader.Append(bytes);
  const std::optional<Frame> frame = reader.Next();
  ASSERT_TRUE(frame);
  const std::optional<GazeLibrarySearch> decoded = DecodeGazeStart(*frame);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->explicitPath, search.explicitPath);
  EXPECT_EQ(decoded->programFolder, search.programFolder);
  EXPECT_EQ(decoded->fixedFolders, search.fixedFolders);
  EXPECT_EQ(decoded->fixedFolderOwner, 1000u);

  const std::string owner = Numbers({0});
  // The refused payloads are: no owner, an owner without strings, one string where two are needed,
  // and a second string without its closing zero byte. The s suffix keeps the zero bytes, at which
  // a plain literal would be cut off.
  for (const std::string& payload : {std::string(), owner, owner + "only the path\0"s, owner + "a\0b"s}) {
    EXPECT_FALSE(DecodeGazeStart({1, payload})) << payload.size() << " bytes";
  }
  EXPECT_TRUE(DecodeGazeStart({1, owner + "\0\0"s})) << "no explicit path, no fixed folders";
  // The payload is the valid one from above, so only the kind can be the reason for the refusal.
  EXPECT_FALSE(DecodeGazeStart({2, frame->payload})) << "another request";
}

}  // namespace
}  // namespace virelo
