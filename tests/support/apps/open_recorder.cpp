// A program that Open steps start in the tests: it writes down how it was started, to the file
// that VIRELO_OPEN_RECORD names (whole or not at all), and ends.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  const char* record = std::getenv("VIRELO_OPEN_RECORD");
  if (!record) return 2;
  const std::string part = std::string(record) + ".part";
  std::ofstream out(part, std::ios::binary);
  for (int i = 0; i < argc; ++i) out << "arg\t" << argv[i] << "\n";
  char folder[PATH_MAX] = {};
  out << "cwd\t" << (getcwd(folder, sizeof folder) ? folder : "?") << "\n";
  out << "session leader\t" << (getsid(0) == getpid() ? "yes" : "no") << "\n";
  char input[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/fd/0", input, sizeof input - 1);
  out << "input\t" << (length > 0 ? std::string(input, length) : "?") << "\n";
  out << "descriptors\t";
  if (DIR* descriptors = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(descriptors)) {
      if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(descriptors)) continue;
      // The record itself is ours, not inherited.
      char target[PATH_MAX] = {};
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, n).ends_with(".part")) continue;
      out << entry->d_name << " ";
    }
    closedir(descriptors);
  }
  out << "\n";
  for (char** variable = environ; *variable; ++variable) out << "env\t" << *variable << "\n";
  out.close();
  return std::rename(part.c_str(), record) == 0 ? 0 : 1;
}
