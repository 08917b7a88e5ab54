// The directory walk now lives with the platform utilities; this name stays until the broker
// operations include platform/DirectoryTree.h themselves.
#pragma once

#include "platform/DirectoryTree.h"
