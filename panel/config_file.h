#pragma once

#include <QJsonObject>
#include <QString>

namespace virelo {

// config.json of the configuration folder, where the pages keep their settings beside the
// engine's own.
QString configJsonPath();

struct ConfigJson {
  // The file's object: empty when the file is missing or cannot be used.
  QJsonObject object;
  // Empty when the file may be replaced. Otherwise why not: it exists, but is no JSON object
  // that Qt reads. The engine's reader accepts more (a leading plus sign, 1e999), so such a
  // file may hold settings that work; a rewrite with the pages' keys alone would lose them.
  QString refusal;
};

ConfigJson readConfigJson();

// Puts the object, as indented JSON, in place of the file: whole or not at all. False with the
// reason when the old file stays as it was.
bool writeConfigJson(const QJsonObject& object, QString* reason);

// Sets the given members in config.json and keeps every other one; a missing file starts empty.
// False with the reason when nothing was written.
bool updateConfigJson(const QJsonObject& values, QString* reason);

}  // namespace virelo
