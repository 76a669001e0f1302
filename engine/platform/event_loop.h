#pragma once

#include <cstdint>

namespace virelo {

using MessageHandler = void (*)(uint32_t message, intptr_t wParam, intptr_t lParam);

// Attaches the engine's sources to the event loop of the calling thread (on X11 its GLib main
// context); posted messages are then handed to handler on that thread, in posting order.
bool AttachEventLoop(MessageHandler handler);
// Any thread may post; before the loop is attached the message is dropped (false).
bool PostToMain(uint32_t message, intptr_t wParam, intptr_t lParam);

using TimerCallback = void (*)();
// A repeating timer on the attached loop; 0 when the loop is not attached.
unsigned StartTimer(int periodMs, TimerCallback callback);
void StopTimer(unsigned timer);
// Calls callback once, delayMs after now, on the attached loop, unless StopTimer stops it first;
// 0 and nothing when the loop is not attached.
unsigned RunOnceAfter(int delayMs, TimerCallback callback);
// A paused timer wakes the loop no more; resumed, it keeps to its schedule as if it had never
// paused: the next tick comes at the first point of the schedule still ahead.
void PauseTimer(unsigned timer);
void ResumeTimer(unsigned timer);

}  // namespace virelo
