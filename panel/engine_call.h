#pragma once

#include <QObject>

#include <functional>

namespace virelo {

// Runs an engine call that reads files (activating a wheels file, reloading the configuration) on
// a thread of its own, so that the window goes on while a large file is read and built; done gets
// its result on context's thread, unless context is gone by then.
void callEngineAside(QObject* context, std::function<bool()> call, std::function<void(bool)> done = {});

}  // namespace virelo
