// Runs work on a new thread and waits for it while dispatching this thread's messages, as a
// dialog thread does while its worker runs: windows of this thread keep answering (boxes the
// worker shows, cross-thread SendMessage, COM calls marshalled back).
#pragma once

#include <functional>

void RunPumping(const std::function<void()>& body);
