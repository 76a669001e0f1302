// Facilities the Windows engine does not have yet: the microphone (waveIn), the speech helper
// process and the element scan (UI Automation). Each answers as when the facility is absent, so
// voice reports its missing piece and element labels find nothing, and everything else works.
#include "engine/platform/accessibility.h"
#include "engine/platform/helper_process.h"
#include "engine/platform/microphone.h"

namespace virelo {

std::unique_ptr<Microphone> OpenDefaultMicrophone(const std::atomic<bool>&) { return nullptr; }

bool HelperProcess::Start(const std::u16string&) { return false; }
HelperProcess::Transfer HelperProcess::Send(std::string_view, std::string_view, const std::atomic<bool>&, Deadline) {
  return Transfer::Gone;
}
HelperProcess::Transfer HelperProcess::Receive(char*, size_t, const std::atomic<bool>&, Deadline) {
  return Transfer::Gone;
}
long HelperProcess::ReceiveSome(char*, size_t, int) { return -1; }
void HelperProcess::End(int) {}

ControlScanReport ScanAccessibleControls(const ControlScanRequest&, ControlSink&) { return {}; }
void SwitchAccessibilityOn() {}

}  // namespace virelo
