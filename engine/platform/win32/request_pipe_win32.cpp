// The engine's request pipe: \\.\pipe\virelo-<user SID>, whose access list admits only its user,
// with the framing of the Linux socket (request_socket_posix.cpp): kind, number, length and the
// data in; length and UTF-8 text out; one request per connection. A file handed over with
// WM_COPYDATA to the RadialOverlayMain window takes the same road to the same answer.
#include <windows.h>
#include <sddl.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/request_socket.h"
#include "engine/platform/win32/pipe_io.h"
#include "engine/platform/win32/win32_context.h"

namespace virelo {

namespace {

// A client that means it sends its request at once; this only ends the ones that never do.
constexpr DWORD kClientDeadlineMs = 1000;
// The GUI thread answers at once unless it is busy; past this the client gets no answer.
constexpr DWORD kAnswerDeadlineMs = 5000;
// More at once are turned away, so that no client can pile up threads in the engine.
constexpr int kMaxClients = 16;
// Below the engine's own messages, which go to the hub.
constexpr UINT kAnswerRequestMessage = WM_USER + 1;

// A request on its way to the GUI thread and back; shared, so that a client thread that gave up
// waiting leaves nothing freed under the GUI thread.
struct PendingRequest {
  uint32_t kind = 0, number = 0;
  std::string data, answer;
  HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~PendingRequest() {
    if (answered != nullptr) CloseHandle(answered);
  }
};

struct PipeServer {
  std::atomic<bool> running{false};
  std::atomic<int> clients{0};
  HANDLE stop = nullptr;
};

PipeServer& Server() {
  // Reached by the listening and client threads, which may outlive a stop.
  static auto* server = new PipeServer;
  return *server;
}

void Report(const std::string& line) { std::fprintf(stderr, "Virelo: %s\n", line.c_str()); }

std::string UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  alignas(TOKEN_USER) char buffer[256];
  DWORD size = 0;
  std::string sid;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
    LPSTR text = nullptr;
    if (ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
      sid = text;
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return sid;
}

// Full access for the user alone; nobody else may even connect.
PSECURITY_DESCRIPTOR UserOnlyDescriptor(const std::string& sid) {
  const std::string sddl = "D:P(A;;GA;;;" + sid + ")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr);
  return descriptor;
}

HANDLE CreateInstance(const std::string& path, PSECURITY_DESCRIPTOR descriptor, bool first) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  // The first instance is created as the pipe's owner: another engine holding the name fails it.
  const DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  return CreateNamedPipeA(path.c_str(), openMode, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                          PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, &attributes);
}

void ServeClient(HANDLE pipe) {
  PipeIo io(pipe, Server().stop);
  std::string header;
  if (io.Read(header, kRequestHeaderBytes, kClientDeadlineMs)) {
    auto request = std::make_shared<PendingRequest>();
    request->kind = ReadLittleEndian(header, 0);
    request->number = ReadLittleEndian(header, 4);
    const uint32_t length = ReadLittleEndian(header, 8);
    if (length <= kMaxRequestBytes && io.Read(request->data, length, kClientDeadlineMs) &&
        request->answered != nullptr &&
        PostMessageW(WindowHandle(EngineWindow::Main), kAnswerRequestMessage, 0,
                     reinterpret_cast<LPARAM>(new std::shared_ptr<PendingRequest>(request))) &&
        WaitForSingleObject(request->answered, kAnswerDeadlineMs) == WAIT_OBJECT_0) {
      std::string reply;
      AppendLittleEndian(reply, static_cast<uint32_t>(request->answer.size()));
      reply += request->answer;
      if (io.Write(reply, kClientDeadlineMs)) FlushFileBuffers(pipe);
    }
  }
  DisconnectNamedPipe(pipe);
  CloseHandle(pipe);
  --Server().clients;
}

void Listen(std::string path, PSECURITY_DESCRIPTOR descriptor, HANDLE first) {
  HANDLE pipe = first;
  OVERLAPPED connected{};
  connected.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  while (Server().running.load() && pipe != INVALID_HANDLE_VALUE) {
    ResetEvent(connected.hEvent);
    bool ready = ConnectNamedPipe(pipe, &connected) || GetLastError() == ERROR_PIPE_CONNECTED;
    if (!ready && GetLastError() == ERROR_IO_PENDING) {
      const HANDLE events[] = {connected.hEvent, Server().stop};
      if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIo(pipe);
        break;
      }
      DWORD ignored;
      ready = GetOverlappedResult(pipe, &connected, &ignored, FALSE);
    }
    // The next instance comes first: a client served and closed before it exists would leave the
    // pipe without any instance, and the next client would find no engine at all.
    const HANDLE next = CreateInstance(path, descriptor, false);
    if (ready && Server().clients.load() < kMaxClients) {
      ++Server().clients;
      std::thread(ServeClient, pipe).detach();
    } else {
      DisconnectNamedPipe(pipe);
      CloseHandle(pipe);
    }
    pipe = next;
  }
  if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
  CloseHandle(connected.hEvent);
  LocalFree(descriptor);
}

}  // namespace

