#include "schedule/day_check.h"

#include <cstdint>
#include <optional>

#include "schedule/hour_moments.h"
#include "schedule/period_math.h"
#include "schedule/scheduler.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::schedule {

namespace {

using platform::TimeValue;
namespace key = settings::key;

constexpr std::int64_t kSecondsPerDay = 86'400;

enum DayRule { kEveryDay = 0, kWeekly = 1, kEveryNDays = 2 };

class DayTick {
public:
    DayTick(CheckServices services, backup::RunContext& context, CourseTickMemory& memory,
            const settings::Course& course, TimeValue spanStart)
        : m_services(services),
          m_context(context),
          m_memory(memory),
          m_course(course),
          m_start(spanStart),
          m_end(context.now) {}

    Outcome Run() {
        // No rule can be met unless an hour begins in the span, so the ticks in
        // between read nothing; the keys, the day reference included, are read
        // afresh whenever an hour begins.
        if (!SpanMayHoldHourStart(m_start, m_end)) {
            return {};
        }
        if (RuleOn(key::kEveryDay)) {
            const int hour = Int(key::kHour);
            if (Met(kEveryDay, hour, [](TimeValue) { return true; }) && !RunOnce()) {
                return std::move(m_outcome);
            }
        }
        if (RuleOn(key::kWeekly)) {
            const int weekday = Int(key::kWeekday);
            const int hour = Int(key::kHour);
            auto onWeekday = [weekday](TimeValue moment) {
                const auto local = platform::ToLocal(moment);
                return local && local->weekday + 1 == weekday;
            };
            if (Met(kWeekly, hour, onWeekday) && !RunOnce()) {
                return std::move(m_outcome);
            }
        }
        if (RuleOn(key::kEveryNDays)) {
            const std::int64_t days = std::int64_t{Int(key::kDayInterval)} + 1;
            const int hour = Int(key::kHour);
            const settings::StoredTimeFields fields =
                settings::ReadTimeFields(m_services.store, m_course.section, settings::kDayReferenceKeys);
            const std::optional<TimeValue> reference = settings::ToMoment(fields);
            if (!reference) {
                m_outcome.faults.push_back({&m_course, StoredTime::DayReference, fields});
                return std::move(m_outcome);
            }
            m_outcome.MarkConverted(m_course, StoredTime::DayReference);
            // A day count of 0 (N = -1, only by editing the file) has no multiples: never due.
            auto onCountedDay = [days, reference](TimeValue moment) {
                return days != 0 && IsMultiple(ElapsedUnits(moment, *reference, kSecondsPerDay), days);
            };
            if (Met(kEveryNDays, hour, onCountedDay)) {
                RunOnce();
            }
        }
        return std::move(m_outcome);
    }

private:
    int Int(std::string_view name) const { return m_services.store.GetInt(m_course.section, name, 0); }

    // Each rule reads the course's switches again, as a run of an earlier rule may
    // have handed on events that changed them.
    bool RuleOn(std::string_view radio) const {
        return Int(key::kAction) == 1 && Int(key::kByDay) == 1 && Int(radio) == 1;
    }

    // Finds the latest moment of the hour in the span that the rule accepts and
    // that has not run the rule before.
    template <class Accept>
    bool Met(DayRule rule, int hour, Accept accept) {
        for (const TimeValue moment : HourMomentsInSpan(m_start, m_end, hour)) {
            if (accept(moment)) {
                auto& last = m_memory.lastDayRuleMoment[rule];
                if (last == moment) {
                    return false;
                }
                last = moment;
                return true;
            }
        }
        return false;
    }

    // false when the recorded source time stopped the run: the later rules would
    // meet the same stop.
    bool RunOnce() {
        return RunBackupAndRecord(m_services, m_context, m_course, m_outcome) !=
               backup::RunResult::RecordedTimeInvalid;
    }

    CheckServices m_services;
    backup::RunContext& m_context;
    CourseTickMemory& m_memory;
    const settings::Course& m_course;
    TimeValue m_start;
    TimeValue m_end;
    Outcome m_outcome;
};

}  // namespace

Outcome CheckDaySchedule(CheckServices services, backup::RunContext& context, CourseTickMemory& memory,
                         const settings::Course& course) {
    const TimeValue now = context.now;
    // A day timer that ticks without having been armed counts from this tick.
    const TimeValue spanStart = memory.dayWindowStart.value_or(now);
    // Set before any run, so that a tick of this timer nested in the run counts from here.
    memory.dayWindowStart = now;
    return DayTick(services, context, memory, course, spanStart).Run();
}

}  // namespace harukopier::schedule
