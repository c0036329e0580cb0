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
    const backup::RunResult result = RunBackupAndRecord(services, context, course, outcome);
    if (result == backup::RunResult::RecordedTimeInvalid || result == backup::RunResult::AlreadyRunning) {
        // Nothing started: the count goes on from the old reference. A tick that
        // comes while the course runs (handed on during its copy) is refused here.
        return outcome;
    }
    // Runs start one period apart, start to start: the reference is the tick
    // that started this run, which also names its copy folder. The tick time
    // that ticks handled during the run move on must not be taken, or every run
    // would count from the end of the one before and come a tick late.
    //
    // The run counts as this timer's previous tick, taken from the clock when it
    // ended: a run longer than the period is followed by the next at the first
    // multiple of P after its end, not at once, and a tick held while it ran
    // starts nothing.
    memory.previousIntervalTick = clock.Now();
    platform::Status written =
        settings::WriteTimeGroup(services.store, course.section, settings::kIntervalReferenceKeys, now);
    if (!written.ok()) {
        outcome.failedWrites.push_back(written.error());
    }
    return outcome;
}

}  // namespace harukopier::schedule
