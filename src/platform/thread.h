#pragma once
// Worker threads. A thread that cannot be started is a value, not an
// exception: the caller gives back what it claimed for the thread.
#include <functional>

// Runs body on a detached thread of its own. False (body never runs) when the
// system cannot start another thread.
bool platformStartThread(std::function<void()> body);
