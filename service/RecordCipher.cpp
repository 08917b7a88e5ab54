#include "service/RecordCipher.h"

// The security module stand-in provides the record encryption; until it is linked in, the
// service has no cipher and answers record bodies with 501. Wiring it in means implementing
// CRecordCipher over its native library here (guarded by VX_SERVICE_HAVE_MXSHIM).
std::shared_ptr<CRecordCipher> CreateRecordCipher()
{
    return nullptr;
}
