// virelo-inspect: shows exactly how the engine reads the user's files.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/config/config_folder.h"
#include "engine/config/engine_config.h"
#include "engine/config/json.h"
#include "engine/config/key_names.h"
#include "engine/config/text.h"
#include "engine/config/wheels_file.h"
#include "engine/core/engine_state.h"
#include "engine/input/action_runner.h"
#include "engine/platform/program_arguments.h"
#include "engine/pointing/screen_grid.h"
#include "engine/voice/grammar.h"
#include "engine/voice/phrase_list.h"
#include "tools/inspect/compact_json.h"
#include "tools/inspect/draw_view.h"
#include "tools/inspect/labels_view.h"
#include "tools/inspect/picture_output.h"
#include "tools/inspect/model_json.h"

namespace {

// Kept apart from the codes 1 and 2, with which the commands answer a request they understood but
// could not fulfil.
constexpr int kUsageError = 64;
// A side that no screen reaches, and a picture that still fits in memory comfortably.
int Usage() {
  std::fputs(
      "usage: virelo-inspect json FILE\n"
      "       virelo-inspect key TEXT\n"
      "       virelo-inspect wheels FILE\n"
      "       virelo-inspect config [FOLDER]   (without one, the configuration folder)\n"
      "       virelo-inspect phrases FOLDER\n"
      "       virelo-inspect play FILE WHEEL FUNCTION\n"
      "       virelo-inspect draw FOLDER OUT.png [--wheel N] [--segment S] [--arrow A] [--cursor X,Y] [--dwell P]\n"
      "         (wheel, segment and arrow count from 0; arrow 0 is the left one)\n"
      "       virelo-inspect grid W H OUT.png [--level L]\n"
      "         (the screen grid over a W x H area, level 1 the first grid of a monitor)\n"
      "       virelo-inspect labels OUT.png W H [LEFT,TOP,RIGHT,BOTTOM ...]\n"
      "         (the element labels of these rectangles on a W x H area, numbered in order;\n"
      "          prints N LEFT TOP RIGHT BOTTOM of each badge)\n",
      stderr);
  return kUsageError;
}

// Expects UTF-8, which holds because main replaces argv with converted arguments before it calls a
// command.
std::u16string FromArgument(const char* argument) { return virelo::FromUtf8(argument); }

// Returns 2 for a file that cannot be read and 1 for text that is not valid JSON. The first output
// line says the same in a word, so the JSON itself starts on the second line.
int InspectJson(const char* path) {
  std::u16string text;
  if (!virelo::ReadTextFile(FromArgument(path), text)) {
    std::puts("unreadable");
    return 2;
  }
  virelo::JsonValue value;
  if (!virelo::ParseJsonDocument(text, value)) {
    std::puts("invalid");
    return 1;
  }
  std::printf("ok\n%s\n", virelo::inspect::CompactJson(value).c_str());
  return 0;
}

// A name that is not understood still exits 0; only valid=0 in the printed line tells, so a caller
// has to read the output.
int InspectKey(const char* name) {
  const virelo::KeyName key = virelo::ParseKeyName(FromArgument(name));
  std::printf("valid=%d vk=0x%02x extended=%d mouse=%d button=%u text=%s\n", key.valid ? 1 : 0,
              static_cast<unsigned>(key.vk), key.extended ? 1 : 0, key.isMouse ? 1 : 0,
              static_cast<unsigned>(key.button), virelo::ToUtf8(key.text).c_str());
  return 0;
}

// Prints whatever the list holds after loading and exits 0; an empty list gives {"wheels":[]}.
int InspectWheels(const char* path) {
  std::vector<virelo::Wheel> wheels;
  virelo::LoadWheelsFile(FromArgument(path), wheels);
  std::printf("{\"wheels\":%s}\n", virelo::inspect::WheelListJson(wheels).c_str());
  return 0;
}

// Loads into local variables, since the JSON functions take their values as arguments and need no
// engine state.
int InspectConfig(const std::u16string& folder) {
  virelo::EngineSettings settings;
  std::vector<virelo::Wheel> wheels;
  std::vector<virelo::Action> voiceCommands;
  virelo::LoadEngineConfig(folder, settings, wheels, voiceCommands);
  std::printf("{\"settings\":%s,\"wheels\":%s,\"voiceCommands\":%s}\n",
              virelo::inspect::SettingsJson(settings).c_str(), virelo::inspect::WheelListJson(wheels).c_str(),
              virelo::inspect::ActionListJson(voiceCommands).c_str());
  return 0;
}

int InspectPhrases(const char* folder) {
  // Neither RebuildPhraseList nor BuildGrammar is passed the wheels, so the configuration goes
  // into the shared engine state first. The order is load, rebuild, then read the list.
  virelo::EngineState& engine = virelo::Engine();
  virelo::LoadEngineConfig(FromArgument(folder), engine.settings, engine.wheels, engine.voiceCommands);
  virelo::RebuildPhraseList();
  std::vector<virelo::VoicePhrase> phrases;
  {
    // The list is copied under its lock and printed after the lock is released, so slow output
    // holds up nobody who needs the list.
    std::lock_guard lock(engine.phraseLock);
    phrases = engine.phraseList;
  }
  // Written byte for byte: a phrase may hold any character the wheels file can spell, even U+0000.
  for (const virelo::VoicePhrase& phrase : phrases) {
    std::fwrite(phrase.text.data(), 1, phrase.text.size(), stdout);
    std::printf("\t%d\t%d\t%d\n", phrase.command, phrase.wheel, phrase.action);
  }
  const std::string grammar = "grammar\t" + virelo::BuildGrammar(nullptr, nullptr) + "\n";
  std::fwrite(grammar.data(), 1, grammar.size(), stdout);
  return 0;
}

// Plays the function as a spoken phrase starts it while the wheel is hidden, on the current display.
int PlayFunction(const char* path, const char* wheelName, const char* functionName) {
  std::vector<virelo::Wheel> wheels;
  virelo::LoadWheelsFile(FromArgument(path), wheels);
  for (const virelo::Wheel& wheel : wheels) {
    // Names must match exactly. A wheel of the right name without the function does not end the
    // search: a later wheel with the same name is tried too.
    if (wheel.name != FromArgument(wheelName)) continue;
    for (const virelo::Action& action : wheel.actions) {
      if (action.name != FromArgument(functionName)) continue;
      // The first match is played and the search ends, so a second function of the same name is
      // not reached.
      virelo::PlayActionRun({action, virelo::kVoiceRunDelayMs});
      return 0;
    }
  }
  std::puts("no such function");
  return 1;
}

// Accepts whole numbers from 1 up: "0", "-3" and "12px" are refused. value may be overwritten even
// when the result is false, so callers give up on false instead of using it.
bool ParsePositive(const char* text, int& value) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && value >= 1;
}

