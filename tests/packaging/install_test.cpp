// cmake --install into a fresh prefix, then the installed programs run as a user meets them:
// the program folder read-only and the build folder out of reach.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/run_command.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"
#include "tests/support/xvfb.h"

namespace virelo {
namespace {

namespace fs = std::filesystem;

// Polls until done() holds, for up to 30 seconds on a clock that changes to the system time do not
// move. The deadline is looked at only after done() has said no, so it is asked at least once, and
// a state that comes true during the last sleep still counts.
bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The width and height a PNG file declares, or 0 x 0 when it is none.
std::pair<int, int> PngSize(const std::string& path) {
  const std::string bytes = test::ReadFile(path);
  // The signature takes bytes 0 to 7, the first chunk's length 8 to 11 and its type 12 to 15.
  // Width and height follow at 16 and 20, so 24 bytes are the least that both reads need.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto number = [&](size_t at) {
    // Each byte becomes unsigned before the shift: where char is signed, 0x80 would otherwise turn
    // negative and set every higher bit. The high byte comes first, so 00 00 01 00 gives 1 << 8 =
    // 256.
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  return {number(16), number(20)};
}

// Every run path an ELF file names (RUNPATH and RPATH entries, split at the colons).
std::vector<std::string> RunPaths(const std::string& file) {
  std::vector<std::string> paths;
  std::istringstream lines(test::RunCommand("readelf -d '" + file + "'").output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(RUNPATH)") == std::string::npos && line.find("(RPATH)") == std::string::npos) continue;
    // readelf puts the value in square brackets. With them at 10 and 18 this takes 18 - 10 - 1 = 7
    // characters from 11 on, such as $ORIGIN.
    std::istringstream list(line.substr(line.find('[') + 1, line.rfind(']') - line.find('[') - 1));
    for (std::string path; std::getline(list, path, ':');) paths.push_back(path);
  }
  return paths;
}

// Installs into a new prefix before each test. The members build on one another, so their order
// must stay: prefixRoot_ makes the folder, prefix_ extends its path and programFolder_ extends
// prefix_.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(prefixRoot_.path(), fs::perms(0755));
    const test::CommandRun install = test::RunCommand(std::string(VIRELO_CMAKE_COMMAND) + " --install " +
                                                      VIRELO_BUILD_FOLDER + " --prefix '" + prefix_ + "' 2>&1");
    // A fatal failure in SetUp() keeps the test body from running, so no test looks at half an
    // install.
    ASSERT_EQ(install.exitCode, 0) << install.output;
  }

  test::TempFolder prefixRoot_;
  const std::string prefix_ = prefixRoot_.path() + "/usr";
  const std::string programFolder_ = prefix_ + "/lib/virelo";
};

TEST_F(InstallTest, ThePrefixGetsTheProgramFolderTheLinkTheMenuEntryAndTheIcons) {
  for (const char* program : {"virelo", "virelo-engine", "virelo-inspect", "virelo-send", "virelo-voice-host", "virelo-gaze-host"}) {
    EXPECT_EQ(access((programFolder_ + "/" + program).c_str(), X_OK), 0) << program;
  }
  EXPECT_TRUE(fs::is_regular_file(programFolder_ + "/libvirelo-engine.so"));
  // The list comes from the source folder itself, so a new data file is checked without a change
  // here.
  for (const auto& entry : fs::recursive_directory_iterator(VIRELO_SOURCE_DIR "/data")) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), VIRELO_SOURCE_DIR "/data").string();
    EXPECT_EQ(test::ReadFile(programFolder_ + "/" + name), test::ReadFile(entry.path().string())) << name;
  }

  // Must be fatal: read_symlink() throws on anything but a link. The relative target resolves from
  // bin, so it still leads to the program after the whole prefix moves.
  ASSERT_TRUE(fs::is_symlink(prefix_ + "/bin/virelo"));
  EXPECT_EQ(fs::read_symlink(prefix_ + "/bin/virelo"), "../lib/virelo/virelo");

  const std::string entry = prefix_ + "/share/applications/virelo.desktop";
  const test::CommandRun validation = test::RunCommand("desktop-file-validate '" + entry + "' 2>&1");
  EXPECT_EQ(validation.exitCode, 0);
  // The validator can print warnings and still exit with 0, so its output has to be empty as well.
  EXPECT_EQ(validation.output, "");
  const std::string text = test::ReadFile(entry);
  for (const std::string line : {"Name=Virelo\n", "Categories=Utility;Accessibility;\n", "Icon=virelo\n"}) {
    // The leading newline ties the match to the start of a line; without it GenericName=Virelo
    // would pass for Name=Virelo.
    EXPECT_NE(text.find("\n" + line), std::string::npos) << line;
  }
  EXPECT_NE(text.find("\nExec=\"" + prefix_ + "/bin/virelo\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nComment="), std::string::npos);
  EXPECT_NE(text.find("\nComment[pl]=Sterowanie komputerem bez użycia rąk"), std::string::npos);

  for (const int size : {16, 24, 32, 48, 64, 256}) {
    const std::string icon =
        prefix_ + "/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/virelo.png";
    EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
  }

  // Only run paths relative to the binary itself: the prefix can move, the build folder can go.
  size_t binaries = 0;
  for (const auto& file : fs::directory_iterator(programFolder_)) {
    // The ELF mark is split in two literals because E is a hex digit and would be read as part of
    // the \x7f escape.
    if (!file.is_regular_file() || test::ReadFile(file.path().string()).compare(0, 4, "\x7f" "ELF") != 0) continue;
    ++binaries;
    for (const std::string& path : RunPaths(file.path().string())) {
      EXPECT_TRUE(path.starts_with("$ORIGIN")) << file.path() << " runs from " << path;
    }
  }
  // Keeps the loop from passing because it found nothing to check.
  EXPECT_GE(binaries, 4u);
}

