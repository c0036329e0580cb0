#include "ui/course_dialog/course_dialog.h"

#include <cstddef>
#include <utility>

#include "ui/course_dialog/control_ids.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/list_items.h"

namespace harukopier::ui {

CourseDialog::CourseDialog(settings::ProfileStore& store, const platform::Clock& clock,
                           CourseDialogView& view, std::string course)
    : m_store(store), m_clock(clock), m_view(view), m_course(std::move(course)) {}

void CourseDialog::OnControlClicked(int id) {
    switch (id) {
        case id::kSaveButton:
            OnSave();
            break;
        case id::kCancelButton:
            OnCancel();
            break;
        case id::kStartupCheck:
            OnStartupCheck();
            break;
        case id::kIntervalCheck:
            OnIntervalCheck();
            break;
        case id::kDayCheck:
            OnDayCheck();
            break;
        case id::kEveryDayRadio:
            OnEveryDayRadio();
            break;
        case id::kEveryNDaysRadio:
            OnEveryNDaysRadio();
            break;
        case id::kWeeklyRadio:
            OnWeeklyRadio();
            break;
        case id::kCountLimitCheck:
            OnCountLimitCheck();
            break;
        case id::kCapacityLimitCheck:
            OnCapacityLimitCheck();
            break;
        case id::kFilesRadio:
        case id::kFolderRadio:
            OnSourceKind();
            break;
        case id::kSourceBrowse:
            OnBrowseSource();
            break;
        case id::kDestBrowse:
            OnBrowseDest();
            break;
        case id::kSameAsSourceCheck:
            OnSameAsSource();
            break;
        case id::kTimerStartCheck:
            OnTimerStartCheck();
            break;
        default:
            break;  // the minutes and hours radios, the disk-warning check: nothing beyond the click
    }
}

void CourseDialog::OnTabChanged(int index) {
    for (const ControlEntry& control : CourseDialogControls()) {
        if (control.page != Page::TopRow && control.page != Page::Tabs) {
            m_view.ShowControl(control.id, false);
        }
    }
    ShowPage(index);
}

void CourseDialog::ShowPage(int index) {
    if (index == 2) {
        m_view.ShowControl(id::kCountLimitCheck, true);
        if (IsChecked(id::kCountLimitCheck)) {
            m_view.EnableControl(id::kCountList, true);
        }
        m_view.ShowControl(id::kCountList, true);
        m_view.ShowControl(id::kTimesLabel, true);
        return;
    }
    if (index != 0 && index != 1) {
        return;
    }
    const Page page = index == 0 ? Page::InputOutput : Page::Timing;
    for (const ControlEntry& control : CourseDialogControls()) {
        if (control.page == page) {
            m_view.ShowControl(control.id, true);
        }
    }
}

void CourseDialog::DoDataExchange(Exchange direction) {
    // The three read-only fields show what the dialog holds (the course it was
    // opened for, the chosen paths); a store exchange leaves those members alone.
    if (direction == Exchange::Load) {
        m_view.SetText(id::kCourseLetterField, m_course);
        ShowSourceAndDest();
    }
    ExchangeCheck(direction, id::kIntervalCheck, m_byInterval);
    ExchangeCheck(direction, id::kDayCheck, m_byDay);
    ExchangeList(direction, id::kIntervalCountList, m_intervalText);
    ExchangeList(direction, id::kDayIntervalList, m_dayIntervalText);
    ExchangeList(direction, id::kWeekdayList, m_weekdayText);
    ExchangeList(direction, id::kHourList, m_hourText);
    ExchangeList(direction, id::kCountList, m_countText);
    ExchangeList(direction, id::kCapacityList, m_capacityText);
}

void CourseDialog::ExchangeCheck(Exchange direction, int id, int& value) {
    if (direction == Exchange::Load) {
        // Values outside 0..2 are repaired in the member itself; 1 and 2 show as on.
        if (value < 0 || value > 2) {
            value = 0;
        }
        m_view.SetChecked(id, value != 0);
    } else {
        value = m_view.IsChecked(id) ? 1 : 0;
    }
}

void CourseDialog::ExchangeList(Exchange direction, int id, std::string& value) {
    const std::vector<std::string>& items = m_listItems[id];
    if (direction == Exchange::Load) {
        // No matching item leaves the current selection as it is.
        if (const auto match = FindPrefixMatch(items, value)) {
            m_view.SetListSelection(id, *match);
        }
        return;
    }
    const auto selection = m_view.ListSelection(id);
    const bool valid = selection && *selection >= 0 && static_cast<std::size_t>(*selection) < items.size();
    value = valid ? items[static_cast<std::size_t>(*selection)] : std::string();
}

}  // namespace harukopier::ui
