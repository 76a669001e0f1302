// Hostile files given to the engine, read as virelo-inspect reads them (the engine's own loaders):
// each ends at once, in bounded memory, with the fallback of a file that cannot be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/bounded_run.h"
#include "tests/support/files.h"
#include "tests/support/image_bombs.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using namespace std::chrono_literals;
using test::BoundedRun;

const std::string kInspect = VIRELO_PROGRAM_FOLDER "/virelo-inspect";
// Far below what any of these files would take if believed (a 60000 x 60000 image is 14 GB), far
// above what reading the program's own files takes.
constexpr long kAddressSpaceMb = 1024;
constexpr long kPeakMb = test::kSanitizedBuild ? 400 : 160;
// The largest JSON file read, in its most costly shape, may take more; no more than this.
constexpr long kLargestJsonPeakMb = test::kSanitizedBuild ? 1200 : 600;
// A hang or a minute of work fails; the sanitizers make the largest files slow.
constexpr double kFewSeconds = test::kSanitizedBuild ? 20 : 10;
// Long enough for a loaded machine, short enough that a hang fails the test rather than CTest.
constexpr auto kKillAfter = 30s;

BoundedRun Inspect(const std::vector<std::string>& arguments, long addressSpaceMb = kAddressSpaceMb) {
  std::vector<std::string> command{kInspect};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return test::RunBounded(command, addressSpaceMb, kKillAfter);
}

// Too little memory for the largest JSON files read whole, enough for reading their text.
constexpr long kScarceAddressSpaceMb = 128;

// The bounded outcome every hostile case must have.
void ExpectBounded(const BoundedRun& run, const std::string& what, long peakMb = kPeakMb) {
  EXPECT_FALSE(run.timedOut) << what;
  EXPECT_LT(run.seconds, kFewSeconds) << what;
  EXPECT_LT(run.peakKilobytes, peakMb * 1024) << what;
}

void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }
void LinkTo(const std::string& target, const std::string& path) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

