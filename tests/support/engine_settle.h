#pragma once

#include "tests/support/x_test_client.h"

namespace virelo::test {

// The marker after an action: once this returns, the engine in this process has handled every
// event that what client sent so far caused it, and the server has carried out what the engine
// did about them. An effect that has not happened by then will not.
void SettleEngine(XTestClient& client);

}  // namespace virelo::test
