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
    Unavailable,    // no private folder for it (see folder()) or the lock cannot be taken there
  };

  explicit SingleInstanceLock(const QString& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  State state() const { return state_; }
  // The folder of the lock, or for Unavailable the one that could not be used.
  const QString& folder() const { return folder_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
  QString folder_;
};

// The user's private runtime folder: $XDG_RUNTIME_DIR when it names one, otherwise a folder of
// our own in the temporary folder, made when missing; either way a folder (not a link) owned by
// this user that nobody else may enter. Empty, with the folder that failed in refused, when
// neither can be had: then another user may have made it, and nothing in it could be trusted.
QString privateRuntimeFolder(QString* refused = nullptr);

}  // namespace virelo
