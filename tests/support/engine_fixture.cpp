#include "tests/support/engine_fixture.h"

#include <glib.h>

#include <cstdlib>

#include "engine/config/text.h"
#include "engine/core/control_api.h"
#include "engine/core/engine_state.h"
#include "tests/support/files.h"
#include "tests/support/wait_for.h"

namespace virelo::test {

bool StartEngine() {
  if (!OverlayEngineStart()) return false;
  return WaitFor([] {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return Engine().configurationTaken;
  });
}

EngineTest::EngineTest() {
  Engine().configFolder = FromUtf8(folder_.path());
  // The engine's request socket goes beside its files, away from any other engine's.
  setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
}

void EngineTest::WriteProgramFile(const std::string& name, const std::string& bytes) {
  WriteFile(ProgramFile(name), bytes);
}

}  // namespace virelo::test