const struct {
  const char* name;
  std::function<void(const std::string& path)> make;
} kSpecialFiles[] = {
    {"a FIFO", MakeFifo},
    {"a link to a FIFO",
     [](const std::string& path) {
       MakeFifo(path + ".fifo");
       LinkTo(path + ".fifo", path);
     }},
    {"a link to /dev/zero", [](const std::string& path) { LinkTo("/dev/zero", path); }},
    {"a link to /dev/urandom", [](const std::string& path) { LinkTo("/dev/urandom", path); }},
    {"a folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }},
};

const char* const kWheelWithIcon = R"({"actions": [{"name": "A", "icon": "icons/x.png"}, {"name": "B"}]})";

class OutsideInputTest : public ::testing::Test {
 protected:
  // A program folder with all three engine files, so that none is written in the run.
  std::string Folder(const std::string& name) {
    const std::string folder = root_.path() + "/" + name;
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/icons").c_str(), 0700);
    test::WriteFile(folder + "/config.json", R"({"sendDelay": 5})");
    test::WriteFile(folder + "/default.json", kWheelWithIcon);
    test::WriteFile(folder + "/voice.json", R"({"actions": [{"name": "V", "voice": "okno"}]})");
    return folder;
  }

  // The wheel of folder drawn as a PNG, or what went wrong.
  std::string Draw(const std::string& folder, const std::string& what) {
    const std::string out = folder + "/out.png";
    const BoundedRun run = Inspect({"draw", folder, out});
    ExpectBounded(run, what);
    EXPECT_EQ(run.exitCode, 0) << what << ": " << run.output;
    return test::ReadFile(out);
  }

  test::TempFolder root_;
};

TEST_F(OutsideInputTest, SpecialFilesReadAsFilesThatCannotBeRead) {
  const std::string usual = Inspect({"config", Folder("usual")}).output;
  const std::string noIcon = Draw(Folder("no icon"), "a missing icon");
  int n = 0;
  for (const auto& kind : kSpecialFiles) {
    for (const char* file : {"config.json", "default.json", "voice.json"}) {
      const std::string what = std::string(file) + " as " + kind.name;
      const std::string folder = Folder("case " + std::to_string(++n));
      unlink((folder + "/" + file).c_str());
      kind.make(folder + "/" + file);
      // An empty file is one that cannot be read; the other two files are read as usual.
      const std::string expected = Folder("expected " + std::to_string(n));
      test::WriteFile(expected + "/" + file, "");
      const BoundedRun run = Inspect({"config", folder});
      ExpectBounded(run, what);
      EXPECT_EQ(run.exitCode, 0) << what;
      EXPECT_EQ(run.output, Inspect({"config", expected}).output) << what;
      EXPECT_NE(run.output, usual) << what;
    }
    const std::string wheels = root_.path() + "/wheels " + std::to_string(++n) + ".json";
    kind.make(wheels);
    const BoundedRun run = Inspect({"wheels", wheels});
    ExpectBounded(run, std::string("a wheels file as ") + kind.name);
    EXPECT_EQ(run.output, "{\"wheels\":[]}\n") << kind.name;

    const std::string folder = Folder("icon " + std::to_string(n));
    kind.make(folder + "/icons/x.png");
    EXPECT_EQ(Draw(folder, std::string("an icon as ") + kind.name), noIcon) << kind.name;
  }
}

// A sparse file of size bytes that begins with head.
void WriteSparse(const std::string& path, const std::string& head, off_t size) {
  test::WriteFile(path, head);
  ASSERT_EQ(truncate(path.c_str(), size), 0);
}

TEST_F(OutsideInputTest, FilesPastTheSizeLimitCountAsUnreadable) {
  constexpr size_t kJsonLimit = 16 * 1024 * 1024;
  const auto padded = [](const std::string& document, size_t size) {
    return std::string(size - document.size(), ' ') + document;
  };
  const struct {
    const char* name;
    size_t size;
    bool read;
  } sizes[] = {{"exactly the limit", kJsonLimit, true}, {"a byte past the limit", kJsonLimit + 1, false}};
  for (const auto& size : sizes) {
    const std::string folder = Folder(std::string("json ") + size.name);
    test::WriteFile(folder + "/config.json", padded(R"({"sendDelay": 5})", size.size));
    test::WriteFile(folder + "/default.json", padded(R"({"actions": [{"name": "Duży"}]})", size.size));
    const BoundedRun run = Inspect({"config", folder});
    ExpectBounded(run, size.name);
    EXPECT_EQ(run.output.find("\"sendDelay\":5,") != std::string::npos, size.read) << size.name;
    EXPECT_EQ(run.output.find("\"name\":\"Du\\u017cy\"") != std::string::npos, size.read) << size.name;
  }

  // The limit's worth of the costliest shapes: values that are each one small node.
  const struct {
    const char* name;
    std::string element;
  } shapes[] = {{"numbers", "0"}, {"empty objects", "{}"}, {"one-element arrays", "[0]"}, {"short strings", "\"a\""}};
  for (const auto& shape : shapes) {
    std::string document = "{\"actions\": [";
    while (document.size() + 2 * shape.element.size() + 3 <= kJsonLimit) document += shape.element + ",";
    document += shape.element + "]}";
    ASSERT_LE(document.size(), kJsonLimit);
    const std::string path = root_.path() + "/" + shape.name + ".json";
    test::WriteFile(path, document);
    const BoundedRun run = Inspect({"wheels", path});
    ExpectBounded(run, shape.name, kLargestJsonPeakMb);
    // Read whole: the first 24 of those millions of functions make a wheel.
    EXPECT_EQ(run.output.substr(0, 22), "{\"wheels\":[{\"name\":\"\",") << shape.name;
    if (test::kSanitizedBuild) continue;
    // In little memory it reads the same: only its text and the wheel it yields are ever held.
    const BoundedRun scarce = Inspect({"wheels", path}, kScarceAddressSpaceMb);
    ExpectBounded(scarce, std::string(shape.name) + " in scarce memory", kLargestJsonPeakMb);
    EXPECT_EQ(scarce.exitCode, 0) << shape.name;
    EXPECT_EQ(scarce.output, run.output) << shape.name;
  }

  const std::string folder = Folder("icon past the limit");
  // A real image, made larger than the limit by zeros after its end.
  WriteSparse(folder + "/icons/x.png", test::PngImage(2, 2), 64 * 1024 * 1024 + 1);
  EXPECT_EQ(Draw(folder, "an icon file past the limit"), Draw(Folder("no icon"), "a missing icon"));
}

TEST_F(OutsideInputTest, ImageBombsAreRefusedBeforeTheirPixelsTakeMemory) {
  const struct {
    const char* name;
    std::string bytes;
    bool shown;
  } images[] = {
      {"a 69-byte PNG of 60000 x 60000", test::PngHeader(60000, 60000), false},
      {"a PNG one pixel too wide", test::PngImage(4097, 1), false},
      {"a PNG one pixel too high", test::PngImage(1, 4097), false},
      {"a PNG as wide as allowed", test::PngImage(4096, 1), true},
      {"a PNG as high as allowed", test::PngImage(1, 4096), true},
      {"a GIF of 65535 x 65535", test::GifHeader(65535, 65535), false},
      {"a BMP of 60000 x 60000", test::BmpHeader(60000, 60000), false},
      {"a BMP of 60000 x -60000 (top-down)", test::BmpHeader(60000, -60000), false},
      {"a JPEG of 60000 x 60000", test::JpegHeader(60000, 60000), false},
      {"a TIFF of 20000 x 20000", test::TiffHeader(20000, 20000), false},
      // Formats whose decoders allocate before they ask about the size are not read at all.
      {"an XPM of 60000 x 60000", test::XpmHeader(60000, 60000), false},
      {"an SVG of 60000 x 60000", test::SvgHeader(60000, 60000), false},
  };
  const std::string noIcon = Draw(Folder("no icon"), "a missing icon");
  int n = 0;
  for (const auto& image : images) {
    const std::string folder = Folder("bomb " + std::to_string(++n));
    test::WriteFile(folder + "/icons/x.png", image.bytes);
    const std::string drawn = Draw(folder, image.name);
    EXPECT_EQ(drawn != noIcon, image.shown) << image.name;
    EXPECT_EQ(drawn.substr(1, 3), "PNG") << image.name;
  }
}

}  // namespace
}  // namespace virelo
