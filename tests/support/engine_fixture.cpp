#include "tests/support/engine_fixture.h"

#include <cstdlib>

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "tests/support/files.h"

namespace virelo::test {

EngineTest::EngineTest() {
  Engine().configFolder = FromUtf8(folder_.path());
  // The engine's request socket goes beside its files, away from any other engine's.
  setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
}

void EngineTest::WriteProgramFile(const std::string& name, const std::string& bytes) {
  WriteFile(ProgramFile(name), bytes);
}

}  // namespace virelo::test
