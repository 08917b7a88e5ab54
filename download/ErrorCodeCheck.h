// The service's result code in "PEMU-Error-Code", characters counted from 1: 2-3 are the result
// ("00" is success), 5-9 read "ERROR" when the rest of the value is a message for the user.
// Platform-neutral.
#pragma once

enum class ErrorCodeVerdict {
    Accepted,
    RejectedSilently,     // too short to judge, or a short value with another code
    RejectedShowValue,    // the whole value is the message
    RejectedShowGeneric,  // another code without a message of its own
};

ErrorCodeVerdict JudgeErrorCode(const char* pszValue);
