#pragma once

class QFrame;

namespace virelo {

// The Settings page's "Klawisz koła": every key the hotkey can be, as a list whose entries a
// person picks by their voice labels. A pick is written to config.json as toggleKey and the
// engine reloads; a key another program holds leaves the key in force, and the card says so.
QFrame* makeHotkeyCard();

}  // namespace virelo
