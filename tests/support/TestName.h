// The running test as "Suite.Name": tests that share the service or a folder use it to keep their
// paths and files apart.
#pragma once

#include <string>

std::string TestName();
