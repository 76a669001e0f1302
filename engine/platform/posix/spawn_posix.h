#pragma once

#include <string>
#include <vector>

namespace virelo {

// Starts the program file with these arguments (argv[0] first) in a session of its own, with the
// user's environment, standard input from /dev/null, default signal handling and no descriptor
// of ours above standard error; a thread of ours reaps it when it ends. Empty when it started,
// otherwise why not.
std::string SpawnDetached(const std::string& path, const std::vector<std::string>& arguments);

// Puts the calling process in a session of its own with default signal handling; for children
// that others fork, after the fork. Only async-signal-safe calls.
void BecomeSessionLeader();

}  // namespace virelo
