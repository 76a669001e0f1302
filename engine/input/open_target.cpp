#include "engine/input/open_target.h"

#include <string_view>

namespace virelo {

namespace {

using PathKind = OpenTargetFacts::PathKind;

constexpr std::string_view kDesktopEntrySuffix = ".desktop";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "scheme:" as addresses begin: a letter, then letters, digits, '+', '-' or '.'.
bool HasScheme(const std::string& target) {
  const size_t colon = target.find(':');
  if (colon == std::string::npos || colon == 0 || !IsAsciiLetter(target[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = target[i];
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

OpenPlan ForExistingPath(const std::string& target, PathKind kind, bool bareName) {
  switch (kind) {
    case PathKind::Folder:
    case PathKind::OtherFile:
      return {OpenPlan::Way::Desktop, target};
    case PathKind::ExecutableFile:
      // A bare name is a program only through the search path, never from the current folder.
      if (!bareName) return {OpenPlan::Way::Program, target};
      break;
    case PathKind::Missing:
    case PathKind::Other:
      break;
  }
  return {};
}

}  // namespace

OpenPlan PlanOpen(const std::string& target, const OpenTargetFacts& facts) {
  // A path with a NUL would reach the system cut short, naming another file.
  if (target.empty() || target.find('\0') != std::string::npos) return {};
  if (HasScheme(target)) return {OpenPlan::Way::Desktop, target};
  if (target.find('/') != std::string::npos) return ForExistingPath(target, facts.KindOf(target), false);
  if (target.ends_with(kDesktopEntrySuffix)) {
    if (facts.HasDesktopEntry(target)) return {OpenPlan::Way::DesktopEntry, target};
  } else {
    if (std::optional<std::string> program = facts.FindProgram(target)) return {OpenPlan::Way::Program, *program};
    const std::string id = target + std::string(kDesktopEntrySuffix);
    if (facts.HasDesktopEntry(id)) return {OpenPlan::Way::DesktopEntry, id};
  }
  return ForExistingPath(target, facts.KindOf(target), true);
}

}  // namespace virelo
