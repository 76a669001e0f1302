// virelo-send: hands a wheels file, a text command or a status request to the running engine.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/config/text.h"
#include "engine/platform/program_arguments.h"
#include "engine/platform/request_socket.h"

namespace {

// Exit codes for requests that got no usable answer. They stay clear of 1, which main returns when
// the engine answered but took or did nothing.
constexpr int kUsageError = 64;
constexpr int kNotRunning = 2;
constexpr int kNoAnswer = 3;

int Usage() {
  std::fputs(
      "usage: virelo-send activate FILE   hand a wheels file over; prints 1 when its wheels were taken\n"
      "       virelo-send say TEXT...     act as if the words were spoken; prints what they did\n"
      "       virelo-send status          the engine's wheels, gaze, voice and phrases\n",
      stderr);
  return kUsageError;
}

// The file's path as the hand-over carries it: absolute, in UTF-16LE.
std::string HandOverPath(const std::string& file) {
  // With an error code passed in, a path that cannot be made absolute is reported here instead of
  // thrown, and the path as typed is sent below.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(std::u8string(file.begin(), file.end()), error);
  const std::u8string absoluteText = absolute.u8string();
  const std::u16string path = virelo::FromUtf8(error ? file : std::string(absoluteText.begin(), absoluteText.end()));
  std::string bytes;
  for (const char16_t unit : path) {
    // The low byte goes first whatever the host's byte order: U+20AC becomes AC 20.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// Returns 0 with the engine's reply in answer, or prints the reason to stderr and returns the exit
// code for main to pass on. After a refusal, answer holds the reason instead of a reply.
int Send(virelo::RequestKind kind, uint32_t number, const std::string& data, std::string& answer) {
  switch (virelo::SendEngineRequest(kind, number, data, answer)) {
    case virelo::RequestOutcome::Answered: return 0;
    case virelo::RequestOutcome::NotRunning: std::fputs("Virelo is not running\n", stderr); return kNotRunning;
    // No engine we may talk to is running.
    case virelo::RequestOutcome::Refused: std::fprintf(stderr, "virelo-send: %s\n", answer.c_str()); return kNotRunning;
    // Leaves the switch for the shared message below it.
    case virelo::RequestOutcome::NoAnswer: break;
  }
  std::fputs("Virelo did not answer the request\n", stderr);
  return kNoAnswer;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = virelo::ProgramArguments(argc, argv);
  // From here on argc counts the converted list, so the checks below match the indexes used on
  // arguments.
  argc = static_cast<int>(arguments.size());
  if (argc < 2) return Usage();
  const std::string& command = arguments[1];
  std::string answer;
  if (command == "activate" && argc == 3) {
    if (const int failed = Send(virelo::RequestKind::ActivateFile, 1, HandOverPath(arguments[2]), answer)) return failed;
    std::printf("%s\n", answer.c_str());
    // Only the exact answer 1 counts as success; other text is still printed, but the exit code is
    // 1.
    return answer == "1" ? 0 : 1;
  }
  if (command == "say" && argc >= 3) {
    std::string text = arguments[2];
    // Joins words the shell has split, with one space between them: say next wheel sends "next
    // wheel".
    for (int i = 3; i < argc; ++i) text += " " + arguments[i];
    if (const int failed = Send(virelo::RequestKind::Text, 0, text, answer)) return failed;
    std::printf("%s\n", answer.c_str());
    // Nothing was done: no phrase matched, or a wheel function waits for its wheel.
    return answer == "no match" || answer.starts_with("held back") ? 1 : 0;
  }
  if (command == "status" && argc == 2) {
    if (const int failed = Send(virelo::RequestKind::Status, 0, {}, answer)) return failed;
    std::printf("%s\n", answer.c_str());
    return 0;
  }
  // Reached by an unknown command and by a known one with the wrong number of arguments, such as
  // status with an extra word.
  return Usage();
}
