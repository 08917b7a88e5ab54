/*
 * Defines the library's fixed folder names once for every part.
 */
#include "front/PathConstants.h"

const CString g_strTempDirName = "Temp";
const CString g_strWorkDirName = "tavel_temp";
const CString g_strDefaultDownDir = "C:\\pemu_client\\rcv\\";
