// Guarding the timer-start check, and saving the course.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_ops.h"
#include "settings/course.h"
#include "settings/keys.h"
#include "settings/time_keys.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/course_dialog.h"
#include "ui/course_dialog/dialog_texts.h"
#include "ui/course_dialog/source_text.h"

namespace harukopier::ui {

namespace {

// The box after a failed save: what failed, where, and why. The OS's reason is
// shown as the OS words it; a value the store refused has no OS reason.
std::string SaveFailureText(const platform::OsError& error) {
    std::string message(text::kSaveFailed);
    if (!error.path.empty()) {
        message += "\n";
        message += text::kSaveFailedWhere;
        message += error.path;
    }
    message += "\n";
    message += text::kSaveFailedWhy;
    if (error.code == 0) {
        message += text::kValueNotStorable;
    } else {
        message += error.reason + " (" + std::to_string(error.code) + ")";
    }
    return message;
}

}  // namespace

void CourseDialog::OnTimerStartCheck() {
    ReadFields();
    if (!IsChecked(id::kTimerStartCheck)) {
        return;  // switching a course off is never questioned
    }
    std::string_view refusal;
    if (!IsChecked(id::kStartupCheck) && !IsChecked(id::kIntervalCheck) && !IsChecked(id::kDayCheck)) {
        refusal = text::kNeedTiming;
    } else if (m_source.empty()) {
        refusal = text::kNeedSource;
    } else if (m_dest.empty()) {
        refusal = text::kNeedDest;
    }
    if (!refusal.empty()) {
        (void)ShowMessage(refusal, BoxButtons::Ok);
        m_view.SetChecked(id::kTimerStartCheck, false);
    }
}

void CourseDialog::OnSave() {
    if (ShowMessage(text::kConfirmSave, BoxButtons::YesNo) == BoxAnswer::No) {
        return;
    }
    if (const platform::Status saved = SaveCourse(); !saved.ok()) {
        // Nothing was written; the dialog stays open so the user can try again or cancel.
        (void)ShowMessage(SaveFailureText(saved.error()), BoxButtons::Ok);
        return;
    }
    ReadFields();
    WarnIfCannotRun();
    m_view.EndDialog(kIdOk);
}

// A course saved as active that cannot back up as it stands is saved all the
// same (the drive may be plugged in later), but the user hears what is missing
// instead of finding out from failures on every tick.
void CourseDialog::WarnIfCannotRun() {
    if (!IsChecked(id::kTimerStartCheck)) {
        return;
    }
    std::string missing;
    if (m_source.empty()) {
        missing += "\n・";
        missing += text::kNoSourceYet;
    }
    if (m_dest.empty()) {
        missing += "\n・";
        missing += text::kNoDestYet;
    } else if (const auto found = platform::InspectFollowingLinks(m_dest);
               !found.ok() || found.value().kind != platform::EntryKind::Folder) {
        missing += "\n・";
        missing += text::kDestFolderMissingBefore;
        missing += m_dest;
        missing += text::kDestFolderMissingAfter;
    }
    if (!missing.empty()) {
        (void)ShowMessage(std::string(text::kCannotRunYet) + missing + "\n" + std::string(text::kSavedAnyway),
                          BoxButtons::Ok);
    }
}

platform::Status CourseDialog::SaveCourse() {
    ReadFields();

    const std::string section = settings::CourseSection(m_course);
    // One reading of the clock for both reference times.
    const platform::TimeValue now = m_clock.Now();
    std::vector<settings::ProfileWrite> writes =
        settings::TimeGroupWrites(section, settings::kIntervalReferenceKeys, now);
    for (settings::ProfileWrite& write :
         settings::TimeGroupWrites(section, settings::kDayReferenceKeys, now)) {
        writes.push_back(std::move(write));
    }
    const auto text = [&](std::string_view name, std::string value) {
        writes.push_back({section, std::string(name), std::move(value)});
    };
    const auto number = [&](std::string_view name, int value) { text(name, std::to_string(value)); };
    for (const SettingBinding& binding : CourseSettingBindings()) {
        switch (binding.kind) {
            case Binding::Check:
            case Binding::Switch:
                number(binding.key, IsChecked(binding.control) ? 1 : 0);
                break;
            case Binding::ListText:
                text(binding.key, ListValue(binding.control));
                break;
            case Binding::Weekday:
                number(binding.key, StoredWeekdayForText(ListValue(binding.control)));
                break;
            case Binding::Hour:
                number(binding.key, StoredHourForText(ListValue(binding.control)));
                break;
            case Binding::Source:
                text(binding.key, StoredFromSource(m_source));
                break;
            case Binding::Destination:
                text(binding.key, m_dest);
                break;
        }
    }

    return m_store.WriteBatch(writes);
}

}  // namespace harukopier::ui
