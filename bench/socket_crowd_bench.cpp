// Legitimate virelo-send requests to a running virelo-engine while a crowd of local clients of
// the same user holds its socket: 120 idle connections that reconnect whenever the engine lets
// them go, and 120 slow clients that trickle one byte of a request every 100 ms and reconnect
// when dropped. Reports how many of 100 requests one after another were answered within 1 s,
// and how many of 100 requests sent at the same moment were answered at all.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "engine/platform/request_socket.h"
#include "tests/support/engine_process.h"
#include "tests/support/xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIdleClients = 120, kSlowClients = 120, kRequests = 100;

int Connect() {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, virelo::RequestSocketPath().c_str());
  connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return fd;
}

// The crowd, on a thread of its own until stopped.
class Crowd {
 public:
  Crowd() : thread_([this] { Run(); }) {}
  ~Crowd() {
    stop_ = true;
    thread_.join();
  }
  long reconnects() const { return reconnects_.load(); }

 private:
  struct Member {
    int fd;
    bool slow;
    Clock::time_point nextByte;
  };

  void Run() {
    std::vector<Member> members;
    for (int i = 0; i < kIdleClients + kSlowClients; ++i) members.push_back({Connect(), i >= kIdleClients, Clock::now()});
    // A status request's header, sent a byte at a time and never finished in time.
    const char header[12] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<size_t> sent(members.size(), 0);
    while (!stop_) {
      std::vector<pollfd> watched;
      for (const Member& member : members) watched.push_back({member.fd, POLLIN, 0});
      poll(watched.data(), watched.size(), 10);
      for (size_t i = 0; i < members.size(); ++i) {
        Member& member = members[i];
        if (watched[i].revents & (POLLIN | POLLHUP | POLLERR)) {
          char byte;
          if (recv(member.fd, &byte, 1, MSG_DONTWAIT) <= 0) {
            close(member.fd);
            member.fd = Connect();
            sent[i] = 0;
            ++reconnects_;
            continue;
          }
        }
        if (member.slow && Clock::now() >= member.nextByte && sent[i] < sizeof header - 1) {
          if (send(member.fd, header + sent[i], 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) ++sent[i];
          member.nextByte = Clock::now() + std::chrono::milliseconds(100);
        }
      }
    }
    for (const Member& member : members) close(member.fd);
  }

  std::atomic<bool> stop_{false};
  std::atomic<long> reconnects_{0};
  std::thread thread_;
};

// Milliseconds an answered status request took; negative when it was not answered.
double StatusRequestMs() {
  const Clock::time_point start = Clock::now();
  std::string answer;
  const virelo::RequestOutcome outcome = virelo::SendEngineRequest(virelo::RequestKind::Status, 0, {}, answer);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return outcome == virelo::RequestOutcome::Answered ? ms : -1;
}

void BM_RequestsUnderACrowd(benchmark::State& state) {
  virelo::test::XvfbServer xvfb;
  virelo::test::ScopedDisplay display{xvfb};
  const std::map<std::string, std::string> files = {{"config.json", "{\"gazeEnabled\":false,\"voiceEnabled\":false}"}};
  virelo::test::EngineProcess engine(files);
  for (auto _ : state) {
    Crowd crowd;
    // Let the crowd take its places and go round a few times.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<double> oneByOne;
    int withinOneSecond = 0;
    for (int i = 0; i < kRequests; ++i) {
      const double ms = StatusRequestMs();
      if (ms >= 0 && ms <= 1000) ++withinOneSecond;
      if (ms >= 0) oneByOne.push_back(ms);
    }
    std::vector<double> together(kRequests);
    {
      std::vector<std::thread> senders;
      for (int i = 0; i < kRequests; ++i) senders.emplace_back([&, i] { together[i] = StatusRequestMs(); });
      for (std::thread& sender : senders) sender.join();
    }
    int answeredTogether = 0;
    double slowestTogether = 0;
    for (const double ms : together) {
      if (ms < 0) continue;
      ++answeredTogether;
      slowestTogether = std::max(slowestTogether, ms);
    }
    state.counters["one_by_one_within_1s"] = withinOneSecond;
    state.counters["one_by_one_median_ms"] = oneByOne.empty() ? -1 : virelo::bench::Median(oneByOne);
    state.counters["together_answered"] = answeredTogether;
    state.counters["together_slowest_ms"] = slowestTogether;
    state.counters["crowd_reconnects"] = static_cast<double>(crowd.reconnects());
  }
}
BENCHMARK(BM_RequestsUnderACrowd)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return virelo::bench::RunBenchmarks(argc, argv) ? 0 : 1; }
