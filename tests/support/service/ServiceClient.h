#pragma once
// What a Wine test needs to talk to the reference service: the base URLs and the file folder that
// the ctest fixture puts in the environment, and the service's request log read over plain HTTP.
#include <string>
#include <vector>

#include "ServiceLog.h"

// "http://localhost:<port>" and "https://localhost" (port 443); "" when the test was not started
// with the service (vx_add_wine_test(... SERVICE)).
std::string ServiceHttpUrl();
std::string ServiceHttpsUrl();

// The service's file folder (VX_SERVICE_ROOT, a Unix path) as this Wine process sees it: "Z:" and
// backslashes, no trailing one.
std::string ServiceRootDir();

// A plain WinINet GET or POST of url (no cache); false when the request could not be made.
bool ServiceRequest(const char* verb, const std::string& url, std::string& body, unsigned long* status = nullptr);

// The requests the service received whose path starts with prefix, in arrival order. Tests run
// side by side against one service: give each test its own path and read only that prefix.
std::vector<CRecordedRequest> ServiceRequests(const std::string& prefix);
