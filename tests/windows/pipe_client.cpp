/*
 * Sends one hand-built request over the engine's pipe, so that a test can also send malformed
 * ones.
 */
#include "tests/windows/pipe_client.h"

#include <windows.h>

#include "engine/platform/request_socket.h"
#include "engine/platform/win32/pipe_io.h"

namespace virelo::test {

// length goes out as given, not taken from data, so a header can claim more than follows.
RawAnswer RawRequest(uint32_t kind, uint32_t length, const std::string& data, size_t headerBytes) {
  RawAnswer result;
  const std::string path = RequestSocketPath();
  const HANDLE pipe = OpenPipeClient(path, 5000);
  if (pipe == INVALID_HANDLE_VALUE) return result;
  {
    PipeIo io(pipe, nullptr);
    std::string request;
    AppendLittleEndian(request, kind);
    AppendLittleEndian(request, 0);
    AppendLittleEndian(request, length);
    // A cut header drops data too: 6 bytes carry kind and half of the next field.
    request = request.substr(0, headerBytes) + (headerBytes == kRequestHeaderBytes ? data : "");
    std::string answerLength;
    if (io.Write(request, 5000) && io.Read(answerLength, 4, 5000) &&
        io.Read(result.text, ReadLittleEndian(answerLength, 0), 5000)) {
      result.answered = true;
    }
  }
  CloseHandle(pipe);
  return result;
}

}  // namespace virelo::test
