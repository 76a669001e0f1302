// The engine's request socket: $XDG_RUNTIME_DIR/virelo/engine.sock, a Unix stream socket in a
// folder only its user may enter. One request per connection, framed as request_framing.h
// tells; the engine closes the connection after the answer.
// A request from another user, one above the limit, or one that is not complete within a short
// deadline ends with the connection closed and no answer. Hundreds of clients are served at once,
// none of them waited for.
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <list>
#include <string>

#include "engine/platform/request_framing.h"
#include "engine/platform/request_socket.h"

namespace virelo {

namespace {

// A client that means it sends its request at once; these only end the ones that never do. One
// that has sent nothing at all gets the shorter wait: an idle connection is what a crowd holds.
constexpr gint64 kClientDeadlineUs = 1000 * 1000;
constexpr gint64 kSilentClientDeadlineUs = 250 * 1000;
// Far more than one user's programs need at once, well below the descriptors a process has; when
// they are all taken the oldest silent connection makes room, so a crowd of idle connections
// never locks out a request.
constexpr size_t kMaxClients = 384;
// A deferred answer the client has long stopped waiting for is not sent any more.
constexpr guint kDeferredAnswerDeadlineMs = 10 * 1000;

struct Client {
  int fd = -1;
  RequestReader request;
  gint64 acceptedUs = 0;
  GSource* readable = nullptr;
  GSource* deadline = nullptr;
  // Not 0 while the answer is deferred.
  uint64_t ticket = 0;