// The grid as it is drawn over a W x H area, in the default segment colour.
std::optional<int> InspectGrid(int count, char** arguments) {
  int width = 0, height = 0, level = 1;
  // Counts what follows the word grid: W, H and OUT.png make three, and --level with its number
  // makes five. Four would be an option without its value.
  if (count != 3 && count != 5) return std::nullopt;
  if (!ParsePositive(arguments[0], width) || !ParsePositive(arguments[1], height)) return std::nullopt;
  // Without the option, level keeps its starting value of 1, the first grid of a monitor.
  if (count == 5 && (std::strcmp(arguments[3], "--level") != 0 || !ParsePositive(arguments[4], level))) {
    return std::nullopt;
  }
  return virelo::inspect::WritePicture(arguments[2], width, height, [&](virelo::Canvas& canvas) {
    // The colour comes from freshly made settings, so the user's configuration does not change the
    // picture.
    virelo::RenderGrid(canvas, width, height, level, virelo::EngineSettings{}.segmentColor);
  });
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments in UTF-8, also where the system hands them over in another encoding.
  std::vector<std::string> arguments = virelo::ProgramArguments(argc, argv);
  // These pointers lead into the strings of arguments, so that vector must stay alive and
  // unchanged while a command runs. The closing null follows the argv convention and is not
  // counted, because argc is taken from arguments.
  std::vector<char*> utf8;
  for (std::string& argument : arguments) utf8.push_back(argument.data());
  utf8.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = utf8.data();
  if (argc == 3 && std::strcmp(argv[1], "json") == 0) return InspectJson(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "key") == 0) return InspectKey(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "wheels") == 0) return InspectWheels(argv[2]);
  // The number of arguments tells the two forms of config apart: two means the user's own folder,
  // three a folder named on the command line.
  if (argc == 2 && std::strcmp(argv[1], "config") == 0) return InspectConfig(virelo::ConfigFolder());
  if (argc == 3 && std::strcmp(argv[1], "config") == 0) return InspectConfig(FromArgument(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "phrases") == 0) return InspectPhrases(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "play") == 0) return PlayFunction(argv[2], argv[3], argv[4]);
  // The command gets its arguments without the program name and the command word. An empty result
  // means they were not understood; control then falls through the remaining checks to Usage,
  // which exits 64.
  if (argc >= 2 && std::strcmp(argv[1], "grid") == 0) {
    if (const std::optional<int> code = InspectGrid(argc - 2, argv + 2)) return *code;
  }
  // The lower bounds here and for labels match the checks inside: 4 - 2 leaves the two arguments
  // InspectDraw needs, 5 - 2 the three of InspectLabels.
  if (argc >= 4 && std::strcmp(argv[1], "draw") == 0) {
    if (const std::optional<int> code = virelo::inspect::InspectDraw(argc - 2, argv + 2)) return *code;
  }
  if (argc >= 5 && std::strcmp(argv[1], "labels") == 0) {
    if (const std::optional<int> code = virelo::inspect::InspectLabels(argc - 2, argv + 2)) return *code;
  }
  // Also reached with no command, an unknown one, or a known one with the wrong number of
  // arguments.
  return Usage();
}
