// The life of the broker's server process. Every broker object and every LockServer(TRUE) holds
// the server; when the last hold goes, the main thread waits a short grace period (so that a
// client creating its next broker finds the running server) and then revokes the class object
// and ends the process.
#pragma once

#include <windows.h>

void ServerAddRef();
void ServerRelease();

// Runs the server on the calling (main) thread until it is idle; returns the exit code.
int RunBrokerServer();