  bool Silent() const { return request.Empty(); }
};

struct Server {
  int fd = -1;
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  RequestHandler handler = nullptr;
  GMainContext* context = nullptr;
  GSource* acceptable = nullptr;
  std::list<Client> clients;
  // The client whose request the handler is answering now, and the last ticket given out.
  Client* answering = nullptr;
  uint64_t lastTicket = 0;
};

Server server;

void Report(const std::string& line) { std::fprintf(stderr, "Virelo: %s\n", line.c_str()); }

void DestroySource(GSource*& source) {
  if (source == nullptr) return;
  g_source_destroy(source);
  g_source_unref(source);
  source = nullptr;
}

void Close(std::list<Client>::iterator client) {
  DestroySource(client->readable);
  DestroySource(client->deadline);
  close(client->fd);
  server.clients.erase(client);
}

std::list<Client>::iterator Find(int fd) {
  for (auto it = server.clients.begin(); it != server.clients.end(); ++it) {
    if (it->fd == fd) return it;
  }
  return server.clients.end();
}

// The answer is small and the socket's buffer empty, so one non-blocking send takes it whole;
// a client that is not reading loses it rather than holding the engine.
void SendAnswer(const Client& client, std::string_view text) {
  const std::string frame = AnswerFrame(text);
  ssize_t sent;
  do {
    sent = send(client.fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
}

// False when answered; true when the handler deferred the answer.
bool Answer(Client& client) {
  const RequestReader& request = client.request;
  server.answering = &client;
  const std::string text = server.handler(request.kind(), request.number(), request.data());
  server.answering = nullptr;
  if (client.ticket != 0) return true;
  SendAnswer(client, text);
  return false;
}

// False once the connection is done with, answered or not.
bool ReadRequest(Client& client) {
  for (;;) {
    // A client waiting for a deferred answer has nothing more to say.
    if (client.ticket != 0) return true;
    switch (client.request.state()) {
      case RequestReader::State::Complete: return Answer(client);
      case RequestReader::State::TooLarge: return false;
      case RequestReader::State::Incomplete: break;
    }
    char buffer[4096];
    const ssize_t n = recv(client.fd, buffer, std::min(sizeof buffer, client.request.Wanted()), MSG_DONTWAIT);
    if (n > 0) {
      client.request.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
}

gboolean OnClientDeadline(gpointer data);

GSource* Attach(GSource* source, GSourceFunc callback, gpointer data) {
  g_source_set_callback(source, callback, data, nullptr);
  g_source_attach(source, server.context);
  return source;
}

// The deadline from the connection's start: the short one while nothing came, else the full one.
void ArmDeadline(Client& client) {
  DestroySource(client.deadline);
  const gint64 limit = client.Silent() ? kSilentClientDeadlineUs : kClientDeadlineUs;
  const gint64 leftMs = std::max<gint64>(0, (client.acceptedUs + limit - g_get_monotonic_time()) / 1000);
  client.deadline = Attach(g_timeout_source_new(static_cast<guint>(leftMs)), OnClientDeadline,
                           GINT_TO_POINTER(client.fd));
}

// False once the connection is done with; the deadline follows the client's first bytes, and a
// deferred answer stops the reading.
bool Serve(Client& client) {
  const bool wasSilent = client.Silent();
  if (!ReadRequest(client)) return false;
  if (client.ticket != 0) {
    DestroySource(client.readable);
    DestroySource(client.deadline);
    client.deadline = Attach(g_timeout_source_new(kDeferredAnswerDeadlineMs), OnClientDeadline,
                             GINT_TO_POINTER(client.fd));
  } else if (wasSilent && !client.Silent()) {
    ArmDeadline(client);
  }
  return true;
}

gboolean OnClientReadable(gint fd, GIOCondition, gpointer) {
  const auto client = Find(fd);
  if (client == server.clients.end()) return G_SOURCE_REMOVE;
  if (!Serve(*client)) Close(client);
  return G_SOURCE_CONTINUE;  // a closed client's source is destroyed already
}

gboolean OnClientDeadline(gpointer data) {
  const auto client = Find(GPOINTER_TO_INT(data));
  if (client != server.clients.end()) Close(client);
  return G_SOURCE_REMOVE;
}

bool SameUser(int fd) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// Room for one more: the oldest connection that has sent nothing goes, else the oldest of all
// (the nearest to its deadline anyway). False when there is nobody to drop.
bool DropOldest() {
  if (server.clients.empty()) return false;
  auto victim = std::find_if(server.clients.begin(), server.clients.end(), [](const Client& c) { return c.Silent(); });
  Close(victim != server.clients.end() ? victim : server.clients.begin());
  return true;
}

gboolean OnAcceptable(gint, GIOCondition, gpointer) {
  for (;;) {
    const int fd = accept4(server.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors: the oldest silent connection makes room, or the new one waits.
      if ((errno == EMFILE || errno == ENFILE) && DropOldest()) continue;
      return G_SOURCE_CONTINUE;
    }
    if (!SameUser(fd)) {
      close(fd);
      continue;
    }
    if (server.clients.size() >= kMaxClients) DropOldest();
    Client& client = server.clients.emplace_back();
    client.fd = fd;
    client.acceptedUs = g_get_monotonic_time();
    // Most clients have sent their request by the time they are taken.
    if (!Serve(client)) {
      Close(std::prev(server.clients.end()));
      continue;
    }
    if (client.ticket != 0) continue;
    client.readable = Attach(g_unix_fd_source_new(fd, G_IO_IN), G_SOURCE_FUNC(OnClientReadable), nullptr);
    if (client.deadline == nullptr) ArmDeadline(client);
  }
}

// The folder exists, is ours and private; false, with a line said, when it cannot be.
bool PrivateFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    Report("cannot create " + folder + ": " + std::strerror(errno) + "; no file hand-over");
    return false;
  }
  struct stat facts {};
  if (lstat(folder.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode) || facts.st_uid != getuid()) {
    Report(folder + " is not a folder of this user; no file hand-over");
    return false;
  }
  if ((facts.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
    Report("cannot make " + folder + " private; no file hand-over");
    return false;
  }
  return true;
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Whether an engine answers at path: a socket file nobody listens on is what a crashed engine
// leaves behind.
bool SomeoneListens(const sockaddr_un& address) {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const int result = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const bool listening = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
  close(probe);
  return listening;
}

}  // namespace

std::string RequestSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return {};
  return std::string(runtime) + "/virelo/engine.sock";
}

void StartRequestSocket(RequestHandler handler) {
  if (server.fd >= 0) return;
  const std::string path = RequestSocketPath();
  if (path.empty()) {
    Report("XDG_RUNTIME_DIR is not set; no file hand-over from other programs");
    return;
  }
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    Report("the path " + path + " is too long for a socket; no file hand-over");
    return;
  }
  if (!PrivateFolder(path.substr(0, path.rfind('/')))) return;
  const sockaddr_un address = AddressOf(path);
  struct stat facts {};
  if (lstat(path.c_str(), &facts) == 0) {
    if (!S_ISSOCK(facts.st_mode)) {
      Report(path + " is not a socket; no file hand-over");
      return;
    }
    if (SomeoneListens(address)) {
      Report("another engine is running and takes the file hand-over at " + path);
      return;
    }
    unlink(path.c_str());
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      chmod(path.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0 || stat(path.c_str(), &facts) != 0) {
    Report("cannot listen at " + path + ": " + std::strerror(errno) + "; no file hand-over");
    if (fd >= 0) close(fd);
    return;
  }
  server.fd = fd;
  server.path = path;
  server.device = facts.st_dev;
  server.inode = facts.st_ino;
  server.handler = handler;
  server.context = g_main_context_ref_thread_default();
  server.acceptable = Attach(g_unix_fd_source_new(fd, G_IO_IN), G_SOURCE_FUNC(OnAcceptable), nullptr);
}

bool RequestAnswerMayWait() { return server.answering != nullptr; }

uint64_t DeferRequestAnswer() {
  if (server.answering == nullptr) return 0;
  if (server.answering->ticket == 0) server.answering->ticket = ++server.lastTicket;
  return server.answering->ticket;
}

void AnswerDeferredRequest(uint64_t ticket, std::string_view text) {
  if (ticket == 0) return;
  for (auto client = server.clients.begin(); client != server.clients.end(); ++client) {
    if (client->ticket != ticket) continue;
    SendAnswer(*client, text);
    Close(client);
    return;
  }
}

void StopRequestSocket() {
  if (server.fd < 0) return;
  while (!server.clients.empty()) Close(server.clients.begin());
  DestroySource(server.acceptable);
  // Only our own file: never one that another engine put there meanwhile.
  struct stat facts {};
  if (stat(server.path.c_str(), &facts) == 0 && facts.st_dev == server.device && facts.st_ino == server.inode) {
    unlink(server.path.c_str());
  }
  close(server.fd);
  server.fd = -1;
  g_main_context_unref(server.context);
  server.context = nullptr;
}

}  // namespace virelo
