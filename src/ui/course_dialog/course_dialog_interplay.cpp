// How the timing and history controls depend on each other, and the cancel
// confirmation. Nothing here writes to the settings file.

#include "ui/course_dialog/control_ids.h"
#include "ui/course_dialog/course_dialog.h"
#include "ui/course_dialog/dialog_texts.h"

namespace harukopier::ui {

void CourseDialog::EnableIntervalGroup(bool enabled) {
    for (const int control : {id::kIntervalCountList, id::kMinutesRadio, id::kHoursRadio}) {
        m_view.EnableControl(control, enabled);
    }
}

// The two lists depend on their radios, so the radios must be set before this runs. With every day
// chosen, only the hour list and the three radios open.
void CourseDialog::EnableDayGroup() {
    for (const int control : {id::kHourList, id::kEveryDayRadio, id::kEveryNDaysRadio, id::kWeeklyRadio}) {
        m_view.EnableControl(control, true);
    }
    // A list whose radio is off keeps the state it has.
    if (IsChecked(id::kEveryNDaysRadio)) {
        m_view.EnableControl(id::kDayIntervalList, true);
    }
    if (IsChecked(id::kWeeklyRadio)) {
        m_view.EnableControl(id::kWeekdayList, true);
    }
}

// Includes both dependent lists, so that a later EnableDayGroup starts with them closed and opens
// just the one its radio asks for.
void CourseDialog::DisableDayGroup() {
    for (const int control : {id::kDayIntervalList, id::kWeekdayList, id::kHourList, id::kEveryDayRadio,
                              id::kEveryNDaysRadio, id::kWeeklyRadio}) {
        m_view.EnableControl(control, false);
    }
}

// With no way left to start a backup, the course cannot stay active.
void CourseDialog::ClearTimerStartUnlessTriggered() {
    // One remaining trigger is enough to leave the check alone: with startup on, clearing interval
    // and day changes nothing. The check is never switched on here.
    if (!IsChecked(id::kStartupCheck) && !IsChecked(id::kIntervalCheck) && !IsChecked(id::kDayCheck)) {
        m_view.SetChecked(id::kTimerStartCheck, false);
    }
}

// Interval and day exclude each other, so checking one clears the other and closes its group.
// Startup can be combined with either.
void CourseDialog::OnIntervalCheck() {
    if (IsChecked(id::kIntervalCheck)) {
        m_view.SetChecked(id::kDayCheck, false);
        DisableDayGroup();
    } else {
        ClearTimerStartUnlessTriggered();
    }
    // Must come after the day check is cleared and before m_byInterval is tested: it brings both
    // members in line with the controls, and the test would otherwise see the value from before
    // the click.
    DoDataExchange(Exchange::Store);
    EnableIntervalGroup(m_byInterval != 0);
}

// Mirror image of OnIntervalCheck. The timer-start check needs a look only when the box is
// cleared, as a checked day box is itself a trigger.
void CourseDialog::OnDayCheck() {
    if (IsChecked(id::kDayCheck)) {
        m_view.SetChecked(id::kIntervalCheck, false);
        EnableIntervalGroup(false);
    } else {
        ClearTimerStartUnlessTriggered();
    }
    DoDataExchange(Exchange::Store);
    // EnableDayGroup picks the dependent list from the current radios, so switching the day timing
    // off and on again restores the matching list.
    if (m_byDay != 0) {
        EnableDayGroup();
    } else {
        DisableDayGroup();
    }
}

// Needs no test of the new state, because a checked startup box already makes the call do nothing.
void CourseDialog::OnStartupCheck() {
    ClearTimerStartUnlessTriggered();
}

void CourseDialog::OnEveryDayRadio() {
    m_view.EnableControl(id::kDayIntervalList, false);
    m_view.EnableControl(id::kWeekdayList, false);
}

void CourseDialog::OnEveryNDaysRadio() {
    m_view.EnableControl(id::kDayIntervalList, true);
    m_view.EnableControl(id::kWeekdayList, false);
}

void CourseDialog::OnWeeklyRadio() {
    m_view.EnableControl(id::kDayIntervalList, false);
    m_view.EnableControl(id::kWeekdayList, true);
}

// Changes only whether the list can be used; the chosen count stays and is back in use when the
// limit is checked again.
void CourseDialog::OnCountLimitCheck() {
    m_view.EnableControl(id::kCountList, IsChecked(id::kCountLimitCheck));
}

void CourseDialog::OnCapacityLimitCheck() {
    m_view.EnableControl(id::kCapacityList, IsChecked(id::kCapacityLimitCheck));
}

void CourseDialog::OnCancel() {
    // Every answer but No discards.
    if (m_view.ShowMessage(text::kConfirmCancel, MessageButtons::YesNo) != MessageAnswer::No) {
        m_view.EndDialog(kIdCancel);
    }
}

}  // namespace harukopier::ui
