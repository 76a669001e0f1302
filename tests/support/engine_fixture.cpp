#include "tests/support/engine_fixture.h"

#include "engine/config/text.h"
#include "engine/core/engine_state.h"
#include "tests/support/files.h"

namespace virelo::test {

EngineTest::EngineTest() { Engine().configFolder = FromUtf8(folder_.path()); }

void EngineTest::WriteProgramFile(const std::string& name, const std::string& bytes) {
  WriteFile(ProgramFile(name), bytes);
}

}  // namespace virelo::test
