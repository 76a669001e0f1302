#pragma once

namespace virelo {

// How long the speech helper may take to answer, by kind of call. Past it the helper is taken
// for hung: it is killed and the call gets its guarded result.
struct HostDeadlines {
  int loadMs = 120'000;       // loading the library and the model
  int recogniserMs = 20'000;  // a recogniser or a grammar for the whole vocabulary
  int callMs = 5'000;         // one word, one block of audio
};

}  // namespace virelo
