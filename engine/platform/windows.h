#pragma once

namespace virelo {

enum class EngineWindow { Main, Wheel, Overlay };

// The engine's own connection to the display, its events dispatched by the event loop of the
// calling thread. False when no display can be opened; the engine then runs without windows.
bool OpenEngineDisplay();
// Destroys the engine's windows and what draws them and closes the connections; the engine then
// runs on as without a display.
void CloseEngineDisplay();
// Called once, from the event loop, when the connection to the display breaks.
void OnEngineDisplayLost(void (*handler)());
// The main window (a message target, never mapped), the wheel window (588 x 460) and the
// overlay window (100 x 100, click-through), all hidden, never focused, always on top when shown.
void CreateEngineWindows();
void MoveEngineWindow(EngineWindow window, int x, int y, int width, int height);
void ShowEngineWindow(EngineWindow window);
void HideEngineWindow(EngineWindow window);
// Changes to the engine's windows made between these two calls reach the screen together: nothing
// sees a window moved but not yet given its new picture.
void BeginWindowChanges();
void EndWindowChanges();
// Called for a left press that reaches the engine window itself.
void OnEngineWindowLeftPress(void (*handler)(EngineWindow window));

}  // namespace virelo
