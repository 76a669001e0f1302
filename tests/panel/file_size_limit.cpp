/*
 * Lowers the soft file size limit and ignores SIGXFSZ, whose default action ends the process; the
 * destructor restores both.
 */
#include "tests/panel/file_size_limit.h"

namespace virelo::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &saved_);
  savedHandler_ = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved_;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  signal(SIGXFSZ, savedHandler_);
}

}  // namespace virelo::test
