// The request socket against clients that misbehave, with the engine's side in this process.
#include "engine/platform/request_socket.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <vector>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

#include "tests/support/engine_process.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_test_client.h"

namespace virelo {
namespace {

// Counts the requests that reached Echo, so a test can prove that a refused or unfinished one did
// not.
std::atomic<int> handled{0};

std::string Echo(uint32_t kind, uint32_t number, std::string_view data) {
  ++handled;
  // The answer repeats what arrived: kind 2, number 7 and three bytes of data give "2 7 3".
  return std::to_string(kind) + " " + std::to_string(number) + " " + std::to_string(data.size());
}

struct Frame {
  uint32_t kind, number, length;
};

// Builds the 12 bytes that open a request, each value with its lowest byte first whatever the
// host's order: a length of 10 becomes 0A 00 00 00.
std::string Header(Frame frame) {
  std::string bytes;
  for (const uint32_t value : {frame.kind, frame.number, frame.length}) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  }
  return bytes;
}

class RequestSocketTest : public ::testing::Test {
 protected:
  RequestSocketTest() {
    // The socket's path follows from this variable, so it is set before a test starts the socket
    // or asks for its path.
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    handled = 0;
  }
  // Also runs after tests that stopped the socket themselves or never started it, and before the
  // runtime folder goes.
  ~RequestSocketTest() override { StopRequestSocket(); }

  std::string Folder() const { return runtime_.path() + "/virelo"; }
  // A client of our own that connects and then does only what the test tells it.
  int Connect() {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, RequestSocketPath().c_str());
    // The kernel completes a connection once it is queued at the listener, so this succeeds before
    // the loop has turned.
    EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
  }
  // A request answered while this thread's loop runs, as the engine's GUI thread runs it.
  RequestOutcome Request(RequestKind kind, std::string_view data, std::string& answer) {
    // The call blocks until the answer comes, and the answer needs this thread's loop; made
    // directly it would wait for itself. The fixed number 7 is the one seen in the expected
    // answers.
    auto result = std::async(std::launch::async, [&] { return SendEngineRequest(kind, 7, data, answer); });
    test::PumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return result.get();
  }
  // Whether the engine closed this client's connection without a word.
  bool ClosedWithoutAnswer(int fd) {
    auto read = std::async(std::launch::async, [fd] {
      char byte;
      return recv(fd, &byte, 1, 0);
    });
    test::PumpUntil([&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    // 0 is the end of the stream. A byte of answer gives 1 and a reset gives -1, and both count as
    // false.
    return read.get() == 0;
  }

  sockaddr_un Address() const {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, RequestSocketPath().c_str());
    return address;
  }
  // The runtime folder, the socket's folder and the socket (when there) open to every user.
  void OpenToEverybody() {
    ASSERT_EQ(chmod(runtime_.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(Folder().c_str(), 0777), 0);
    // Not asserted, because one test calls this before its server has bound the socket.
    chmod(RequestSocketPath().c_str(), 0777);
  }
  // A child process of user nobody that runs body and exits with its result.
  static pid_t AsNobody(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
      // The group changes first: once the user is no longer root, setgid would be refused. Exit
      // code 9 keeps this failure apart from those of the body.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(9);
      // _exit skips the exit handlers and buffered output that the child copied from the test
      // program.
      _exit(body());
    }
    return child;
  }

  test::TempFolder runtime_;
};

TEST_F(RequestSocketTest, APrivateSocketThatAnswersAndGoesAtTheStop) {
  // Made with wider permissions on purpose: the 0700 below shows that an existing folder is
  // tightened.
  mkdir(Folder().c_str(), 0755);
  StartRequestSocket(Echo);
  struct stat facts {};
  ASSERT_EQ(stat(Folder().c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(RequestSocketPath().c_str(), &facts), 0);
  EXPECT_TRUE(S_ISSOCK(facts.st_mode));
  EXPECT_EQ(facts.st_mode & 0777, 0600u);
  std::string answer;
  // Twelve characters but 14 bytes, as ż and ę take two each in UTF-8; the length counts bytes.
  EXPECT_EQ(Request(RequestKind::Text, "pokaż siatkę", answer), RequestOutcome::Answered);
  EXPECT_EQ(answer, "2 7 14");
  // Exactly the limit is still a request.
  EXPECT_EQ(Request(RequestKind::ActivateFile, std::string(kMaxRequestBytes, 'x'), answer), RequestOutcome::Answered);
  EXPECT_EQ(answer, "1 7 65536");
  StopRequestSocket();
  EXPECT_NE(stat(RequestSocketPath().c_str(), &facts), 0);
  EXPECT_EQ(Request(RequestKind::Status, "", answer), RequestOutcome::NotRunning);
}

TEST_F(RequestSocketTest, AnotherUserIsRefusedEvenWhereTheFolderLetsItIn) {
  if (geteuid() != 0) GTEST_SKIP() << "running a client as another user needs root";
  StartRequestSocket(Echo);
  // With the permissions out of the way the connection succeeds, and only the engine's own check
  // of the user is left to refuse it.
  OpenToEverybody();
  // A client of its own as another user: the engine closes without a word (or a reset).
  const pid_t client = AsNobody([this] {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = Address();
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 10;
    // A complete request without data, which would be answered if its sender were accepted.
    const std::string request = Header({3, 0, 0});
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return 11;
    char byte;
    return recv(fd, &byte, 1, 0) <= 0 ? 0 : 12;
  });
  int status = -1;
  // Polls instead of blocking, since the engine's side of the connection runs in this thread's
  // loop.
  test::PumpUntil([&] { return waitpid(client, &status, WNOHANG) == client; }, 10000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // virelo-send of that user does not even send: the folder is not that user's.
  const test::CommandRun refused = test::RunCommandPumping(
      "setpriv --reuid=65534 --regid=65534 --clear-groups " + test::SendCommand("say kliknij 2>&1"));
  EXPECT_EQ(refused.output, "virelo-send: " + Folder() + " is not a folder of this user (or is a link); nothing was sent\n");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(handled, 0);
  // The same command from the engine's own user is answered, though the folder is still open to
  // everybody: "kliknij" is 7 bytes.
  const test::CommandRun own = test::RunCommandPumping(test::SendCommand("say kliknij"));
  EXPECT_EQ(own.output, "2 0 7\n");
}

TEST_F(RequestSocketTest, TheClientSendsNothingThroughALinkedFolder) {
  // The engine's folder elsewhere and the runtime folder's entry a link to it.
  const std::string elsewhere = runtime_.path() + "/elsewhere";
  // The target is private and belongs to this user, so the link is the only reason to refuse.
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), Folder().c_str()), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (elsewhere + "/engine.sock").c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // A real listener, so a client that followed the link would find something to connect to.
  ASSERT_EQ(listen(listener, 4), 0);
  const test::CommandRun refused = test::RunCommand(test::SendCommand("status 2>&1"));
  EXPECT_EQ(refused.output, "virelo-send: " + Folder() + " is not a folder of this user (or is a link); nothing was sent\n");
  EXPECT_EQ(refused.exitCode, 2);
  close(listener);
}

TEST_F(RequestSocketTest, TheClientSendsNothingToAServerOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "listening as another user needs root";
  // The folder belongs to this user and passes the client's first check; the owner of the
  // listening process is what must stop it.
  ASSERT_EQ(mkdir(Folder().c_str(), 0700), 0);
  OpenToEverybody();
  // The child writes a byte here once it listens, so the client is not started too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t server = AsNobody([&] {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = Address();
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) return 10;
    const char byte = 1;
    if (write(ready[1], &byte, 1) != 1) return 11;
    pause();
    return 0;
  });
  // With this end closed, a child that dies early makes the read return 0 and the test fail
  // instead of hang.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  const test::CommandRun refused = test::RunCommand(test::SendCommand("status 2>&1"));
  EXPECT_EQ(refused.output, "virelo-send: the program listening at " + RequestSocketPath() +
                                " does not run as this user; nothing was sent\n");
  EXPECT_EQ(refused.exitCode, 2);
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
}