TEST_F(InstallTest, TheInstalledProgramsWorkWithTheBuildFolderAway) {
  if (!test::CanSandbox()) GTEST_SKIP() << "needs root and mount namespaces for read-only mounts";
  test::XvfbServer xvfb;
  test::TempFolder user;
  const std::string config = user.path() + "/config", runtime = user.path() + "/runtime", work = user.path() + "/work";
  for (const std::string& folder : {config, runtime, work}) fs::create_directory(folder);
  fs::permissions(runtime, fs::perms(0700));
  test::Sandbox sandbox;
  // An installed program folder belongs to the system: the user cannot write there.
  sandbox.readOnly = {prefix_};
  sandbox.hidden = {VIRELO_BUILD_FOLDER};
  sandbox.workingFolder = work;
  sandbox.environment = {{"HOME", user.path()},
                         {"XDG_CONFIG_HOME", config},
                         {"XDG_RUNTIME_DIR", runtime},
                         {"DISPLAY", xvfb.display()},
                         {"QT_QPA_PLATFORM", "xcb"},
                         {"XDG_SESSION_TYPE", std::nullopt},
                         {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}};

  const auto [code, output] = test::RunSandboxed(sandbox, {programFolder_ + "/virelo-inspect", "config"});
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find(R"("wheels":[{"name":"Kolo 1")"), std::string::npos) << output;
  EXPECT_TRUE(fs::is_regular_file(config + "/virelo/config.json"));
  // Replaces the file the first run made, so it has to come after the check above and before the
  // panel starts.
  test::WriteFile(config + "/virelo/config.json", R"({ "gazeEnabled": false, "voiceEnabled": false })");

  test::SandboxedProcess panel(sandbox, {prefix_ + "/bin/virelo"});
  test::XTestClient desktop(xvfb.display());
  // Qt may map a window of the class before it has its title: wait for the titled main window.
  const auto mainWindowShown = [&] {
    for (const test::WindowFacts& window : desktop.WindowsOfClass("Virelo"))
      if (window.title == "Virelo") return true;
    return false;
  };
  // Wait(0) gives -1 while the panel runs, so a panel that dies early ends the wait at once
  // instead of after 30 seconds. The check after it tells the two endings apart and shows the
  // output.
  const bool started = WaitFor([&] {
    return panel.Wait(0) != -1 ||
           (mainWindowShown() && desktop.WindowsOfClass("RadialOverlayWheel").size() == 1);
  });
  ASSERT_TRUE(started);
  ASSERT_EQ(panel.Wait(0), -1) << panel.Output();
  // The panel works in the configuration folder too, and has written nothing anywhere else.
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(panel.pid()) + "/cwd"), config + "/virelo");
  EXPECT_TRUE(fs::is_empty(work));
  EXPECT_TRUE(fs::is_regular_file(config + "/virelo/default.json"));
  kill(panel.pid(), SIGTERM);
  EXPECT_NE(panel.Wait(), -1);
}

}  // namespace
}  // namespace virelo
