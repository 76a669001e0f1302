#include "panel/engine_call.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace virelo {

void callEngineAside(QObject* context, std::function<bool()> call, std::function<void(bool)> done) {
  auto* watcher = new QFutureWatcher<bool>(context);
  QObject::connect(watcher, &QFutureWatcher<bool>::finished, context, [watcher, done = std::move(done)] {
    const bool result = watcher->result();
    watcher->deleteLater();
    if (done) done(result);
  });
  watcher->setFuture(QtConcurrent::run(std::move(call)));
}

}  // namespace virelo