TEST_F(RequestSocketTest, ACrowdOfIdleConnectionsDoesNotLockOutARequest) {
  StartRequestSocket(Echo);
  // More than the engine serves at once, all connected before it takes any of them.
  std::vector<int> idle;
  for (int i = 0; i < 500; ++i) idle.push_back(Connect());
  std::string answer;
  // The 501st connection, behind all the idle ones, still has to get its answer.
  EXPECT_EQ(Request(RequestKind::Text, "dwa", answer), RequestOutcome::Answered);
  EXPECT_EQ(answer, "2 7 3");
  // Every idle one is let go in the end, without an answer.
  for (const int fd : idle) {
    EXPECT_TRUE(ClosedWithoutAnswer(fd));
    close(fd);
  }
  // The one request that was handled is the one with data.
  EXPECT_EQ(handled, 1);
}

// The ticket of the postponed request; 0 means none yet, and it is also what DeferRequestAnswer
// gives outside a handler.
uint64_t deferred = 0;
// A file hand-over is answered later; everything else at once.
std::string DeferFiles(uint32_t kind, uint32_t number, std::string_view data) {
  if (kind == 1) {
    deferred = DeferRequestAnswer();
    // This text must not reach the client, whose answer is the "1" given later.
    return "dropped";
  }
  return Echo(kind, number, data);
}

