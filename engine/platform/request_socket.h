#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace virelo {

// What other programs of the same user may ask the running engine.
enum class RequestKind : uint32_t {
  ActivateFile = 1,  // number: the hand-over's kind (1 for a wheels file); data: a UTF-16LE path
  Text = 2,          // data: UTF-8 text, taken as a recognised utterance
  Status = 3,        // no data
};

// Larger requests are refused unread.
inline constexpr uint32_t kMaxRequestBytes = 64 * 1024;

// Answers one request on the GUI thread; the answer is UTF-8 text.
using RequestHandler = std::string (*)(uint32_t kind, uint32_t number, std::string_view data);

// Where the engine listens; empty when the system gives the user no runtime folder.
std::string RequestSocketPath();
// Listens on the calling thread's event loop. Without a usable place, or with another engine
// listening there already, this engine takes no requests and says so in one line on stderr.
void StartRequestSocket(RequestHandler handler);
// Stops listening and removes the socket.
void StopRequestSocket();
// For a request whose answer takes long to find: called by the handler while it runs, this keeps
// the connection open and drops what the handler returns; the answer is then given with
// AnswerDeferredRequest on the same thread (nothing is sent once the client is gone). 0 outside
// a handler. Whether the request being answered may be answered so (a Windows WM_COPYDATA
// hand-over must be answered at once): RequestAnswerMayWait.
bool RequestAnswerMayWait();
uint64_t DeferRequestAnswer();
void AnswerDeferredRequest(uint64_t ticket, std::string_view text);

enum class RequestOutcome { Answered, NotRunning, NoAnswer, Refused };
// The client side: one request to the running engine, waiting a few seconds at most. Nothing is
// sent (Refused, with the reason in one line in answer) unless the socket's folder is a folder of
// this user, not a link, and the program listening runs as this user.
RequestOutcome SendEngineRequest(RequestKind kind, uint32_t number, std::string_view data, std::string& answer);

}  // namespace virelo
