/*
 * Turns a wheels file into plain structs and back. Loading accepts two file layouts and an older
 * way of writing steps, and brings them all to one list of wheels; wheelsLayout remembers which
 * layout to write. Saving builds the JSON from the structs alone, so what they do not hold is not
 * written back. The parsing and writing helpers mirror each other and must change together.
 */
#include "panel/editor/wheel_document.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <limits>

#include "panel/file_reading.h"
#include "panel/file_saving.h"

namespace virelo::panel {

namespace {

QString translated(const char* text) { return QCoreApplication::translate("WheelDocument", text); }

// The result is false in every case, so a caller can report and leave in one return; error may be
// null.
bool fail(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

// Numbers are read as the engine reads them, so that saving never changes what it does with a
// file: truncated toward zero, and a value outside the 32-bit range at the range's nearest end.
int integerOf(const QJsonValue& value, int fallback) {
  // A number in quotes is no number here: a delay of "50" gives the fallback, 30.
  if (!value.isDouble()) return fallback;
  const double truncated = std::trunc(value.toDouble());
  // NaN would pass through the clamp, and converting it to int is undefined.
  if (std::isnan(truncated)) return 0;
  // The clamp has to come before the cast, which is undefined for a double outside int: 1e12
  // becomes 2147483647.
  return static_cast<int>(std::clamp(truncated, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// A key written as a number is its integer in decimal, as the engine spells it.
QString keyText(const QJsonValue& value) {
  // 5.9 gives "5"; a value that is neither number nor string gives an empty text.
  return value.isDouble() ? QString::number(integerOf(value, 0)) : value.toString();
}

// Action names compare as the engine compares them: only A-Z are lower-cased.
QString lowerCaseLatinLetters(QString text) {
  // "HOLD" becomes "hold", but "PUŚĆ" becomes "puŚĆ", which readStep does not take for "puść".
  for (QChar& c : text) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  }
  return text;
}

Step readStep(const QJsonObject& object) {
  Step step;
  // The mere presence of "open" decides; a key or action beside it is ignored.
  if (object.contains(u"open")) {
    step.kind = StepKind::Open;
    step.target = object.value(u"open").toString();
    return step;
  }
  step.key = keyText(object.value(u"key"));
  const QJsonValue action = object.value(u"action");
  // A missing action means a click, and so does an unknown name, which ends in the last branch
  // below.
  const QString name = lowerCaseLatinLetters(action.isString() ? action.toString() : QStringLiteral("click"));
  if (name == u"hold" || name == u"przytrzymaj") {
    step.kind = StepKind::Hold;
    // Not clamped as clicks are, since 0 or less has a meaning of its own for a hold.
    step.value = integerOf(object.value(u"value"), 0);
  } else if (name == u"release" || name == u"pusc" || name == u"puść") {
    step.kind = StepKind::Release;
  } else {
    // A missing value gives 1 click, 0 is raised to 1 and 250 is cut to 100.
    step.value = std::clamp(integerOf(object.value(u"value"), 1), 1, 100);
  }
  return step;
}

// The older form: "keys", else "key", one click per key that is not empty.
QList<Step> readShorthandKeys(const QJsonObject& object) {
  // A "keys" member hides "key" whatever it holds. A single value is wrapped below, so "keys": "q"
  // reads like "keys": ["q"].
  const QJsonValue member = object.contains(u"keys") ? object.value(u"keys") : object.value(u"key");
  const QJsonArray keys = member.isArray() ? member.toArray()
                          : member.isUndefined() ? QJsonArray()
                                                 : QJsonArray{member};
  QList<Step> steps;
  for (const QJsonValue& key : keys) {
    const QString text = keyText(key);
    if (!text.isEmpty()) steps.append(Step{StepKind::Click, text, 1, QString()});
  }
  return steps;
}

// Only the English action names are written, so a step read as "przytrzymaj" is saved as "hold".
QJsonObject stepToJson(const Step& step) {
  switch (step.kind) {
    case StepKind::Click:
      return {{"key", step.key}, {"action", "click"}, {"value", step.value}};
    case StepKind::Hold:
      return {{"key", step.key}, {"action", "hold"}, {"value", step.value}};
    case StepKind::Release:
      return {{"key", step.key}, {"action", "release"}};
    case StepKind::Open:
      return {{"open", step.target}};
  }
  return {};
}

QJsonArray actionsToJson(const QList<Action>& actions) {
  QJsonArray array;
  for (const Action& action : actions) array.append(WheelDocument::actionToJson(action));
  return array;
}

// Anything but an array gives no functions. An element that is no object still takes its place, as
// a function with default values.
QList<Action> parseActions(const QJsonValue& actions) {
  QList<Action> parsed;
  for (const QJsonValue& element : actions.toArray()) parsed.append(WheelDocument::parseAction(element.toObject()));
  return parsed;
}

}  // namespace

bool WheelDocument::load(const QString& filePath, QString* error) {
  const std::optional<QByteArray> bytes = readRegularFile(filePath, kMaxTextFileBytes);
  if (!bytes) return fail(error, translated("Nie można otworzyć pliku %1").arg(filePath));
  QJsonParseError parseError;
  const QJsonDocument json = QJsonDocument::fromJson(*bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError || !json.isObject())
    return fail(error, translated("Błąd JSON: %1").arg(parseError.errorString()));

  const QJsonObject top = json.object();
  if (const QJsonValue list = top.value(u"wheels"); list.isArray() && list.toArray().size() > kMaxWheelsPerFile) {
    // Both places are filled in one pass, so a %2 within the path itself is not taken for a
    // placeholder.
    return fail(error, translated("Plik %1 zawiera więcej niż %2 kół, a tyle wynosi górna granica. Nie został otwarty.")
                           .arg(filePath, QString::number(kMaxWheelsPerFile)));
  }
  // Up to here a failure leaves the document untouched; from here on its old content is gone.
  wheels.clear();
  path = filePath;
  if (top.value(u"wheels").isArray()) {
    wheelsLayout = true;
    for (const QJsonValue& element : top.value(u"wheels").toArray()) {
      const QJsonObject wheel = element.toObject();
      wheels.append(Wheel{wheel.value(u"name").toString(), parseActions(wheel.value(u"actions"))});
    }
  } else if (top.value(u"actions").isArray()) {
    wheelsLayout = false;
    // This layout has no wheel name, so its functions go into a single nameless wheel.
    wheels.append(Wheel{QString(), parseActions(top.value(u"actions"))});
  } else {
    return fail(error, translated("Plik nie zawiera \"wheels\" ani \"actions\""));
  }
  // Callers may rely on at least one wheel after success, even for "wheels": []; the page takes
  // the first without asking.
  if (wheels.isEmpty()) wheels.append(Wheel{translated("Koło 1"), {}});
  return true;
}

bool WheelDocument::save(QString* error) {
  QJsonObject top;
  if (wheelsLayout) {
    QJsonArray list;
    for (const Wheel& wheel : wheels) list.append(QJsonObject{{"name", wheel.name}, {"actions", actionsToJson(wheel.actions)}});
    top.insert(u"wheels", list);
  } else {
    // The bare layout has room for one list and no name, so just the first wheel's functions go
    // into it.
    top.insert(u"actions", actionsToJson(wheels.isEmpty() ? QList<Action>() : wheels.first().actions));
  }
  const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);
  // The old file is replaced only by a complete new one: a full disk leaves it as it was.
  QString reason;
  if (!saveFileWhole(path, bytes, &reason))
    return fail(error, translated("Nie można zapisać pliku %1: %2").arg(path, reason));
  return true;
}

bool WheelDocument::saveTo(const QString& newPath, QString* error) {
  path = newPath;
  return save(error);
}

Action WheelDocument::parseAction(const QJsonObject& object) {
  Action action;
  action.name = object.value(u"name").toString();
  action.voice = object.value(u"voice").toString();
  action.icon = object.value(u"icon").toString();
  // The default of 30 stands here, in Action and in actionToJson, which leaves it out of the file;
  // the three must agree.
  action.delay = integerOf(object.value(u"delay"), 30);
  if (const QString color = object.value(u"color").toString(); !color.isEmpty()) {
    // A colour that Qt cannot read counts as none and is then not saved.
    if (const QColor parsed = QColor::fromString(color); parsed.isValid()) action.color = parsed;
  }
  // As in the engine, a "steps" member of any kind stands for the steps: the older form is read
  // only without one, else a save would add steps the engine never ran.
  if (object.value(u"steps").isArray()) {
    for (const QJsonValue& step : object.value(u"steps").toArray()) action.steps.append(readStep(step.toObject()));
  } else if (!object.contains(u"steps")) {
    // "keys": ["q", "e"] becomes two click steps, and a save writes them as "steps".
    action.steps = readShorthandKeys(object);
  }
  return action;
}

QJsonObject WheelDocument::actionToJson(const Action& action) {
  QJsonObject json{{"name", action.name}};
  // The colour is saved in one form however it was written: "red" becomes "#FF0000", and
  // transparency is dropped.
  if (action.color) json.insert(u"color", action.color->name(QColor::HexRgb).toUpper());
  if (action.delay != 30) json.insert(u"delay", action.delay);
  if (!action.icon.isEmpty()) json.insert(u"icon", action.icon);
  if (!action.voice.isEmpty()) json.insert(u"voice", action.voice);
  QJsonArray steps;
  for (const Step& step : action.steps) steps.append(stepToJson(step));
  json.insert(u"steps", steps);
  return json;
}

QString stepText(const Step& step) {
  switch (step.kind) {
    case StepKind::Click:
      // One click is listed as "klik:  q", three as "klik ×3:  q".
      if (step.value < 2) return translated("klik:  %1").arg(step.key);
      return translated("klik ×%1:  %2").arg(QString::number(step.value), step.key);
    case StepKind::Hold:
      if (step.value < 1) return translated("przytrzymaj (bez puszczania):  %1").arg(step.key);
      return translated("przytrzymaj %1 ms:  %2").arg(QString::number(step.value), step.key);
    case StepKind::Release:
      return translated("puść:  %1").arg(step.key);
    case StepKind::Open:
      return translated("otwórz:  %1").arg(step.target);
  }
  return QString();
}

}  // namespace virelo::panel
