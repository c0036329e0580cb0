#include "schedule/interval_check.h"

#include <cstdint>
#include <optional>

#include "schedule/period_math.h"
#include "schedule/scheduler.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::schedule {

namespace {

using platform::TimeValue;
namespace key = settings::key;

constexpr std::int64_t kSecondsPerMinute = 60;

// The period in minutes, read in the order the schedule has always read it; 0 = off.
std::int64_t ReadPeriodMinutes(const settings::ProfileStore& store, std::string_view section) {
    auto on = [&](std::string_view name) { return store.GetInt(section, name, 0) == 1; };
    std::int64_t period = 0;
    if (on(key::kAction) && on(key::kByInterval) && on(key::kIntervalMinutes)) {
        period = store.GetInt(section, key::kIntervalCount, 0);
    }
    if (on(key::kAction) && on(key::kByInterval) && on(key::kIntervalHours)) {
        period = std::int64_t{store.GetInt(section, key::kIntervalCount, 0)} * 60;
    }
    return period;
}

bool IntervalDue(TimeValue now, std::optional<TimeValue> previousTick, TimeValue reference,
                 std::int64_t period) {
    const std::int32_t elapsed = ElapsedUnits(now, reference, kSecondsPerMinute);
    if (!previousTick) {
        return IsMultiple(elapsed, period);
    }
    const std::int32_t elapsedBefore = ElapsedUnits(*previousTick, reference, kSecondsPerMinute);
    return MultipleReached(elapsedBefore, elapsed, period);
}

}  // namespace

Outcome CheckIntervalSchedule(CheckServices services, const platform::Clock& clock,
                              backup::RunContext& context, CourseTickMemory& memory,
                              const settings::Course& course) {
    Outcome outcome;
    const TimeValue now = context.now;
    const std::optional<TimeValue> previousTick = memory.previousIntervalTick;
    // Set before any run, so that a tick of this timer nested in the run counts from here.
    memory.previousIntervalTick = now;

    const std::int64_t period = ReadPeriodMinutes(services.store, course.section);
    if (period == 0) {
        return outcome;
    }
    const settings::StoredTimeFields fields =
        settings::ReadTimeFields(services.store, course.section, settings::kIntervalReferenceKeys);
    const std::optional<TimeValue> reference = settings::ToMoment(fields);
    if (!reference) {
        outcome.faults.push_back({&course, StoredTime::IntervalReference, fields});
        return outcome;
    }
    outcome.MarkConverted(course, StoredTime::IntervalReference);
    if (!IntervalDue(now, previousTick, *reference, period)) {
        return outcome;
    }
    if (RunBackupAndRecord(services, context, course, outcome) == backup::RunResult::RecordedTimeInvalid) {
        return outcome;  // the run never started: the count goes on from the old reference
    }
    // The run counts as this timer's previous tick, taken from the clock when it
    // ended: the tick time moves only with ticks handled during the run, and a
    // long copy may hand none on, so counting from it would find a multiple
    // crossed at once.
    memory.previousIntervalTick = clock.Now();
    // Ticks handled during the run may have moved the tick time on; the
    // reference follows it, so the runs keep their step of P minutes.
    platform::Status written = settings::WriteTimeGroup(services.store, course.section,
                                                        settings::kIntervalReferenceKeys, context.now);
    if (!written.ok()) {
        outcome.failedWrites.push_back(written.error());
    }
    return outcome;
}

}  // namespace harukopier::schedule
