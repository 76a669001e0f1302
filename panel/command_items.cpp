/*
 * Loads a wheels document and turns its functions that have a phrase into lines of text, in file
 * order.
 */
#include "panel/command_items.h"

#include <QCoreApplication>

#include "panel/editor/wheel_document.h"

namespace virelo {

namespace {

// The engine's limit of spoken phrases in the wheels and the global commands together.
constexpr int kMaxSpokenPhrases = 10'000;

QString translated(const char* text) { return QCoreApplication::translate("VoicePage", text); }

}  // namespace

std::optional<QStringList> commandItems(const QString& voiceJsonPath) {
  panel::WheelDocument document;
  if (!document.load(voiceJsonPath)) return std::nullopt;
  QStringList items;
  for (const panel::Wheel& wheel : document.wheels) {
    for (const panel::Action& action : wheel.actions) {
      if (action.voice.isEmpty()) continue;
      // Tested before adding, so exactly 10,000 phrases are still listed and one more replaces the
      // list.
      if (items.size() == kMaxSpokenPhrases) {
        return QStringList{translated("voice.json ma ponad 10 000 fraz — Virelo go nie wczytuje")};
      }
      // Both texts are filled in at once, so a %2 inside a phrase stays as written.
      items << translated("„%1” — %2").arg(action.voice, action.name);
    }
  }
  return items;
}

}  // namespace virelo
