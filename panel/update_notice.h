#pragma once

#include <QString>

class QWidget;

namespace virelo {

struct UpdateCheckResult;

// Tells the user what a check found, in a box over parent (or on its own) that does not block;
// a newer version comes with a button that opens its download address in the browser.
void showUpdateNotice(QWidget* parent, const UpdateCheckResult& result, const QString& installedVersion);

}  // namespace virelo
