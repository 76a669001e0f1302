#pragma once

namespace virelo::test {

// Delivers what was posted to the calling thread's event loop so far, without waiting.
void DeliverPostedMessages();

}  // namespace virelo::test
