#pragma once

#include <QString>

namespace virelo {

// The folder of the running program, beside which the themes and the window icon ship.
QString programFolder();

}  // namespace virelo
