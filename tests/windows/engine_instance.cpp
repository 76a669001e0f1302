/*
 * Lays out a private copy of the engine's programs, starts the engine from it and runs the
 * folder's tools beside it. The constructor copies, launches, then polls with Status requests
 * until one is answered, so Started() tells whether requests get through. The engine and the tools
 * share one launcher, and the polling loop keeps the calling thread's window messages moving.
 */
#include "tests/windows/engine_instance.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "engine/config/text.h"
#include "engine/platform/request_socket.h"
#include "engine/platform/win32/wide_text.h"

namespace virelo::test {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The folder becomes the working directory, so a relative argument such as two.json is found
// there. Handles are inherited only when output is given. On success the caller owns both handles
// in process.
bool Launch(const std::string& commandLine, const std::string& folder, PROCESS_INFORMATION& process,
            HANDLE output = nullptr) {
  STARTUPINFOW startup{sizeof startup};
  if (output != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  }
  // Wide, so that Polish letters in the arguments arrive as they are.
  std::wstring line = Wide(FromUtf8(commandLine));
  return CreateProcessW(nullptr, line.data(), nullptr, nullptr, output != nullptr, 0, nullptr,
                        Wide(FromUtf8(folder)).c_str(), &startup, &process) != 0;
}

}  // namespace

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  while (!condition()) {
    if (GetTickCount64() > end) return false;
    // The test's own windows keep receiving their messages meanwhile.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(20);
  }
  return true;
}

std::string ProgramFolder() { return VIRELO_WINDOWS_PROGRAM_FOLDER; }

EngineInstance::EngineInstance(std::initializer_list<std::pair<std::string, std::string>> files) {
  std::random_device random;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("virelo-engine-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  folder_ = folder.string();
  for (const char* name : {"virelo-engine.exe", "virelo-engine.dll", "virelo-send.exe", "virelo-inspect.exe"}) {
    std::filesystem::copy_file(std::filesystem::path(ProgramFolder()) / name, folder / name);
  }
  // Written after the programs and before the launch, so the engine finds these files in place
  // when it starts.
  for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
  if (!Launch(Quoted((folder / "virelo-engine.exe").string()), folder_, process_)) return;
  std::string answer;
  started_ = WaitUntil([&] {
    return SendEngineRequest(RequestKind::Status, 0, {}, answer) == RequestOutcome::Answered;
  });
}

EngineInstance::~EngineInstance() {
  if (process_.hProcess != nullptr) {
    // WM_QUIT goes to the process's first thread, the one CreateProcessW reported; the engine gets
    // 5 s to leave its loop before it is killed.
    PostThreadMessageW(process_.dwThreadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    // TerminateProcess returns before the process is gone, and Windows does not delete the files
    // of a running program, so its end is awaited before the folder is removed.
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  // With an error code remove_all reports failure instead of throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

int EngineInstance::Run(const std::string& program, const std::string& arguments, std::string* output) const {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (output != nullptr && !CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
  // Only the write end is for the child; the read end stays with this process.
  if (readEnd != nullptr) SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION process{};
  const bool launched =
      Launch(Quoted(folder_ + "\\" + program) + " " + arguments, folder_, process, writeEnd);
  // ReadFile reports the end of the pipe only once every write handle is closed, so this copy must
  // go before the loop below or it would never finish.
  if (writeEnd != nullptr) CloseHandle(writeEnd);
  // Reading comes before waiting for the exit, since a child that fills the pipe blocks until
  // someone reads.
  if (launched && output != nullptr) {
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      // A console program ends its lines with CR LF on Windows; the text is what is compared.
      for (DWORD i = 0; i < read; ++i) {
        if (buffer[i] != '\r') *output += buffer[i];
      }
    }
  }
  if (readEnd != nullptr) CloseHandle(readEnd);
  if (!launched) return -1;
  // Stays in place when the wait times out, and the cast at the end turns it back into -1.
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return static_cast<int>(code);
}

}  // namespace virelo::test
