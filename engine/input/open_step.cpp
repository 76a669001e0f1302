/*
 * Carries out the plan PlanOpen makes for a target: one platform call per way of opening, each
 * returning its failure as text. An empty text means success and shows nothing.
 */
#include "engine/input/open_step.h"

#include "engine/config/text.h"
#include "engine/core/warning.h"
#include "engine/input/open_target.h"
#include "engine/platform/shell_open.h"

namespace virelo {

void OpenTarget(const std::u16string& target) {
  const std::string bytes = ToUtf8(target);
  const OpenPlan plan = PlanOpen(bytes, SystemOpenTargetFacts());
  std::string failure;
  switch (plan.way) {
    case OpenPlan::Way::Desktop:
      failure = OpenWithDesktop(plan.subject);
      break;
    case OpenPlan::Way::Program:
      // The subject is what runs, while bytes keeps the target as the user wrote it, for argv[0].
      failure = StartProgram(plan.subject, bytes);
      break;
    case OpenPlan::Way::DesktopEntry:
      failure = StartDesktopEntry(plan.subject);
      break;
    case OpenPlan::Way::Nothing:
      ShowWarning(u"Virelo", u"Nie można otworzyć „" + target +
                                 u"”: to nie jest adres, istniejący plik ani folder, program ani aplikacja.");
      return;
  }
  if (!failure.empty()) ShowWarning(u"Virelo", u"Nie udało się otworzyć „" + target + u"”: " + FromUtf8(failure));
}

}  // namespace virelo
