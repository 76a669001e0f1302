#pragma once

namespace virelo {

// The text of a voice status as the host and the status request show it: a model that did not
// load names the folder it was looked for in, and says whether that folder is there at all. The
// pointer stays valid for the life of the process.
const char16_t* CurrentVoiceStatusText(int status);

}  // namespace virelo
