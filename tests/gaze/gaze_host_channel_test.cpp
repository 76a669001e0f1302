// virelo-gaze-host's side of the channel, spoken to as the engine does.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/config/text.h"
#include "engine/gaze/gaze_host_protocol.h"
#include "engine/platform/helper_frames.h"
#include "engine/platform/helper_process.h"
#include "tests/support/standin_tracker_driver.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using test::StandInTracker;

TEST(GazeHostChannel, AnEngineThatReadsLateFindsTheLatestPointBehindOnlyAFewOlderOnes) {
  test::TempFolder folder;
  StandInTracker tracker;
  StandInTracker::InstallInto(folder.path());
  tracker.Say("pace 0");
  tracker.Say("point 1 0.1 0.1");
  HelperProcess host;
  ASSERT_TRUE(host.Start(FromUtf8(VIRELO_PROGRAM_FOLDER "/virelo-gaze-host")));
  GazeLibrarySearch search;
  search.programFolder = FromUtf8(folder.path());
  search.fixedFolders = {};
  std::string request;
  AppendGazeStart(request, search);
  const std::atomic<bool> stop{false};
  ASSERT_EQ(host.Send(request, {}, stop), HelperProcess::Transfer::Complete);

  // Nothing is read while the library delivers thousands of points, then a new one.
  const std::string kProcess = "tobii_device_process_callbacks";
  ASSERT_TRUE(tracker.WaitForCalls(kProcess, 3000, 20000));
  tracker.Say("point 1 0.75 0.25");
  // The 200 further calls are counted from the moment after the new point was set, so it has
  // surely been delivered before reading begins.
  ASSERT_TRUE(tracker.WaitForCalls(kProcess, tracker.Count(kProcess) + 200, 20000));

  FrameReader reader(kMaxGazeReportBytes);
  int olderPoints = 0;
  bool latestSeen = false;
  char buffer[256];
  while (!latestSeen) {
    const long got = host.ReceiveSome(buffer, sizeof buffer, 5000);
    ASSERT_GT(got, 0) << "the helper went quiet";
    reader.Append(std::string_view(buffer, static_cast<size_t>(got)));
    while (const std::optional<Frame> frame = reader.Next()) {
      const std::optional<GazeHostEvent> event = DecodeGazeReport(*frame);
      ASSERT_TRUE(event.has_value());
      // Status and other reports may come in between and don't count as older points.
      if (event->kind != GazeReport::Point) continue;
      // Points travel in ten-thousandths: 0.75 and 0.25 arrive as 7500 and 2500, the earlier 0.1
      // as 1000.
      if (event->x == 7500 && event->y == 2500) {
        latestSeen = true;
        break;
      }
      EXPECT_EQ(event->x, 1000);
      ++olderPoints;
    }
  }
  EXPECT_LT(olderPoints, 50);
}

}  // namespace
}  // namespace virelo
