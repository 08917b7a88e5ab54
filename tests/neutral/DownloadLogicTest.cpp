// The download's pure pieces: record assembly from short reads, read-ahead, clipping to the
// declared length, line-end conversion, the result-code check, number parsing and write gathering.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "download/BodyReadAhead.h"
#include "download/DecimalValue.h"
#include "download/ErrorCodeCheck.h"
#include "download/LineEnds.h"
#include "download/RecordAssembly.h"
#include "download/WriteGatherer.h"

namespace {

// A connection that hands out the body in reads of the given sizes (then the rest at once).
struct ScriptedConnection {
    // The bytes handed out, front to back.
    std::string body;
    // The size of each read in call order. Calls beyond the list get everything they ask for.
    std::vector<uint32_t> sizes;
    // The read offset into body and the number of successful calls so far.
    size_t at = 0, call = 0;
    // The call index that fails. The counter does not advance on failure, so every later call
    // fails as well.
    int failAtCall = -1;
    ReadFunction Reader() {
        return [this](char* dst, uint32_t want, uint32_t* got) {
            if (int(call) == failAtCall) return false;
            uint32_t n = call < sizes.size() ? sizes[call] : want;
            ++call;
            // Capped by the scripted size, the caller's request and what remains. Once the body is
            // used up a read succeeds with 0 bytes, which marks the end.
            n = std::min<uint32_t>({n, want, uint32_t(body.size() - at)});
            body.copy(dst, n, at);
            at += n;
            *got = n;
            return true;
        };
    }
};

// An abort query that never cancels.
const AbortQuery kNever = [] { return false; };

}  // namespace

TEST(RecordAssembly, ShortReadsFillARecordWithinFiftyFurtherReads) {
    struct Case {
        const char* name;
        uint32_t bodySize;
        std::vector<uint32_t> sizes;
        RecordStatus status;
        uint32_t length;
        size_t calls;
    };
    const std::vector<uint32_t> fiftyOneReads = [] {
        std::vector<uint32_t> v(50, 32);
        // The first read and the fifty further reads together give exactly one 1616-byte record.
        v.push_back(16);  // 50 * 32 + 16 = 1616: whole after the 50th further read
        return v;
    }();
    const std::vector<uint32_t> trickle(60, 16);  // 51 reads give 816 bytes
    const Case cases[] = {
        {"one read", 5000, {}, RecordStatus::Ready, kRecordSize, 1},
        {"51 reads", 5000, fiftyOneReads, RecordStatus::Ready, kRecordSize, 51},
        {"too slow", 5000, trickle, RecordStatus::TooManyReads, 816, 51},
        {"short last record ends with a read of 0", 100, {60}, RecordStatus::Ready, 100, 3},
        {"end of body", 0, {}, RecordStatus::Empty, 0, 1},
    };
    for (const Case& c : cases) {
        ScriptedConnection conn{std::string(c.bodySize, 'x'), c.sizes};
        char block[kRecordSize];
        const RecordRead r = AssembleRecord(block, conn.Reader(), kNever);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.length, c.length) << c.name;
        EXPECT_EQ(conn.call, c.calls) << c.name;
    }
}

TEST(RecordAssembly, FailedReadsAndCancel) {
    char block[kRecordSize];
    for (int failAt : {0, 1}) {
        // Failing at the first read and failing after 100 bytes both report ReadFailed, so bytes
        // already read are not handed back.
        ScriptedConnection conn{std::string(5000, 'x'), {100}, 0, 0, failAt};
        EXPECT_EQ(AssembleRecord(block, conn.Reader(), kNever).status, RecordStatus::ReadFailed) << failAt;
    }
    // A cancel seen after the first read stops the filling: what came is handed back as is.
    ScriptedConnection conn{std::string(5000, 'x'), {100, 100}};
    int asked = 0;
    // The query answers true from its third call on. The status is Ready and the length is the two
    // scripted 100-byte reads.
    const RecordRead r = AssembleRecord(block, conn.Reader(), [&] { return ++asked > 2; });
    EXPECT_EQ(r.status, RecordStatus::Ready);
    EXPECT_EQ(r.length, 200u);
}

