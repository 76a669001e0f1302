/*
 * Lets tests swap the wheels and global commands in the process-wide engine state and look at the
 * phrase list built from them. SetUp saves the state, Use replaces it and rebuilds the list, and
 * TearDown restores it. The comparison and the printer let GoogleTest check whole phrases and show
 * them when they differ.
 */
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/voice/phrase_list.h"

namespace virelo {

// Found by argument-dependent lookup from GoogleTest's comparisons and printers.
inline bool operator==(const VoicePhrase& a, const VoicePhrase& b) {
  return a.text == b.text && a.command == b.command && a.wheel == b.wheel && a.action == b.action;
}

inline void PrintTo(const VoicePhrase& p, std::ostream* out) {
  *out << "{\"" << p.text << "\", " << p.command << ", " << p.wheel << ", " << p.action << "}";
}

}  // namespace virelo

namespace virelo::test {

inline Action WithVoice(std::u16string voice) {
  Action action;
  action.voice = std::move(voice);
  return action;
}

// Gives each test the wheels and global commands it needs in the process-wide engine state and
// puts back what was there before.
class VocabularyTest : public ::testing::Test {
 protected:
  // A derived fixture with its own SetUp must call this one before changing anything, or TearDown
  // would restore the empty members.
  void SetUp() override {
    EngineState& engine = Engine();
    savedWheels_ = engine.wheels;
    savedVoiceCommands_ = engine.voiceCommands;
    savedVoiceGlobal_ = engine.voiceGlobal;
    savedWheelVisible_ = engine.wheelView.visible;
  }

  void TearDown() override {
    EngineState& engine = Engine();
    engine.wheels = savedWheels_;
    engine.voiceCommands = savedVoiceCommands_;
    engine.voiceGlobal = savedVoiceGlobal_;
    engine.wheelView.visible = savedWheelVisible_;
    // The phrase list is derived from the wheels and commands, so restoring those alone would
    // leave the test's phrases in it.
    RebuildPhraseList();
  }

  static void Use(std::vector<Wheel> wheels, std::vector<Action> voiceCommands) {
    Engine().wheels = std::move(wheels);
    Engine().voiceCommands = std::move(voiceCommands);
    RebuildPhraseList();
  }

  static std::vector<VoicePhrase> Phrases() {
    // The copy is made before the lock is released, so callers can go through it without holding
    // the lock.
    std::lock_guard lock(Engine().phraseLock);
    return Engine().phraseList;
  }

 private:
  std::vector<Wheel> savedWheels_;
  std::vector<Action> savedVoiceCommands_;
  bool savedVoiceGlobal_ = true;
  bool savedWheelVisible_ = false;
};

}  // namespace virelo::test
