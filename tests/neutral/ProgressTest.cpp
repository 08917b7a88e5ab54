#include <gtest/gtest.h>

#include <climits>

#include <map>

#include "resources/resource.h"
#include "transfer/ProgressStep.h"
#include "transfer/ProgressText.h"

namespace {

// The string table's templates, as the dialogs load them.
CString Template(unsigned id) {
    // Built once, at the first call, from the same template texts the dialogs use.
    static const std::map<unsigned, const char*> table = {{IDS_PERCENT_CAPTION, " %1% 완료됨  -  파일 암호화 전송"},
                                                          {IDS_SIZE_BYTES, "%1 Bytes"},
                                                          {IDS_SIZE_KB, "%1 KB"},
                                                          {IDS_SIZE_MB, "%1 MB"},
                                                          {IDS_TIME_COPIED, "%1 (%2 복사됨)"},
                                                          {IDS_OF, "%1 of %2"},
                                                          {IDS_SECONDS, "%1 초"},
                                                          {IDS_MINUTES_SECONDS, "%1 분 %2 초"},
                                                          {IDS_MINUTES, "%1 분"},
                                                          {IDS_RATE_BYTES, "%1 Bytes/초"},
                                                          {IDS_RATE_KB, "%1 KB/초"}};
    const auto it = table.find(id);
    // An unknown id gives an empty template.
    return it == table.end() ? CString() : CString(it->second);
}

}  // namespace

TEST(ProgressText, SizesTimesAndRates) {
    EXPECT_EQ(FormatSizeText(1023, Template), "1023 Bytes");
    EXPECT_EQ(FormatSizeText(1024, Template), "1.0 KB");
    // 1048575 / 1024 is 1023.999, which prints as 1024.0 KB with one decimal, since megabytes
    // start only at 1048576.
    EXPECT_EQ(FormatSizeText(1048575, Template), "1024.0 KB");
    EXPECT_EQ(FormatSizeText(1048576, Template), "1.00 MB");
    EXPECT_EQ(FormatSizeText(0xFFFFFFFFu, Template), "4096.00 MB");

    EXPECT_EQ(FormatTimeText(0, Template), "0 초");
    EXPECT_EQ(FormatTimeText(59, Template), "59 초");
    EXPECT_EQ(FormatTimeText(60, Template), "1 분");
    EXPECT_EQ(FormatTimeText(61, Template), "1 분 1 초");
    // There is no hour unit, so 3600 s shows as 60 minutes.
    EXPECT_EQ(FormatTimeText(3600, Template), "60 분");

    // The rate is in kilobytes per second, so 0.5 shows as 512 Bytes and 12.6 shows as 13 KB with
    // no decimals.
    EXPECT_EQ(FormatRateText(0.5, Template), "512 Bytes/초");
    EXPECT_EQ(FormatRateText(0.0, Template), "0 Bytes/초");
    EXPECT_EQ(FormatRateText(1.0, Template), "1.00 KB/초");
    EXPECT_EQ(FormatRateText(2.5, Template), "2.50 KB/초");
    EXPECT_EQ(FormatRateText(12.6, Template), "13 KB/초");
}

TEST(ProgressText, TimeLeftAndCaption) {
    // 125 s is 2 minutes 5 seconds, 1536 bytes is 1.5 KB, and 3 MiB is 3.00 MB.
    EXPECT_EQ(FormatTimeLeftText(125, 1536, 3 * 1048576, Template), "2 분 5 초 (1.5 KB of 3.00 MB 복사됨)");
    EXPECT_EQ(FormatPercentCaption(20, Template), " 20% 완료됨  -  파일 암호화 전송");
}

TEST(ProgressStep, PercentChangesOnlyWithTheWholePercentage) {
    // Fields are the start tick, the last refresh tick, the bytes done at the last refresh, and
    // the last percent shown.
    ProgressBookkeeping b{1000, 1000, 0, 0};
    ProgressChange c =
        ComputeProgressChange(b.startTick, &b.lastTick, 1616, &b.lastDone, &b.lastPercent, true, 100000, 1010);
    EXPECT_TRUE(c.setPercent);
    EXPECT_EQ(c.percent, 1);
    EXPECT_FALSE(c.showRate);  // within the second
    c = ComputeProgressChange(b.startTick, &b.lastTick, 1999, &b.lastDone, &b.lastPercent, true, 100000, 1020);
    EXPECT_FALSE(c.setPercent);  // still 1 %: the bar stays where it is
    c = ComputeProgressChange(b.startTick, &b.lastTick, 99999, &b.lastDone, &b.lastPercent, true, 100000, 1030);
    EXPECT_EQ(c.percent, 99);  // truncated, not rounded
}

TEST(ProgressStep, RateAndTimeAtMostOncePerSecondAndOnTheLastBlock) {
    ProgressBookkeeping b{5000, 5000, 0, 0};
    ProgressChange c =
        ComputeProgressChange(b.startTick, &b.lastTick, 10000, &b.lastDone, &b.lastPercent, true, 40000, 7000);
    ASSERT_TRUE(c.showRate);
    // 10000 bytes in 2000 ms is 5 bytes per ms. The time left is 2000 / 10000 = 0.2 ms per byte
    // times 30000 bytes = 6000 ms, which gives 6 s.
    EXPECT_DOUBLE_EQ(c.rate, 5.0);  // 10000 bytes in 2000 ms
    ASSERT_TRUE(c.showTimeLeft);
    EXPECT_EQ(c.secondsLeft, 6u);  // 0.2 ms per byte for 30000 bytes
    EXPECT_EQ(b.lastTick, 7000u);
    EXPECT_EQ(b.lastDone, 10000u);

    c = ComputeProgressChange(b.startTick, &b.lastTick, 20000, &b.lastDone, &b.lastPercent, true, 40000, 8000);
    // 8000 - 7000 is exactly 1000 ms, and only more than that refreshes. The refresh tick stays at
    // 7000.
    EXPECT_FALSE(c.showRate);  // exactly 1000 ms is still too soon
    c = ComputeProgressChange(b.startTick, &b.lastTick, 40000, &b.lastDone, &b.lastPercent, true, 40000, 7500);
    EXPECT_TRUE(c.showRate);         // within the second, but the last block always refreshes
    // (40000 - 10000) / (7500 - 7000) = 60.
    EXPECT_DOUBLE_EQ(c.rate, 60.0);  // 30000 bytes since the refresh at 7000
    EXPECT_EQ(c.secondsLeft, 0u);
}

