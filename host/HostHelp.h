// The text of varnex-host --help: usage, run options, and each command with an example.
// Platform-neutral.
#pragma once

const char* HostHelpText();
