/*
 * Fills one record block from repeated reads, stopping at a full record, a read of nothing, or a
 * cancel.
 */
#include "download/RecordAssembly.h"

RecordRead AssembleRecord(char* block, const ReadFunction& read, const AbortQuery& aborted) {
    uint32_t n = 0;
    if (!read(block, kRecordSize, &n)) return {RecordStatus::ReadFailed, 0};
    if (n == 0 || aborted()) return {RecordStatus::Empty, n};
    uint32_t last = n;
    int further = 0;
    // A read of nothing (last == 0) ends the loop with a short Ready record. After 50 further
    // reads, the check before a 51st returns TooManyReads.
    while (n < kRecordSize && last > 0 && !aborted()) {
        if (further == kMaxFurtherReads) return {RecordStatus::TooManyReads, n};
        ++further;
        if (!read(block + n, kRecordSize - n, &last)) return {RecordStatus::ReadFailed, n};
        n += last;
    }
    return {RecordStatus::Ready, n};
}