// The rate covers the interval since the last refresh; the time left is the average time per
// byte since the start times the bytes still missing, truncated toward zero.
TEST(ProgressStep, RateAndTimeLeftNumbers) {
    struct Case {
        uint32_t startTick, lastTick, lastDone, done, total, now;
        double rate;
        uint32_t secondsLeft;
    } cases[] = {
        {0, 0, 0, 1000, 4000, 3333, 1000.0 / 3333, 9},               // 9.999 s shown as 9
        {0, 0, 0, 1048576, 104857600, 1500, 1048576.0 / 1500, 148},  // 148.5 s
        {1000, 4000, 3000, 9000, 12000, 5500, 6000.0 / 1500, 1},     // 4500 ms for 9000 bytes: 1.5 s for 3000
    };
    for (const Case& k : cases) {
        ProgressBookkeeping b{k.startTick, k.lastTick, k.lastDone, 0};
        const ProgressChange c =
            ComputeProgressChange(b.startTick, &b.lastTick, k.done, &b.lastDone, &b.lastPercent, true, k.total, k.now);
        ASSERT_TRUE(c.showRate) << k.done;
        EXPECT_NEAR(c.rate, k.rate, 1e-9) << k.done;
        ASSERT_TRUE(c.showTimeLeft) << k.done;
        EXPECT_EQ(c.secondsLeft, k.secondsLeft) << k.done;
    }
}

TEST(ProgressStep, FirstBlockThatCompletesRefreshesAtOnce) {
    ProgressBookkeeping b{100, 100, 0, 0};
    const ProgressChange c =
        ComputeProgressChange(b.startTick, &b.lastTick, 500, &b.lastDone, &b.lastPercent, true, 500, 150);
    EXPECT_TRUE(c.setPercent);
    EXPECT_EQ(c.percent, 100);
    EXPECT_TRUE(c.showRate);
    // 500 bytes in 50 ms is 10.
    EXPECT_DOUBLE_EQ(c.rate, 10.0);
    EXPECT_TRUE(c.showTimeLeft);
    EXPECT_EQ(c.secondsLeft, 0u);
}

TEST(ProgressStep, SameTickRefreshShowsNoRateAndNothingFails) {
    ProgressBookkeeping b{100, 100, 0, 0};
    const ProgressChange c =
        ComputeProgressChange(b.startTick, &b.lastTick, 500, &b.lastDone, &b.lastPercent, true, 500, 100);
    EXPECT_FALSE(c.showRate);
    EXPECT_TRUE(c.showTimeLeft);
    EXPECT_EQ(c.secondsLeft, 0u);
}

TEST(ProgressStep, UnknownTotalChangesOnlyTheRate) {
    ProgressBookkeeping b{0, 0, 0, 0};
    const ProgressChange c =
        ComputeProgressChange(b.startTick, &b.lastTick, 4096, &b.lastDone, &b.lastPercent, false, 0, 2048);
    EXPECT_FALSE(c.setPercent);
    EXPECT_TRUE(c.showRate);
    // 4096 bytes in 2048 ms is 2, and with no total there is no percent or time left.
    EXPECT_DOUBLE_EQ(c.rate, 2.0);
    EXPECT_FALSE(c.showTimeLeft);
}

TEST(ProgressStep, KilobyteScale) {
    // Rounds to the nearest kilobyte: 511 gives 0 and 512 gives 1. The largest 32-bit size rounds
    // up to 4194304. KilobytesDown truncates, so 2047 gives 1.
    EXPECT_EQ(KilobytesRounded(511), 0);
    EXPECT_EQ(KilobytesRounded(512), 1);
    EXPECT_EQ(KilobytesRounded(0xFFFFFFFFu), 4194304);
    EXPECT_EQ(KilobytesDown(2047), 1);
}

// Two steps a second, for any int the caller gave as wait seconds (2 * INT_MAX would overflow).
TEST(ProgressStep, WaitingBarStepsStayInRange) {
    struct Case {
        int secs, steps;
    };
    // INT_MAX / 2 doubles to INT_MAX - 1 exactly. Anything beyond the int range is held at INT_MAX
    // or INT_MIN. INT_MIN / 2 doubles to INT_MIN exactly.
    for (const Case c :
         {Case{0, 0}, Case{180, 360}, Case{-5, -10}, Case{INT_MAX / 2, INT_MAX - 1}, Case{INT_MAX / 2 + 1, INT_MAX},
          Case{INT_MAX, INT_MAX}, Case{INT_MIN / 2, INT_MIN}, Case{INT_MIN / 2 - 1, INT_MIN}, Case{INT_MIN, INT_MIN}})
        EXPECT_EQ(WaitingBarSteps(c.secs), c.steps) << c.secs;
}
