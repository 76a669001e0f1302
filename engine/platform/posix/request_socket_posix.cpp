// The engine's request socket: $XDG_RUNTIME_DIR/virelo/engine.sock, a Unix stream socket in a
// folder only its user may enter.
//
// Framing, one request per connection, all numbers 32-bit little-endian:
//   request: kind, number, length, then length bytes of data (at most 64 KiB)
//   answer:  length, then length bytes of UTF-8 text; the engine closes the connection after it
// A request from another user, one above the limit, or one that is not complete within a short
// deadline ends with the connection closed and no answer.
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "engine/platform/request_socket.h"

namespace virelo {

namespace {

constexpr size_t kHeaderBytes = 12;
// A client that means it sends its request at once; this only ends the ones that never do.
constexpr guint kClientDeadlineMs = 1000;
// More at once are turned away, so that no client can use up the engine's descriptors.
constexpr size_t kMaxClients = 16;

struct Client {
  int fd = -1;
  std::string received;
  uint32_t kind = 0, number = 0, length = 0;
  bool headerRead = false;
  GSource* readable = nullptr;
  GSource* deadline = nullptr;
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
};

Server server;

void Report(const std::string& line) { std::fprintf(stderr, "Virelo: %s\n", line.c_str()); }

uint32_t ReadNumber(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

void AppendNumber(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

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
void Answer(const Client& client) {
  const std::string text = server.handler(client.kind, client.number, client.received);
  std::string frame;
  AppendNumber(frame, static_cast<uint32_t>(text.size()));
  frame += text;
  ssize_t sent;
  do {
    sent = send(client.fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
}

// False once the connection is done with, answered or not.
bool ReadRequest(Client& client) {
  for (;;) {
    const size_t wanted = client.headerRead ? client.length : kHeaderBytes;
    if (client.received.size() == wanted) {
      if (client.headerRead) {
        Answer(client);
        return false;
      }
      client.kind = ReadNumber(client.received, 0);
      client.number = ReadNumber(client.received, 4);
      client.length = ReadNumber(client.received, 8);
      if (client.length > kMaxRequestBytes) return false;
      client.headerRead = true;
      client.received.clear();
      client.received.reserve(client.length);
      continue;
    }
    char buffer[4096];
    const size_t chunk = std::min(sizeof buffer, wanted - client.received.size());
    const ssize_t n = recv(client.fd, buffer, chunk, MSG_DONTWAIT);
    if (n > 0) {
      client.received.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
}

gboolean OnClientReadable(gint fd, GIOCondition, gpointer) {
  const auto client = Find(fd);
  if (client == server.clients.end()) return G_SOURCE_REMOVE;
  if (ReadRequest(*client)) return G_SOURCE_CONTINUE;
  Close(client);
  return G_SOURCE_CONTINUE;  // the source is destroyed already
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

GSource* Attach(GSource* source, GSourceFunc callback, gpointer data) {
  g_source_set_callback(source, callback, data, nullptr);
  g_source_attach(source, server.context);
  return source;
}

gboolean OnAcceptable(gint, GIOCondition, gpointer) {
  for (;;) {
    const int fd = accept4(server.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return G_SOURCE_CONTINUE;
    }
    if (!SameUser(fd) || server.clients.size() >= kMaxClients) {
      close(fd);
      continue;
    }
    Client& client = server.clients.emplace_back();
    client.fd = fd;
    client.readable = Attach(g_unix_fd_source_new(fd, G_IO_IN), G_SOURCE_FUNC(OnClientReadable), nullptr);
    client.deadline = Attach(g_timeout_source_new(kClientDeadlineMs), OnClientDeadline, GINT_TO_POINTER(fd));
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
