#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The panel's own copy of a wheels file, text for text: key names stay strings and nothing is
// validated. Its types live apart from the engine's model of the same names, so that a program
// may use both.
namespace virelo::panel {

// The index of each kind in the step editor's kind list.
enum class StepKind : int { Click = 0, Hold = 1, Release = 2, Open = 3 };

struct Step {
  StepKind kind = StepKind::Click;
  QString key;     // as written; not used by Open
  int value = 1;   // Click: clicks; Hold: milliseconds, 0 or less holding until a release
  QString target;  // Open only
};

struct Action {
  QString name;
  QString voice;
  QString icon;                 // as written, relative to the wheels file's folder
  std::optional<QColor> color;  // none: the engine's segment colour
  int delay = 30;
  QList<Step> steps;
};

struct Wheel {
  QString name;
  QList<Action> actions;
};

// The engine's limit: a file listing more wheels is refused whole, before anything is built.
inline constexpr qsizetype kMaxWheelsPerFile = 1000;

// Failures return false and, when error is given, the message to show.
struct WheelDocument {
  QString path;
  // true: written with a top-level "wheels" array; false: as one bare "actions" array.
  bool wheelsLayout = true;
  QList<Wheel> wheels;

  // On failure the document's content is not to be used. A file listing more than
  // kMaxWheelsPerFile wheels is refused.
  bool load(const QString& path, QString* error = nullptr);
  // Replaces the file whole or not at all: on failure the old bytes stay as they were.
  bool save(QString* error = nullptr);
  // The path changes before writing, and stays changed when writing fails.
  bool saveTo(const QString& newPath, QString* error = nullptr);

  static Action parseAction(const QJsonObject& object);
  static QJsonObject actionToJson(const Action& action);
};

// The line by which the editor lists a step.
QString stepText(const Step& step);

}  // namespace virelo::panel
