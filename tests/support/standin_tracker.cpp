// A stand-in for the eye tracker's vendor library: the same C interface, driven by a script file
// that the test appends to ($VIRELO_TRACKER_SCRIPT), every call written to a log file
// ($VIRELO_TRACKER_LOG) as "<monotonic ms> <function> <arguments> => <result>". When
// $VIRELO_TRACKER_STAMP names a file, the first delivery of each new point writes the monotonic
// nanoseconds at which it was handed to the callback there (8 bytes), for latency benchmarks.
//
// Script lines, read as they arrive:
//   urls [URL...]          the trackers reported (default: one, "tobii-ttp://standin-1")
//   result FUNCTION VALUE  what FUNCTION returns from now on (default 0)
//   point VALID X Y        the point each processing of callbacks delivers from now on
//   nopoint                no more points
//   pace MS                how long each wait takes (default 5)
//   quiet                  waits and processing are no longer logged
//   release                a blocked wait returns (the blocking build only)
//   crash FUNCTION         FUNCTION aborts the process when called; "crash load" aborts as the
//                          library loads (the script is read then), after logging "load"
//   hang FUNCTION          FUNCTION never returns
//
// Builds: STANDIN_WITHOUT_OPTIONAL leaves out reconnect and unsubscribe; STANDIN_WITHOUT_NEEDED
// leaves out processing of callbacks; STANDIN_BLOCKING_WAIT makes every wait block until release.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct GazePoint {
  int64_t timestampUs;
  int validity;
  float position[2];
};
static_assert(offsetof(GazePoint, validity) == 8 && offsetof(GazePoint, position) == 12);

using UrlReceiver = void (*)(const char* url, void* userData);
using GazeCallback = void (*)(const GazePoint* point, void* userData);

int apiToken, deviceToken;

struct StandIn {
  std::mutex mutex;
  std::string scriptPath, logPath, stampPath;
  off_t scriptOffset = 0;
  std::string partialLine;
  int64_t lastRead = -1;

  std::vector<std::string> urls{"tobii-ttp://standin-1"};
  std::map<std::string, int> results;
  bool hasPoint = false;
  bool pointIsNew = false;
  std::atomic<int64_t>* stamp = nullptr;
  GazePoint point{};
  int paceMs = 5;
  bool quiet = false;
  bool released = false;
  std::string crashIn, hangIn;
  GazeCallback callback = nullptr;
  void* callbackData = nullptr;
  int64_t pointsDelivered = 0;
};

StandIn& State() {
  static auto* state = [] {
    auto* s = new StandIn;
    if (const char* script = std::getenv("VIRELO_TRACKER_SCRIPT")) s->scriptPath = script;
    if (const char* log = std::getenv("VIRELO_TRACKER_LOG")) s->logPath = log;
    if (const char* stamp = std::getenv("VIRELO_TRACKER_STAMP")) s->stampPath = stamp;
    return s;
  }();
  return *state;
}

int64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

void Apply(StandIn& s, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "urls") {
    s.urls.clear();
    for (std::string url; words >> url;) s.urls.push_back(url);
  } else if (command == "result") {
    std::string function;
    int value = 0;
    words >> function >> value;
    s.results[function] = value;
  } else if (command == "point") {
    std::string x, y;
    words >> s.point.validity >> x >> y;
    s.point.position[0] = std::strtof(x.c_str(), nullptr);
    s.point.position[1] = std::strtof(y.c_str(), nullptr);
    s.hasPoint = true;
    s.pointIsNew = true;
  } else if (command == "nopoint") {
    s.hasPoint = false;
  } else if (command == "pace") {
    words >> s.paceMs;
  } else if (command == "quiet") {
    s.quiet = true;
  } else if (command == "release") {
    s.released = true;
  } else if (command == "crash") {
    words >> s.crashIn;
  } else if (command == "hang") {
    words >> s.hangIn;
  }
}