TEST_F(RequestSocketTest, ADeferredAnswerComesLaterAndOthersAreAnsweredMeanwhile) {
  StartRequestSocket(DeferFiles);
  EXPECT_EQ(DeferRequestAnswer(), 0u);
  std::string later;
  auto waiting = std::async(std::launch::async, [&] { return SendEngineRequest(RequestKind::ActivateFile, 1, "x", later); });
  // Runs the loop until the handler has the ticket, so the next request surely arrives while the
  // first is open.
  ASSERT_TRUE(test::PumpUntil([] { return deferred != 0; }));
  std::string answer;
  EXPECT_EQ(Request(RequestKind::Text, "dwa", answer), RequestOutcome::Answered);
  EXPECT_EQ(answer, "2 7 3");
  AnswerDeferredRequest(deferred, "1");
  test::PumpUntil([&] { return waiting.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
  EXPECT_EQ(waiting.get(), RequestOutcome::Answered);
  EXPECT_EQ(later, "1");
  // Once answered the ticket is spent.
  AnswerDeferredRequest(deferred, "2");
}

TEST_F(RequestSocketTest, OversizeDataIsRefusedWithoutBeingRead) {
  StartRequestSocket(Echo);
  const int fd = Connect();
  // Far more than the socket buffers hold: sending it all would need the engine to read it.
  const std::string request = Header({2, 0, 64 * 1024 * 1024}) + std::string(64 * 1024 * 1024, 'x');
  // Sends from another thread, because a full socket buffer blocks the sender while this thread
  // runs the loop.
  auto sent = std::async(std::launch::async, [&] {
    size_t total = 0;
    while (total < request.size()) {
      const ssize_t n = send(fd, request.data() + total, request.size() - total, MSG_NOSIGNAL);
      // Once the engine has closed its end the send fails; MSG_NOSIGNAL makes that an error
      // instead of a SIGPIPE that ends the program.
      if (n <= 0) break;
      total += static_cast<size_t>(n);
    }
    return total;
  });
  test::PumpUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
  // A total short of the whole shows that the engine closed without taking in the data.
  EXPECT_LT(sent.get(), request.size());
  close(fd);
  EXPECT_EQ(handled, 0);
  std::string answer;
  // The refusal cost only that connection: the next client is served.
  EXPECT_EQ(Request(RequestKind::Status, "", answer), RequestOutcome::Answered);
}

TEST_F(RequestSocketTest, SilentAndHalfClientsBlockNobody) {
  StartRequestSocket(Echo);
  const int silent = Connect();
  const int half = Connect();
  // Half of the 12 header bytes, so even the length is still unknown.
  const std::string part = Header({2, 0, 10}).substr(0, 6);
  ASSERT_EQ(send(half, part.data(), part.size(), MSG_NOSIGNAL), 6);
  const int halfData = Connect();
  // A whole header that promises 10 bytes, followed by only three.
  const std::string someData = Header({2, 0, 10}) + "abc";
  ASSERT_EQ(send(halfData, someData.data(), someData.size(), MSG_NOSIGNAL), static_cast<ssize_t>(someData.size()));
  // Answered while all three still wait; a server that waited for any of them never would.
  std::string answer;
  EXPECT_EQ(Request(RequestKind::Text, "dwa", answer), RequestOutcome::Answered);
  EXPECT_EQ(answer, "2 7 3");
  for (const int fd : {silent, half, halfData}) {
    EXPECT_TRUE(ClosedWithoutAnswer(fd));
    close(fd);
  }
  EXPECT_EQ(handled, 1);
}

TEST_F(RequestSocketTest, AStaleSocketIsReplacedAndALiveOneLeftAlone) {
  mkdir(Folder().c_str(), 0700);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, RequestSocketPath().c_str());
  // What a crashed engine leaves: the file of a socket nobody listens on.
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Closing does not remove the file: the name stays, but a connection to it is refused.
  close(stale);
  StartRequestSocket(Echo);
  std::string answer;
  EXPECT_EQ(Request(RequestKind::Status, "", answer), RequestOutcome::Answered);
  StopRequestSocket();

  const int live = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(live, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(live, 4), 0);
  struct stat before {}, after {};
  ASSERT_EQ(stat(RequestSocketPath().c_str(), &before), 0);
  testing::internal::CaptureStderr();
  StartRequestSocket(Echo);
  // Stopping must not remove a socket that this engine did not make.
  StopRequestSocket();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "Virelo: another engine is running and takes the file hand-over at " + RequestSocketPath() + "\n");
  ASSERT_EQ(stat(RequestSocketPath().c_str(), &after), 0);
  // The same inode means that the file was not removed and made again under its old name.
  EXPECT_EQ(after.st_ino, before.st_ino);
  close(live);
}

TEST_F(RequestSocketTest, WithoutARuntimeFolderThereIsNoSocket) {
  // Undoes what the fixture's constructor set.
  unsetenv("XDG_RUNTIME_DIR");
  testing::internal::CaptureStderr();
  StartRequestSocket(Echo);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Virelo: XDG_RUNTIME_DIR is not set; no file hand-over from other programs\n");
  std::string answer;
  // Called without running the loop: with no socket to reach, it has no answer to wait for.
  EXPECT_EQ(SendEngineRequest(RequestKind::Status, 0, "", answer), RequestOutcome::NotRunning);
}

}  // namespace
}  // namespace virelo
