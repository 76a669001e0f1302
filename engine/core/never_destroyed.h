#pragma once

namespace virelo {

// State that detached threads may still reach while the process exits (action runs, clicks,
// the gaze and voice workers) is never destroyed: it is made on first use and left to the end of
// the process, so no static destructor can pull it from under a running thread.
template <typename T>
T& NeverDestroyed() {
  static T* const object = new T;
  return *object;
}

}  // namespace virelo