// Records assembled through the read-ahead are the body's bytes in order, whatever sizes the
// connection gives, in far fewer connection reads than records.
TEST(BodyReadAhead, RecordsAreTheBodyInOrderInFewReads) {
    std::string body(300000 + 777, '\0');
    // Bytes derived from the index, so a lost, repeated or reordered stretch changes the output.
    for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 31 + i / 251);
    for (const std::vector<uint32_t>& sizes :
         {std::vector<uint32_t>{}, {1, 1616, 5000, 3, 70000}, {100, 100, 100, 100, 100, 100, 100, 100}}) {
        ScriptedConnection conn{body, sizes};
        uint32_t tick = 0;
        // The clock advances 1 ms per query, so every read looks quick.
        CBodyReadAhead ahead(conn.Reader(), [&] { return tick += 1; });
        const ReadFunction read = [&](char* d, uint32_t w, uint32_t* g) { return ahead.Read(d, w, g); };
        std::string out;
        unsigned records = 0;
        for (;;) {
            char block[kRecordSize];
            const RecordRead r = AssembleRecord(block, read, kNever);
            if (r.status != RecordStatus::Ready) {
                EXPECT_EQ(r.status, RecordStatus::Empty);
                break;
            }
            ++records;
            out.append(block, r.length);
            if (r.length < kRecordSize) {
                EXPECT_EQ(out.size(), body.size()) << "only the last record is short";
            }
        }
        EXPECT_TRUE(out == body) << sizes.size();
        // 300777 / 1616 rounded up is 187 records, and the last holds 201 bytes.
        EXPECT_EQ(records, (body.size() + kRecordSize - 1) / kRecordSize);
        // Read-ahead must take many records per connection read, plus a few extra for the scripted
        // small reads.
        EXPECT_LT(ahead.Reads(), records / 10 + sizes.size() + 2) << sizes.size();
    }
}

// Slow reads shrink the read size down to one record, quick whole reads grow it up to the
// maximum; a short read (the body's end) does not grow it.
TEST(BodyReadAhead, ReadSizeFollowsHowLongReadsTake) {
    std::string body(4 * 1024 * 1024, 'x');
    ScriptedConnection conn{body, {}};
    // step is the number of milliseconds each connection read appears to take.
    uint32_t tick = 0, step = 0;
    CBodyReadAhead ahead(conn.Reader(), [&] { return tick += step; });
    char dst[kRecordSize];
    uint32_t got = 0;
    auto drain = [&] {  // takes what was read ahead, then one more read of the connection
        const unsigned reads = ahead.Reads();
        while (ahead.Reads() == reads) ASSERT_TRUE(ahead.Read(dst, kRecordSize, &got));
    };
    EXPECT_EQ(ahead.ReadSize(), kFirstReadSize);
    // One millisecond over the slow limit on each of 12 reads shrinks the size to a single record.
    step = CBodyReadAhead::kSlowReadMs + 1;
    for (int i = 0; i < 12; ++i) drain();
    EXPECT_EQ(ahead.ReadSize(), kRecordSize);
    // One millisecond under the quick limit grows it back to the maximum.
    step = CBodyReadAhead::kQuickReadMs - 1;
    for (int i = 0; i < 12; ++i) drain();
    EXPECT_EQ(ahead.ReadSize(), kMaxReadAhead);
    step = (CBodyReadAhead::kSlowReadMs + CBodyReadAhead::kQuickReadMs) / 2;
    drain();
    EXPECT_EQ(ahead.ReadSize(), kMaxReadAhead) << "a read of middling length keeps the size";

    // A 100-byte body gives 100 bytes on the first read. Because that read was short, the read
    // size stays at its starting value.
    ScriptedConnection tail{std::string(100, 'y'), {}};
    CBodyReadAhead shortOne(tail.Reader(), [&] { return tick += 1; });
    ASSERT_TRUE(shortOne.Read(dst, kRecordSize, &got));
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(shortOne.ReadSize(), kFirstReadSize);
    ASSERT_TRUE(shortOne.Read(dst, kRecordSize, &got));
    EXPECT_EQ(got, 0u) << "the end of the body stays the end";
}

