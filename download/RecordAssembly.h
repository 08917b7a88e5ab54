// Assembly of one encrypted record of a download body from the reads of the connection. A record
// is 1616 bytes except the last; it is made from one read and at most 50 further reads while the
// bytes come in short, so that a connection too slow to deliver a record ends the transfer.
// Platform-neutral: the read is a parameter.
#pragma once

#include <cstdint>
#include <functional>

constexpr uint32_t kRecordSize = 1616;
constexpr int kMaxFurtherReads = 50;

enum class RecordStatus {
    Ready,         // length bytes are in the block (fewer than kRecordSize at the end of the body)
    Empty,         // the first read gave nothing (end of the body), or a cancel was seen before it
    ReadFailed,    // a read failed
    TooManyReads,  // the record was still short after kMaxFurtherReads further reads
};

struct RecordRead {
    RecordStatus status;
    uint32_t length;
};

// read(destination, at most, &got) -> false when the read failed.
using ReadFunction = std::function<bool(char*, uint32_t, uint32_t*)>;
// True once the user cancelled.
using AbortQuery = std::function<bool()>;

// Reads the next record into block (kRecordSize bytes).
RecordRead AssembleRecord(char* block, const ReadFunction& read, const AbortQuery& aborted);

// The record's length after clipping to the declared body length: bytes at or past it are cut.
inline uint32_t ClipToDeclared(uint32_t length, uint32_t consumed, uint32_t declared) {
    if (consumed >= declared) return 0;
    return declared - consumed < length ? declared - consumed : length;
}
