#pragma once

#include <string>

#include "engine/platform/open_target_facts.h"

namespace virelo {

// How an Open step's target is opened.
struct OpenPlan {
  enum class Way {
    // Handed whole to the desktop's opener: an address, a document or a folder.
    Desktop,
    // The program file `subject` started without arguments; its argv[0] is the target.
    Program,
    // The application of the desktop entry id `subject`, started as its entry says.
    DesktopEntry,
    // Nothing of the kind: nothing is started.
    Nothing,
  };
  Way way = Way::Nothing;
  std::string subject;

  bool operator==(const OpenPlan&) const = default;
};

// Decides from the target (UTF-8) alone and the facts; the target is never split into arguments.
OpenPlan PlanOpen(const std::string& target, const OpenTargetFacts& facts);

}  // namespace virelo
