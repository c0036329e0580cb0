// Opening the dialog: controls in their first state, lists filled, the course's
// section read key by key.

#include <string>
#include <string_view>

#include "settings/course.h"
#include "settings/keys.h"
#include "ui/course_dialog/control_ids.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/course_dialog.h"
#include "ui/course_dialog/dialog_texts.h"
#include "ui/course_dialog/list_items.h"
#include "ui/course_dialog/source_text.h"

namespace harukopier::ui {

// Order matters here: set the first state, fill the lists, read the stored course, load it into
// the controls, then enable groups from what was loaded. Moving the last load exchange before
// FillLists would leave the list texts with no items to match.
void CourseDialog::Start() {
    // The platform's own initialisation ends with a load exchange; the lists are still empty.
    DoDataExchange(Exchange::Load);
    m_view.SetIcon(kCourseDialogTemplate.iconResourceId);
    DoDataExchange(Exchange::Load);

    for (const std::string_view title : text::kTabTitles) {
        m_view.AddTab(title);
    }
    m_view.SelectTab(0);

    // First state of the pages: input/output shown, the others hidden.
    for (const ControlEntry& control : CourseDialogControls()) {
        // A control on a page not named in either branch keeps the visibility it already has.
        if (control.page == Page::InputOutput) {
            m_view.ShowControl(control.id, true);
        } else if (control.page == Page::Timing || control.page == Page::History ||
                   control.page == Page::NeverShown) {
            m_view.ShowControl(control.id, false);
        }
    }
    // ApplyStoredCourse sets this and the other checks made here again from the store, with a
    // fallback of 1 each, so a course without stored keys ends up in the same state.
    m_view.SetChecked(id::kFilesRadio, true);
    m_view.SetChecked(id::kSameAsSourceCheck, true);
    m_view.EnableControl(id::kDestBrowse, false);
    m_view.SetChecked(id::kHoursRadio, true);
    m_view.SetChecked(id::kEveryDayRadio, true);
    // Both timing groups start disabled, because the code after the load only enables and never
    // disables them.
    for (const int control :
         {id::kIntervalCountList, id::kDayIntervalList, id::kWeekdayList, id::kHourList, id::kMinutesRadio,
          id::kHoursRadio, id::kEveryDayRadio, id::kEveryNDaysRadio, id::kWeeklyRadio}) {
        m_view.EnableControl(control, false);
    }
    m_view.SetChecked(id::kDiskWarningCheck, true);
    m_view.EnableControl(id::kCountList, false);
    m_view.EnableControl(id::kCapacityList, false);

    FillLists();
    ApplyStoredCourse();
    // ApplyStoredCourse leaves the interval and day switches and the list texts in members, so
    // this exchange is what brings them into the controls.
    DoDataExchange(Exchange::Load);

    if (m_byInterval != 0) {
        EnableIntervalGroup(true);
    }
    // EnableDayGroup looks at the radios, which hold their stored state by now. With weekly stored
    // as 1 and every N days as 0, the weekday list opens and the day interval list stays disabled.
    if (m_byDay != 0) {
        EnableDayGroup();
    }
    // A destination of its own must be pickable without toggling the check twice.
    m_view.EnableControl(id::kDestBrowse, !IsChecked(id::kSameAsSourceCheck));
    // Following the source works on a stored course too, not only after a new choice.
    m_sourceFolder = SourceFolderOf(m_source);

    m_view.SetFont(id::kCourseLetterField, text::kCourseLetterFontFace, text::kCourseLetterFontPoints);
}

// Clears the view's list and its mirror together and adds each item to both, so equal positions
// mean equal items and a second call makes no duplicates.
void CourseDialog::FillLists() {
    for (const int control : kListIds) {
        m_view.ResetList(control);
        std::vector<std::string>& mirror = m_listItems[control];
        mirror.clear();
        for (const std::string& item : ListItems(control)) {
            m_view.AddListItem(control, item);
            mirror.push_back(item);
        }
    }
}

void CourseDialog::ApplyStoredCourse() {
    namespace key = settings::key;
    const std::string section = settings::CourseSection(m_course);
    const auto readInt = [&](std::string_view name, int fallback) {
        return m_store.GetInt(section, name, fallback);
    };
    const auto readText = [&](std::string_view name, std::string_view fallback) {
        return m_store.GetString(section, name, fallback);
    };
    // Any nonzero number counts as on, so a stored 2 checks the box just as 1 does.
    const auto setFrom = [&](int id, std::string_view name, int fallback) {
        m_view.SetChecked(id, readInt(name, fallback) != 0);
    };

    setFrom(id::kTimerStartCheck, key::kAction, 0);
    setFrom(id::kFilesRadio, key::kSourceIsFiles, 1);
    setFrom(id::kFolderRadio, key::kSourceIsFolder, 0);
    setFrom(id::kSameAsSourceCheck, key::kSameAsSource, 1);
    m_source = SourceFromStored(readText(key::kSource, ""));
    m_dest = readText(key::kDestination, "");
    setFrom(id::kStartupCheck, key::kAtStartup, 0);
    // Kept as the number read, not reduced to 0 or 1; Start tests it against 0 to decide whether
    // the interval group opens.
    m_byInterval = readInt(key::kByInterval, 0);
    m_intervalText = readText(key::kIntervalCount, "1");
    setFrom(id::kMinutesRadio, key::kIntervalMinutes, 0);
    setFrom(id::kHoursRadio, key::kIntervalHours, 1);
    m_byDay = readInt(key::kByDay, 0);
    setFrom(id::kEveryDayRadio, key::kEveryDay, 1);
    setFrom(id::kEveryNDaysRadio, key::kEveryNDays, 0);
    setFrom(id::kWeeklyRadio, key::kWeekly, 0);
    m_dayIntervalText = readText(key::kDayInterval, "1");
    // Stored as a number but held as the list's text, since the exchange finds the item by its
    // text. A missing key reads as 0, which is Sunday.
    m_weekdayText = std::string(WeekdayTextForStored(readInt(key::kWeekday, 0)));
    m_hourText = HourTextForStored(readInt(key::kHour, 0));
    setFrom(id::kCountLimitCheck, key::kCountLimitOn, 0);
    setFrom(id::kCapacityLimitCheck, key::kCapacityLimitOn, 0);
    m_countText = readText(key::kCountLimit, "100");
    m_capacityText = readText(key::kCapacityLimit, "1");
    setFrom(id::kDiskWarningCheck, key::kDiskWarning, 1);
}

}  // namespace harukopier::ui