// A failed read of the connection fails the caller's read with nothing handed out, also when it
// comes after bytes were read ahead and handed out.
TEST(BodyReadAhead, AFailedReadHandsOutNothing) {
    // The first connection read gives 10000 bytes and the second fails.
    ScriptedConnection conn{std::string(50000, 'z'), {10000}};
    conn.failAtCall = 1;
    CBodyReadAhead ahead(conn.Reader(), [] { return 0u; });
    char dst[kRecordSize];
    uint32_t got = 0, total = 0;
    while (ahead.Read(dst, kRecordSize, &got)) {
        ASSERT_GT(got, 0u);
        total += got;
    }
    // All 10000 read-ahead bytes are handed out before the failure shows, and the failing Read
    // reports 0 bytes.
    EXPECT_EQ(total, 10000u);
    EXPECT_EQ(got, 0u);
}

TEST(RecordAssembly, ClipToDeclaredCutsTheCrossingRecordAndZeroesLaterOnes) {
    EXPECT_EQ(ClipToDeclared(1616, 0, 5000), 1616u);
    // The record at 3232 crosses the declared 4000 bytes at 4848, so 4000 - 3232 = 768 bytes are
    // kept.
    EXPECT_EQ(ClipToDeclared(1616, 3232, 4000), 768u);
    EXPECT_EQ(ClipToDeclared(1616, 4000, 4000), 0u);
    EXPECT_EQ(ClipToDeclared(1616, 4848, 4000), 0u);
    // A declared length of 0 clips every record to nothing.
    EXPECT_EQ(ClipToDeclared(16, 0, 0), 0u);
}

TEST(LineEnds, OptionsConvertLineFeedsOnly) {
    struct Case {
        const char* option;
        bool lineWriter;
        const char* expected;
    };
    const std::string input = "a\nbc\r\n\n";
    // Options are compared exactly: "crlf" is an unknown option, written unchanged.
    const Case cases[] = {
        {"CRLF", true, "a\r\nbc\r\r\n\r\n"}, {"NONE", true, "abc\r"},       {"LF", false, "a\nbc\r\n\n"},
        {"", false, "a\nbc\r\n\n"},          {"crlf", true, "a\nbc\r\n\n"}, {"XYZ", true, "a\nbc\r\n\n"},
    };
    for (const Case& c : cases) {
        // Output is appended, so the "kept:" prefix must survive.
        std::string out = "kept:";
        AppendWithLineEnds(input.data(), input.size(), LineEndModeOf(c.option), out);
        EXPECT_EQ(out, std::string("kept:") + c.expected) << c.option;
        EXPECT_EQ(UsesLineWriter(c.option), c.lineWriter) << c.option;
    }
    EXPECT_FALSE(UsesLineWriter(nullptr));
    std::string out;
    AppendWithLineEnds("", 0, LineEndMode::CrLf, out);
    EXPECT_EQ(out, "");
    const std::string zeros("x\0\ny\0", 5);
    AppendWithLineEnds(zeros.data(), zeros.size(), LineEndMode::CrLf, out);
    // Zero bytes pass through, and only the \n gains a \r.
    EXPECT_EQ(out, std::string("x\0\r\ny\0", 6));
}

// Counting positions from 1, "00" at 2-3 accepts regardless of the rest. "ERROR" at 5-9, matched
// case-sensitively, shows the value. Any other text there shows a generic message, and text too
// short for either test is rejected silently.
TEST(ErrorCodeCheck, PositionsTwoToThreeAndFiveToNine) {
    struct Case {
        const char* value;
        ErrorCodeVerdict verdict;
    };
    const Case cases[] = {
        {"[00]", ErrorCodeVerdict::Accepted},
        {"X00Yanything at all", ErrorCodeVerdict::Accepted},
        {"[00", ErrorCodeVerdict::RejectedSilently},
        {"", ErrorCodeVerdict::RejectedSilently},
        {"[01]", ErrorCodeVerdict::RejectedSilently},
        {"[01]ERRO", ErrorCodeVerdict::RejectedSilently},
        {"[01]ERROR", ErrorCodeVerdict::RejectedShowValue},
        {"[99]ERROR: no such file", ErrorCodeVerdict::RejectedShowValue},
        {"[01]error x", ErrorCodeVerdict::RejectedShowGeneric},
        {"[01]something", ErrorCodeVerdict::RejectedShowGeneric},
        {" 0 0ERROR", ErrorCodeVerdict::RejectedShowValue},
    };
    for (const Case& c : cases) EXPECT_EQ(JudgeErrorCode(c.value), c.verdict) << c.value;
    EXPECT_EQ(JudgeErrorCode(nullptr), ErrorCodeVerdict::RejectedSilently);
}

