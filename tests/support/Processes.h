// Ending helper processes by name, for the tests that take the shared broker (or Wine's COM
// service) away on purpose.
#pragma once

// Terminates every process whose executable is exeName (no folder; case ignored) and waits a few
// seconds for each to be gone.
void KillProcesses(const wchar_t* exeName);