// Takes in what the test appended, at most every 2 ms so that a fast stream stays cheap.
void ReadScript(StandIn& s, bool now = false) {
  const int64_t time = NowMs();
  if (s.scriptPath.empty() || (!now && s.lastRead >= 0 && time - s.lastRead < 2)) return;
  s.lastRead = time;
  const int fd = open(s.scriptPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[4096];
  ssize_t n;
  while ((n = pread(fd, buffer, sizeof buffer, s.scriptOffset)) > 0) {
    s.scriptOffset += n;
    s.partialLine.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  size_t end;
  while ((end = s.partialLine.find('\n')) != std::string::npos) {
    Apply(s, s.partialLine.substr(0, end));
    s.partialLine.erase(0, end + 1);
  }
}

void Log(StandIn& s, const std::string& function, const std::string& arguments, int result) {
  if (s.logPath.empty()) return;
  const std::string line =
      std::to_string(NowMs()) + " " + function + " " + arguments + " => " + std::to_string(result) + "\n";
  const int fd = open(s.logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (write(fd, line.data(), line.size()) < 0) std::perror("stand-in tracker log");
  close(fd);
}

// The call's scripted result, after taking in the script and logging the call.
int Called(StandIn& s, const std::string& function, const std::string& arguments, bool hot = false) {
  ReadScript(s, !hot);
  const auto scripted = s.results.find(function);
  const int result = scripted == s.results.end() ? 0 : scripted->second;
  if (!(hot && s.quiet)) Log(s, function, arguments, result);
  if (s.crashIn == function) std::abort();
  while (s.hangIn == function) pause();
  return result;
}

// The stamp file stays mapped, so that stamping costs no system call between the clock and the
// callback.
[[maybe_unused]] void WriteStamp(StandIn& s) {
  if (s.stampPath.empty() || !s.pointIsNew) return;
  s.pointIsNew = false;
  if (s.stamp == nullptr) {
    const int fd = open(s.stampPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ftruncate(fd, sizeof(int64_t)) != 0) return;
    void* mapped = mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return;
    s.stamp = static_cast<std::atomic<int64_t>*>(mapped);
  }
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  s.stamp->store(static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec);
}

const char* Check(const void* handle, const void* token) { return handle == token ? "ok" : "bad"; }

std::string OwnPath() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&OwnPath), &info) == 0 || info.dli_fname == nullptr) return "?";
  return info.dli_fname;
}

}  // namespace

__attribute__((constructor)) void CrashOnLoadWhenAsked() {
  StandIn& s = State();
  std::lock_guard lock(s.mutex);
  ReadScript(s, true);
  if (s.crashIn != "load") return;
  Log(s, "load", "crash", 0);
  std::abort();
}

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

STANDIN_EXPORT int tobii_api_create(void** api, const void* customAlloc, const void* customLog) {
  StandIn& s = State();
  std::lock_guard lock(s.mutex);
  const int result = Called(s, "tobii_api_create",
                            std::string("alloc=") + (customAlloc ? "set" : "none") + " log=" +
                                (customLog ? "set" : "none") + " from=" + OwnPath());
  if (result == 0 && api != nullptr) *api = &apiToken;
  return result;
}

STANDIN_EXPORT int tobii_api_destroy(void* api) {
  StandIn& s = State();
  std::lock_guard lock(s.mutex);
  return Called(s, "tobii_api_destroy", std::string("api=") + Check(api, &apiToken));
}

STANDIN_EXPORT int tobii_enumerate_local_device_urls(void* api, UrlReceiver receiver, void* userData) {
  StandIn& s = State();
  std::vector<std::string> urls;
  {
    std::lock_guard lock(s.mutex);
    // The buffer is 256 bytes: the sanitizer build catches a smaller one here.
    int zeroed = 0;
    if (userData != nullptr) {
      const auto* bytes = static_cast<const unsigned char*>(userData);
      while (zeroed < 256 && bytes[zeroed] == 0) ++zeroed;
    }
    const int result = Called(s, "tobii_enumerate_local_device_urls",
                              std::string("api=") + Check(api, &apiToken) + " zeroed=" + std::to_string(zeroed));
    if (result != 0) return result;
    urls = s.urls;
  }
  for (const std::string& url : urls) receiver(url.c_str(), userData);
  return 0;
}

