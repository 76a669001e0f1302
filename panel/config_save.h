#pragma once

#include <QJsonObject>

#include <functional>

class QLabel;

namespace virelo {

// A line of a settings card, hidden until a change could not be saved.
QLabel* makeSaveNote();

// Sets the values in config.json, then has the engine read its files again aside (the wheels file
// and voice.json may be large) and calls reloaded once it has. When the file cannot take them,
// nothing is written or reloaded, the note says why and the result is false: the caller then
// shows its controls as they were.
bool saveToConfig(const QJsonObject& values, QLabel* note, std::function<void()> reloaded = {});

}  // namespace virelo
