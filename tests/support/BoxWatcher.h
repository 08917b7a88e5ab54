// The box watcher is shared with the command-line host and lives in its support library; the
// tests take it from here.
#pragma once

#include "host/support/BoxWatcher.h"
