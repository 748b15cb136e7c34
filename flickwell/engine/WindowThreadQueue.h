// Work handed from the capture, audio and interleave threads to the window
// thread. The calls wait in a queue guarded by a mutex; what Qt carries
// across is only a call without captured values that empties the queue on
// the window thread. So everything a posted call holds is handed over under
// the mutex, never inside Qt's event queue, which the thread checker cannot
// see through.
#pragma once

#include <functional>

namespace flickwell {

// Runs `fn` on the application's thread, after the calls posted before it.
// Any thread. Without an application the call is dropped.
void PostToWindowThread(std::function<void()> fn);

} // namespace flickwell