STANDIN_EXPORT int tobii_device_create(void* api, const char* url, int fieldOfUse, void** device) {
  StandIn& s = State();
  std::lock_guard lock(s.mutex);
  const int result = Called(s, "tobii_device_create",
                            std::string("api=") + Check(api, &apiToken) + " url=" + (url ? url : "null") +
                                " field=" + std::to_string(fieldOfUse));
  if (result == 0 && device != nullptr) *device = &deviceToken;
  return result;
}

STANDIN_EXPORT int tobii_device_destroy(void* device) {
  StandIn& s = State();
  std::lock_guard lock(s.mutex);
  return Called(s, "tobii_device_destroy", std::string("device=") + Check(device, &deviceToken));
}

#ifndef STANDIN_WITHOUT_OPTIONAL
STANDIN_EXPORT int tobii_device_reconnect(void* device) {
  StandIn& s = State();
  std::lock_guard lock(s.mutex);
  return Called(s, "tobii_device_reconnect", std::string("device=") + Check(device, &deviceToken));
}

STANDIN_EXPORT int tobii_gaze_point_unsubscribe(void* device) {
  StandIn& s = State();
  std::lock_guard lock(s.mutex);
  s.callback = nullptr;
  return Called(s, "tobii_gaze_point_unsubscribe", std::string("device=") + Check(device, &deviceToken));
}
#endif

STANDIN_EXPORT int tobii_gaze_point_subscribe(void* device, GazeCallback callback, void* userData) {
  StandIn& s = State();
  std::lock_guard lock(s.mutex);
  const int result = Called(s, "tobii_gaze_point_subscribe",
                            std::string("device=") + Check(device, &deviceToken) + " callback=" +
                                (callback ? "set" : "none") + " user=" + (userData ? "set" : "none"));
  if (result == 0) {
    s.callback = callback;
    s.callbackData = userData;
  }
  return result;
}

STANDIN_EXPORT int tobii_wait_for_callbacks(int deviceCount, void* const* devices) {
  StandIn& s = State();
#ifdef STANDIN_BLOCKING_WAIT
  for (int waited = 0; waited < 30000; waited += 2) {
    {
      std::lock_guard lock(s.mutex);
      ReadScript(s, true);
      if (s.released) break;
    }
    SleepMs(2);
  }
#else
  int pace;
  {
    std::lock_guard lock(s.mutex);
    ReadScript(s);
    pace = s.paceMs;
  }
  if (pace > 0) SleepMs(pace);
#endif
  std::lock_guard lock(s.mutex);
  return Called(s, "tobii_wait_for_callbacks",
                "count=" + std::to_string(deviceCount) + " device=" +
                    (deviceCount == 1 && devices != nullptr ? Check(devices[0], &deviceToken) : "bad"),
                true);
}

#ifndef STANDIN_WITHOUT_NEEDED
STANDIN_EXPORT int tobii_device_process_callbacks(void* device) {
  StandIn& s = State();
  GazeCallback callback;
  void* userData;
  GazePoint point;
  {
    std::lock_guard lock(s.mutex);
    const int result = Called(s, "tobii_device_process_callbacks",
                              std::string("device=") + Check(device, &deviceToken) +
                                  " point=" + (s.hasPoint ? std::to_string(s.point.validity) : "none"),
                              true);
    if (result != 0 || !s.hasPoint || s.callback == nullptr) return result;
    callback = s.callback;
    userData = s.callbackData;
    point = s.point;
    point.timestampUs = ++s.pointsDelivered;
    WriteStamp(s);
  }
  callback(&point, userData);
  return 0;
}
#endif
