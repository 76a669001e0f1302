/*
 * Reads and writes the panel's config.json as one JSON object. An update reads the file, changes
 * the given keys and saves the whole object again; a refusal text in ConfigJson marks a file that
 * could not be used.
 */
#include "panel/config_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>

#include "panel/config_folder.h"
#include "panel/file_reading.h"
#include "panel/file_saving.h"

namespace virelo {

namespace {

QString translated(const char* text) { return QCoreApplication::translate("ConfigJson", text); }

}  // namespace

QString configJsonPath() { return configFolder() + QStringLiteral("/config.json"); }

ConfigJson readConfigJson() {
  ConfigJson config;
  const QString path = configJsonPath();
  // A missing file is no refusal: it gives an empty object, so the first update can create it.
  if (!QFileInfo::exists(path)) return config;
  // The limit of every JSON file, the engine's as well.
  const std::optional<QByteArray> bytes = readRegularFile(path, kMaxTextFileBytes);
  if (!bytes) {
    config.refusal = translated("nie można odczytać config.json");
    return config;
  }
  const QJsonDocument document = QJsonDocument::fromJson(*bytes);
  // False for broken JSON and also for a valid array.
  if (!document.isObject()) {
    config.refusal = translated("config.json nie jest poprawnym plikiem JSON");
    return config;
  }
  config.object = document.object();
  return config;
}

bool writeConfigJson(const QJsonObject& object, QString* reason) {
  QString why;
  if (saveFileWhole(configJsonPath(), QJsonDocument(object).toJson(QJsonDocument::Indented), &why)) return true;
  if (reason) *reason = translated("błąd zapisu config.json (%1)").arg(why);
  return false;
}

bool updateConfigJson(const QJsonObject& values, QString* reason) {
  ConfigJson config = readConfigJson();
  // Stopping here keeps an unreadable file from being overwritten with just the new values.
  if (!config.refusal.isEmpty()) {
    if (reason) *reason = config.refusal;
    return false;
  }
  // Keys not named in values are kept. A nested object is replaced whole, not merged.
  for (auto value = values.begin(); value != values.end(); ++value) config.object.insert(value.key(), value.value());
  return writeConfigJson(config.object, reason);
}

}  // namespace virelo
