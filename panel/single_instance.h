#pragma once

#include <QString>

namespace virelo {

// A per-user lock with a name, held while this object lives. The kernel lets it go when the
// process ends in any way, so a copy that crashed never blocks the next start.
class SingleInstanceLock {
 public:
  enum class State {
    Acquired,
    HeldElsewhere,  // another process of this user holds it
    Unavailable,    // no lock could be made; nothing speaks against running
  };

  explicit SingleInstanceLock(const QString& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  State state() const { return state_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
};

}  // namespace virelo
