/*
 * Counts the non-empty voice phrases of wheels and global commands and holds their sum to the
 * limit. One check judges wheels alone before they are taken; the other settles a whole
 * configuration by swapping refused parts with their previous ones.
 */
#include "engine/voice/phrase_limit.h"

#include <string>

#include "engine/config/engine_config.h"
#include "engine/core/warning.h"

namespace virelo {

namespace {

constexpr char16_t kCaption[] = u"Virelo";
constexpr char16_t kWheelsRefused[] =
    u"Plik kół nie został wczytany: razem z komendami z voice.json miałby ponad 10 000 fraz głosowych "
    u"(to najwięcej, ile Virelo przyjmuje). Zostają dotychczasowe koła.";
constexpr char16_t kCommandsRefused[] =
    u"Plik voice.json nie został wczytany: razem z frazami kół miałby ponad 10 000 fraz głosowych "
    u"(to najwięcej, ile Virelo przyjmuje). Zostają dotychczasowe komendy globalne.";

bool Fit(const std::vector<Wheel>& wheels, const std::vector<Action>& commands) {
  return SpokenPhrases(wheels) + SpokenPhrases(commands) <= kMaxSpokenPhrases;
}

}  // namespace

size_t SpokenPhrases(const std::vector<Wheel>& wheels) {
  size_t count = 0;
  for (const Wheel& wheel : wheels) count += SpokenPhrases(wheel.actions);
  return count;
}

size_t SpokenPhrases(const std::vector<Action>& commands) {
  size_t count = 0;
  for (const Action& action : commands) count += action.voice.empty() ? 0 : 1;
  return count;
}

bool WheelsWithinPhraseLimit(const std::vector<Wheel>& wheels, const std::vector<Action>& commands) {
  if (Fit(wheels, commands)) return true;
  ShowWarning(kCaption, kWheelsRefused);
  return false;
}

bool KeepWithinPhraseLimit(std::vector<Wheel>& wheels, std::vector<Action>& commands, std::vector<Wheel>& previousWheels,
                           std::vector<Action>& previousCommands) {
  if (Fit(wheels, commands)) return true;
  // With 6,000 new wheel phrases, 5,000 new commands and 3,000 previous ones, the commands go back
  // and 9,000 fit, so the wheels stay and the result is true.
  bool commandsRefused = false;
  // voice.json is refused when it is too big alone or when it is what no longer fits.
  if (SpokenPhrases(commands) > kMaxSpokenPhrases || Fit(wheels, previousCommands)) {
    commands.swap(previousCommands);
    commandsRefused = true;
    ShowWarning(kCaption, kCommandsRefused);
  }
  if (Fit(wheels, commands)) return true;
  wheels.swap(previousWheels);
  // The previous list may have been empty; this keeps at least one wheel in place.
  if (wheels.empty()) wheels.push_back(FallbackWheel());
  ShowWarning(kCaption, kWheelsRefused);
  // The restored wheels may still be too many for the new commands: 6,000 old and 5,000 new make
  // 11,000, so the commands go back too. If they were already swapped, a second swap would bring
  // the refused ones back.
  if (!commandsRefused && !Fit(wheels, commands)) {
    commands.swap(previousCommands);
    ShowWarning(kCaption, kCommandsRefused);
  }
  return false;
}

}  // namespace virelo