constexpr char kPipePrefix[] = "\\\\.\\pipe\\virelo-";

std::string RequestSocketPath() {
  const std::string sid = UserSid();
  if (sid.empty()) return {};
  return kPipePrefix + sid;
}

void StartRequestSocket(RequestHandler handler) {
  PipeServer& server = Server();
  if (server.running.load()) return;
  W().requestHandler = handler;
  const std::string path = RequestSocketPath();
  PSECURITY_DESCRIPTOR descriptor = path.empty() ? nullptr : UserOnlyDescriptor(path.substr(sizeof kPipePrefix - 1));
  if (descriptor == nullptr) {
    Report("the user's identity cannot be read; no requests from other programs");
    return;
  }
  const HANDLE first = CreateInstance(path, descriptor, true);
  if (first == INVALID_HANDLE_VALUE) {
    LocalFree(descriptor);
    Report("another engine answers at " + path + " already; this one takes no requests");
    return;
  }
  if (server.stop == nullptr) server.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(server.stop);
  server.running.store(true);
  std::thread(Listen, path, descriptor, first).detach();
}

void StopRequestSocket() {
  PipeServer& server = Server();
  if (!server.running.exchange(false)) return;
  SetEvent(server.stop);
}

// Every answer is given while the request's sender waits for it.
bool RequestAnswerMayWait() { return false; }
uint64_t DeferRequestAnswer() { return 0; }
void AnswerDeferredRequest(uint64_t, std::string_view) {}

bool HandleRequestMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const RequestHandler handler = W().requestHandler;
  if (message == kAnswerRequestMessage) {
    std::unique_ptr<std::shared_ptr<PendingRequest>> request(reinterpret_cast<std::shared_ptr<PendingRequest>*>(lParam));
    PendingRequest& pending = **request;
    if (handler != nullptr) pending.answer = handler(pending.kind, pending.number, pending.data);
    SetEvent(pending.answered);
    result = 0;
    return true;
  }
  if (message != WM_COPYDATA) return false;
  const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  result = 0;
  if (handler != nullptr && copy != nullptr && copy->cbData <= kMaxRequestBytes &&
      (copy->cbData == 0 || copy->lpData != nullptr)) {
    const std::string data(static_cast<const char*>(copy->lpData), copy->cbData);
    result = handler(static_cast<uint32_t>(RequestKind::ActivateFile), static_cast<uint32_t>(copy->dwData), data) == "1";
  }
  return true;
}

namespace {

// A wheels file goes the way other programs hand it over: WM_COPYDATA to the main window.
RequestOutcome HandOverFile(uint32_t number, std::string_view data, std::string& answer) {
  const HWND engine = FindWindowW(L"RadialOverlayMain", nullptr);
  if (engine == nullptr) return RequestOutcome::NotRunning;
  COPYDATASTRUCT copy{number, static_cast<DWORD>(data.size()), const_cast<char*>(data.data())};
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(engine, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG,
                           kAnswerDeadlineMs, &result)) {
    return RequestOutcome::NoAnswer;
  }
  answer = result == 1 ? "1" : "0";
  return RequestOutcome::Answered;
}

}  // namespace

RequestOutcome SendEngineRequest(RequestKind kind, uint32_t number, std::string_view data, std::string& answer) {
  if (kind == RequestKind::ActivateFile) return HandOverFile(number, data, answer);
  const std::string path = RequestSocketPath();
  if (path.empty()) return RequestOutcome::NotRunning;
  const HANDLE pipe = OpenPipeClient(path, kAnswerDeadlineMs);
  if (pipe == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_PIPE_BUSY ? RequestOutcome::NoAnswer : RequestOutcome::NotRunning;
  }
  PipeIo io(pipe, nullptr);
  std::string request;
  AppendLittleEndian(request, static_cast<uint32_t>(kind));
  AppendLittleEndian(request, number);
  AppendLittleEndian(request, static_cast<uint32_t>(data.size()));
  request += data;
  std::string length;
  const bool answered = io.Write(request, kAnswerDeadlineMs) && io.Read(length, 4, kAnswerDeadlineMs) &&
                        ReadLittleEndian(length, 0) <= kMaxRequestBytes &&
                        io.Read(answer, ReadLittleEndian(length, 0), kAnswerDeadlineMs);
  CloseHandle(pipe);
  return answered ? RequestOutcome::Answered : RequestOutcome::NoAnswer;
}

}  // namespace virelo