// Leading whitespace and one sign are skipped, reading stops at the first non-digit, no digits
// gives 0, and values beyond int32 are held at INT32_MAX or INT32_MIN.
TEST(DecimalValue, ReadsLikeAtolWithoutOverflow) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"200", 200},
        {"  206 Partial", 206},
        {"+17", 17},
        {"-5", -5},
        {"abc", 0},
        {"", 0},
        {"12x34", 12},
        {"0004096", 4096},
        {"\t\n 9", 9},
        {"99999999999999999999", INT32_MAX},
        {"-99999999999999999999", INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(LeadingDecimal(c.text), c.value) << c.text;
    EXPECT_EQ(LeadingDecimal(nullptr), 0);
}

// Both ways of writing: on the caller's thread, and on a writer thread of the gatherer's own.
class WriteGathererTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter false gives no scope, so writes run on the caller's thread. True gives a
    // factory for the gatherer's writer thread.
    CWriteGatherer::ThreadScope Scope() const {
        if (!GetParam()) return nullptr;
        return [] { return std::make_shared<int>(0); };
    }
};

TEST_P(WriteGathererTest, PiecesKeepOrderAndHaveTheFixedSize) {
    std::vector<std::string> pieces;
    std::string all;
    {
        // The inner block ends g's life before the pieces are checked below.
        CWriteGatherer g(
            10,
            [&](const char* p, size_t n) {
                pieces.emplace_back(p, n);
                return true;
            },
            Scope());
        // Parts of lengths 1,2,3,4,1,2,3,4,1 make 21 bytes. With the 25 that follow, 46 bytes go
        // out as four 10-byte pieces and one of 6.
        for (int i = 0; i < 9; ++i) {
            const std::string part(size_t(i % 4 + 1), char('a' + i));
            all += part;
            ASSERT_TRUE(g.Add(part.data(), part.size()));
        }
        const std::string big(25, 'Z');
        all += big;
        ASSERT_TRUE(g.Add(big.data(), big.size()));
        ASSERT_TRUE(g.Flush());
        ASSERT_TRUE(g.Flush());  // nothing left: no empty piece
        EXPECT_EQ(g.Pieces(), pieces.size());
    }
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        joined += pieces[i];
        if (i + 1 < pieces.size()) EXPECT_EQ(pieces[i].size(), 10u) << i;
        EXPECT_FALSE(pieces[i].empty());
    }
    EXPECT_EQ(joined, all);
}

TEST_P(WriteGathererTest, AFailedPieceFailsTheRunAndDroppedBytesNeverGoOut) {
    int calls = 0;
    std::string written;
    bool accept = false;
    CWriteGatherer g(
        8,
        [&](const char* p, size_t n) {
            ++calls;
            if (accept) written.append(p, n);
            return accept;
        },
        Scope());
    // The 8 bytes fill a piece exactly, so it goes out at once and the writer reports failure.
    g.Add("12345678", 8);  // a full piece goes out, and fails
    EXPECT_FALSE(g.Add("abc", 3) && g.Flush());
    // Once a piece has failed, the writer is not called again.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(g.Flush()) << "a failure is not forgotten";

    CWriteGatherer h(
        8,
        [&](const char* p, size_t n) {
            ++calls;
            written.append(p, n);
            return true;
        },
        Scope());
    h.Add("kept", 4);
    // Drop discards the buffered bytes, so the next Flush has nothing to write and succeeds.
    h.Drop();
    EXPECT_TRUE(h.Flush());
    EXPECT_EQ(written, "") << "dropped bytes were written";
}

INSTANTIATE_TEST_SUITE_P(OnTheCallersThreadOrAWriterThread, WriteGathererTest, ::testing::Bool());
