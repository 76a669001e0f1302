#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace virelo::test {

// What a full disk does to this process while the object lives: a file written past the limit
// fails to write, instead of the process being ended.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_;
  sighandler_t savedHandler_;
};

}  // namespace virelo::test
