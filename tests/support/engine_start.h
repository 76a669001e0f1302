#pragma once

namespace virelo::test {

// Starts the engine in this process and delivers its posted messages until it has taken its
// files, which it reads aside; whether both happened.
bool StartEngine();

}  // namespace virelo::test
