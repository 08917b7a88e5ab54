#pragma once
#include <httplib.h>

// Ends the connection that req arrived on at once, without an answer: the client sees it reset
// in the middle of what it was sending. The handler may return normally afterwards (httplib's
// answer then fails to go out).
void DropConnection(const httplib::Request& req);
