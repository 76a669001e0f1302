#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace virelo {

inline constexpr size_t kRequestHeaderBytes = 12;

inline uint32_t ReadLittleEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

inline void AppendLittleEndian(std::string& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A client end of the pipe at path, opened for overlapped I/O. Between two clients the server may
// have no free instance for a moment (the pipe is busy): then this waits for one, at most waitMs.
inline HANDLE OpenPipeClient(const std::string& path, DWORD waitMs) {
  const ULONGLONG end = GetTickCount64() + waitMs;
  for (;;) {
    const HANDLE pipe = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY) return pipe;
    const ULONGLONG now = GetTickCount64();
    if (now >= end || !WaitNamedPipeA(path.c_str(), static_cast<DWORD>(end - now))) {
      SetLastError(ERROR_PIPE_BUSY);
      return INVALID_HANDLE_VALUE;
    }
  }
}

// Reads and writes on a handle opened for overlapped I/O, each with a deadline, ended early by an
// optional stop event; a transfer that does not complete in time is cancelled.
class PipeIo {
 public:
  PipeIo(HANDLE handle, HANDLE stop) : handle_(handle), stop_(stop) { done_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~PipeIo() {
    if (done_.hEvent != nullptr) CloseHandle(done_.hEvent);
  }
  PipeIo(const PipeIo&) = delete;
  PipeIo& operator=(const PipeIo&) = delete;

  // Exactly count bytes.
  bool Read(std::string& bytes, size_t count, DWORD deadlineMs) {
    bytes.assign(count, '\0');
    size_t have = 0;
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    while (have < count) {
      DWORD moved = 0;
      if (!Transfer(false, bytes.data() + have, static_cast<DWORD>(count - have), end, moved) || moved == 0) return false;
      have += moved;
    }
    return true;
  }

  bool Write(std::string_view bytes, DWORD deadlineMs) {
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    while (!bytes.empty()) {
      DWORD moved = 0;
      if (!Transfer(true, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), end, moved) || moved == 0) {
        return false;
      }
      bytes.remove_prefix(moved);
    }
    return true;
  }

 private:
  bool Transfer(bool write, char* buffer, DWORD size, ULONGLONG end, DWORD& moved) {
    if (done_.hEvent == nullptr) return false;
    ResetEvent(done_.hEvent);
    const BOOL started = write ? WriteFile(handle_, buffer, size, nullptr, &done_)
                               : ReadFile(handle_, buffer, size, nullptr, &done_);
    if (!started && GetLastError() != ERROR_IO_PENDING) return false;
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now >= end ? 0 : static_cast<DWORD>(end - now);
    const HANDLE events[] = {done_.hEvent, stop_};
    const DWORD woke = WaitForMultipleObjects(stop_ != nullptr ? 2 : 1, events, FALSE, left);
    if (woke != WAIT_OBJECT_0) {
      CancelIoEx(handle_, &done_);
      GetOverlappedResult(handle_, &done_, &moved, TRUE);
      return false;
    }
    return GetOverlappedResult(handle_, &done_, &moved, FALSE) != 0;
  }

  HANDLE handle_;
  HANDLE stop_;
  OVERLAPPED done_{};
};

}  // namespace virelo
