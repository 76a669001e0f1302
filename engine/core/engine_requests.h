#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace virelo {

// The engine's answers to other programs (virelo-send), on the GUI thread:
//   a file hand-over: "1" when the file's wheels were taken, else "0" (also while another file
//   handed over is still being read); the file is read on a worker and the answer deferred;
//   a text: what it posted, "command N", "wheel W function F" or "voice command I", or "no match";
//   the status: "wheels N", "gaze CODE TEXT", "voice CODE TEXT" and "phrases N", one a line.
std::string AnswerEngineRequest(uint32_t kind, uint32_t number, std::string_view data);

}  // namespace virelo
