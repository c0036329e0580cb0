/*
 * Checks how a moment is stored in a profile section as six keys, and how it is turned back into a
 * moment. Each test works on a fresh store: FormatTimeTexts and WriteTimeGroup take a moment to
 * text, ReadTimeFields and ToMoment take the keys back through plain integers. The text holds
 * local wall-clock time without an offset, so every expected number depends on the time zone in
 * force, which the fixture or the test sets first.
 */
#include "settings/time_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/test_support.h"

namespace harukopier::settings {
namespace {

using harukopier::testing::ReadFileBytes;
using harukopier::testing::WriteFileBytes;

constexpr std::string_view kSection = "KobexProf A";

// The members are built in order: the zone before a test converts anything, and the folder before
// the store whose path is made from it.
class TimeKeysTest : public ::testing::Test {
protected:
    harukopier::testing::ScopedTimeZone m_zone{"JST-9"};
    harukopier::testing::TempDir m_dir;
    ProfileStore m_store{m_dir / "Harukopier.INI"};
};

// The expected file also fixes the spelling and order of the keys, and shows that the second group
// joins the section without touching the first. "08" and "09" must read as decimal 8 and 9.
TEST_F(TimeKeysTest, AMomentIsWrittenAsSixZeroPaddedTextsAndReadBackAsIntegers) {
    const platform::TimeValue moment = 1088985788;  // 2004-07-05 09:03:08 JST
    const std::array<std::string, 6> texts{"2004", "07", "05", "09", "03", "08"};
    EXPECT_EQ(FormatTimeTexts(moment), texts);

    ASSERT_TRUE(WriteTimeGroup(m_store, kSection, kIntervalReferenceKeys, moment).ok());
    ASSERT_TRUE(WriteTimeGroup(m_store, kSection, kDayReferenceKeys, moment).ok());
    EXPECT_EQ(ReadFileBytes(m_store.file()),
              "[KobexProf A]\r\nyEar=2004\r\nmOn=07\r\ndAy=05\r\nhOu=09\r\nmIn=03\r\nsEc=08\r\n"
              "yEar2=2004\r\nmOn2=07\r\ndAy2=05\r\nhOu2=09\r\nmIn2=03\r\nsEc2=08\r\n");

    for (const TimeKeyGroup* group : {&kIntervalReferenceKeys, &kDayReferenceKeys}) {
        const StoredTimeFields fields = ReadTimeFields(m_store, kSection, *group);
        EXPECT_EQ(fields, (StoredTimeFields{2004, 7, 5, 9, 3, 8}));
        EXPECT_EQ(ToMoment(fields), moment);
    }
}

// The second pass writes over the keys of the first, so the file keeps six lines. Empty texts read
// as zeros, and year 0 gives no moment.
TEST_F(TimeKeysTest, AMomentThatCannotBeConvertedIsWrittenAsEmptyTexts) {
    for (platform::TimeValue moment : {platform::TimeValue{-1}, platform::TimeValue{1} << 50}) {
        EXPECT_EQ(FormatTimeTexts(moment), (std::array<std::string, 6>{}));
        ASSERT_TRUE(WriteTimeGroup(m_store, kSection, kRecordedSourceKeys, moment).ok());
        EXPECT_EQ(ReadFileBytes(m_store.file()),
                  "[KobexProf A]\r\n_yEar=\r\n_mOn=\r\n_dAy=\r\n_hOu=\r\n_mIn=\r\n_sEc=\r\n");
        const StoredTimeFields fields = ReadTimeFields(m_store, kSection, kRecordedSourceKeys);
        EXPECT_EQ(fields, StoredTimeFields{});
        EXPECT_EQ(ToMoment(fields), std::nullopt);
    }
}

TEST_F(TimeKeysTest, AbsentKeysReadAsZeroAndHandEditedFieldsAreNormalised) {
    EXPECT_EQ(ReadTimeFields(m_store, kSection, kDayReferenceKeys), StoredTimeFields{});
    EXPECT_EQ(ToMoment(StoredTimeFields{}), std::nullopt);  // year 0

    // "YEAR" is the same key as "yEar"; a day of 32 rolls over as mktime does.
    WriteFileBytes(m_store.file(),
                   "[KobexProf A]\r\nYEAR=2004\r\nmon=7\r\ndAy=32\r\nhOu=9\r\nmIn=3\r\nsEc=08 s\r\n");
    const StoredTimeFields fields = ReadTimeFields(m_store, kSection, kIntervalReferenceKeys);
    // Reading keeps the day at 32 and takes 8 from "08 s"; only ToMoment rolls the date over, 32 -
    // 5 = 27 days past the fifth.
    EXPECT_EQ(fields, (StoredTimeFields{2004, 7, 32, 9, 3, 8}));
    EXPECT_EQ(ToMoment(fields), 1088985788 + 27 * 86400);  // 2004-08-01 09:03:08 JST
}

TEST_F(TimeKeysTest, DaylightSavingIsLeftToTheLocalTimeRules) {
    constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
    if (!harukopier::testing::ZoneAvailable(kCentralEurope)) {
        GTEST_SKIP() << "the Windows zone is not Central European in this process";
    }
    harukopier::testing::ScopedTimeZone berlin(kCentralEurope);
    // Seven hours after the moment of the first test, yet the same six texts: Tokyo is nine hours
    // ahead of UTC, summer time here two.
    const platform::TimeValue summer = 1089010988;  // 2004-07-05 09:03:08 CEST (07:03:08 UTC)
    EXPECT_EQ(FormatTimeTexts(summer), (std::array<std::string, 6>{"2004", "07", "05", "09", "03", "08"}));
    EXPECT_EQ(ToMoment(StoredTimeFields{2004, 7, 5, 9, 3, 8}), summer);
    EXPECT_EQ(ToMoment(StoredTimeFields{2004, 1, 5, 9, 3, 8}), 1073289788);  // CET: 08:03:08 UTC
}

// A time written in the hour that the end of summer time repeats may stand for
// either moment; it is read as the earlier, whichever the write was and
// whatever was read before it.
TEST_F(TimeKeysTest, DaylightSavingRepeatedHourReadsAsItsEarlierMoment) {
    constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
    if (!harukopier::testing::ZoneAvailable(kCentralEurope)) {
        GTEST_SKIP() << "the Windows zone is not Central European in this process";
    }
    harukopier::testing::ScopedTimeZone berlin(kCentralEurope);
    constexpr platform::TimeValue kFirst = 1729989000;      // 2024-10-27 02:30:00 CEST (00:30 UTC)
    constexpr platform::TimeValue kSecond = kFirst + 3600;  // 02:30:00 CET (01:30 UTC)
    for (const platform::TimeValue written : {kFirst, kSecond}) {
        ASSERT_TRUE(WriteTimeGroup(m_store, kSection, kRecordedSourceKeys, written).ok());
        const StoredTimeFields fields = ReadTimeFields(m_store, kSection, kRecordedSourceKeys);
        EXPECT_EQ(fields, (StoredTimeFields{2024, 10, 27, 2, 30, 0}));
        // A winter time read just before: glibc would try its offset first.
        EXPECT_EQ(ToMoment(StoredTimeFields{2024, 12, 1, 9, 0, 0}), 1733040000);
        // Holds for kSecond too: written as 1729992600, it comes back as 1729989000, an hour
        // earlier, because both give the same six fields.
        EXPECT_EQ(ToMoment(fields), kFirst);
    }
}

}  // namespace
}  // namespace harukopier::settings
