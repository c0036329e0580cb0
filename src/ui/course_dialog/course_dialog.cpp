// The course settings dialog's behaviour up to saving: opening the dialog (its
// controls in their first state, the lists filled, the course's section read key
// by key), the exchange between members and controls, page switching, how the
// timing and history controls depend on each other, the cancel confirmation and
// the choice of source and destination. Nothing here writes to the settings file.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/path_text.h"
#include "settings/course.h"
#include "settings/keys.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/course_dialog.h"
#include "ui/course_dialog/dialog_texts.h"
#include "ui/course_dialog/source_text.h"

namespace harukopier::ui {

CourseDialog::CourseDialog(settings::ProfileStore& store, const platform::Clock& clock,
                           CourseDialogView& view, std::string course, std::string caption)
    : m_store(store),
      m_clock(clock),
      m_view(view),
      m_course(std::move(course)),
      m_caption(std::move(caption)) {}

BoxAnswer CourseDialog::ShowMessage(std::string_view text, BoxButtons buttons) {
    return m_view.ShowMessageBox({m_caption, std::string(text), buttons, BoxIcon::Warning});
}

// ---- Opening ----

void CourseDialog::Start() {
    // The platform's own initialisation ends with a load exchange; the lists are still empty.
    ShowFields();
    m_view.ShowProgramIcon();
    ShowFields();

    for (const std::string_view title : text::kTabTitles) {
        m_view.AddTab(title);
    }
    m_view.SelectTab(0);

    // First state of the pages: input/output shown, the others hidden.
    for (const ControlEntry& control : CourseDialogControls()) {
        if (control.page == Page::InputOutput) {
            m_view.ShowControl(control.id, true);
        } else if (control.page == Page::Timing || control.page == Page::History) {
            m_view.ShowControl(control.id, false);
        }
    }
    m_view.SetChecked(id::kFilesRadio, true);
    m_view.SetChecked(id::kSameAsSourceCheck, true);
    m_view.EnableControl(id::kDestBrowse, false);
    m_view.SetChecked(id::kHoursRadio, true);
    m_view.SetChecked(id::kEveryDayRadio, true);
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
    ShowFields();

    if (m_byInterval != 0) {
        EnableIntervalGroup(true);
    }
    if (m_byDay != 0) {
        EnableDayGroup();
    }
    // A destination of its own must be pickable without toggling the check twice.
    m_view.EnableControl(id::kDestBrowse, !IsChecked(id::kSameAsSourceCheck));
    // Following the source works on a stored course too, not only after a new choice.
    m_sourceFolder = SourceFolderOf(m_source);

    m_view.SetFont(id::kCourseLetterField, text::kCourseLetterFontFace, text::kCourseLetterFontPoints);
}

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

namespace {

constexpr SettingBinding kBindings[] = {
    {settings::key::kAction, id::kTimerStartCheck, Binding::Check, 0},
    {settings::key::kSourceIsFiles, id::kFilesRadio, Binding::Check, 1},
    {settings::key::kSourceIsFolder, id::kFolderRadio, Binding::Check, 0},
    {settings::key::kSameAsSource, id::kSameAsSourceCheck, Binding::Check, 1},
    {settings::key::kSource, id::kSourceList, Binding::Source},
    {settings::key::kDestination, id::kDestField, Binding::Destination},
    {settings::key::kAtStartup, id::kStartupCheck, Binding::Check, 0},
    {settings::key::kByInterval, id::kIntervalCheck, Binding::Switch, 0},
    {settings::key::kIntervalCount, id::kIntervalCountList, Binding::ListText, 0, "1"},
    {settings::key::kIntervalMinutes, id::kMinutesRadio, Binding::Check, 0},
    {settings::key::kIntervalHours, id::kHoursRadio, Binding::Check, 1},
    {settings::key::kByDay, id::kDayCheck, Binding::Switch, 0},
    {settings::key::kEveryDay, id::kEveryDayRadio, Binding::Check, 1},
    {settings::key::kEveryNDays, id::kEveryNDaysRadio, Binding::Check, 0},
    {settings::key::kWeekly, id::kWeeklyRadio, Binding::Check, 0},
    {settings::key::kDayInterval, id::kDayIntervalList, Binding::ListText, 0, "1"},
    {settings::key::kWeekday, id::kWeekdayList, Binding::Weekday, 0},
    {settings::key::kHour, id::kHourList, Binding::Hour, 0},
    {settings::key::kCountLimitOn, id::kCountLimitCheck, Binding::Check, 0},
    {settings::key::kCapacityLimitOn, id::kCapacityLimitCheck, Binding::Check, 0},
    {settings::key::kCountLimit, id::kCountList, Binding::ListText, 0, "100"},
    {settings::key::kCapacityLimit, id::kCapacityList, Binding::ListText, 0, "1"},
    {settings::key::kDiskWarning, id::kDiskWarningCheck, Binding::Check, 1},
};

bool IsList(Binding kind) {
    return kind == Binding::ListText || kind == Binding::Weekday || kind == Binding::Hour;
}

}  // namespace

std::span<const SettingBinding> CourseSettingBindings() {
    return kBindings;
}

void CourseDialog::ApplyStoredCourse() {
    const std::string section = settings::CourseSection(m_course);
    for (const SettingBinding& binding : CourseSettingBindings()) {
        const auto number = [&] { return m_store.GetInt(section, binding.key, binding.fallbackNumber); };
        switch (binding.kind) {
            case Binding::Check:
                m_view.SetChecked(binding.control, number() != 0);
                break;
            case Binding::Switch:
                SwitchValue(binding.control) = number();
                break;
            case Binding::ListText:
                ListValue(binding.control) = m_store.GetString(section, binding.key, binding.fallbackText);
                break;
            case Binding::Weekday:
                ListValue(binding.control) = std::string(WeekdayTextForStored(number()));
                break;
            case Binding::Hour:
                ListValue(binding.control) = HourTextForStored(number());
                break;
            // The paths as the store shows them for editing: one that does not decode
            // is shown as far as it does, and saved back unchanged it keeps its bytes.
            case Binding::Source:
                m_source = SourceFromStored(m_store.GetEditableString(section, binding.key, ""));
                break;
            case Binding::Destination:
                m_dest = m_store.GetEditableString(section, binding.key, "");
                break;
        }
    }
}

// ---- Members and controls ----

int& CourseDialog::SwitchValue(int control) {
    return control == id::kDayCheck ? m_byDay : m_byInterval;
}

std::string& CourseDialog::ListValue(int control) {
    switch (control) {
        case id::kDayIntervalList:
            return m_dayIntervalText;
        case id::kWeekdayList:
            return m_weekdayText;
        case id::kHourList:
            return m_hourText;
        case id::kCountList:
            return m_countText;
        case id::kCapacityList:
            return m_capacityText;
        default:
            return m_intervalText;
    }
}

void CourseDialog::ShowFields() {
    // The three read-only fields show what the dialog holds (the course it was
    // opened for, the chosen paths).
    m_view.SetText(id::kCourseLetterField, m_course);
    ShowSourceAndDest();
    for (const SettingBinding& binding : CourseSettingBindings()) {
        if (binding.kind == Binding::Switch) {
            // Values outside 0..2 are repaired in the member itself; 1 and 2 show as on.
            int& value = SwitchValue(binding.control);
            if (value < 0 || value > 2) {
                value = 0;
            }
            m_view.SetChecked(binding.control, value != 0);
        }
    }
    for (const SettingBinding& binding : CourseSettingBindings()) {
        // No matching item leaves the current selection as it is.
        if (IsList(binding.kind)) {
            if (const auto match =
                    FindPrefixMatch(m_listItems[binding.control], ListValue(binding.control))) {
                m_view.SetListSelection(binding.control, *match);
            }
        }
    }
}

void CourseDialog::ReadFields() {
    for (const SettingBinding& binding : CourseSettingBindings()) {
        if (binding.kind == Binding::Switch) {
            SwitchValue(binding.control) = m_view.IsChecked(binding.control) ? 1 : 0;
        } else if (IsList(binding.kind)) {
            const std::vector<std::string>& items = m_listItems[binding.control];
            const auto selection = m_view.ListSelection(binding.control);
            const bool valid =
                selection && *selection >= 0 && static_cast<std::size_t>(*selection) < items.size();
            ListValue(binding.control) = valid ? items[static_cast<std::size_t>(*selection)] : std::string();
        }
    }
}

// ---- Clicks and pages ----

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
    if (index < 0 || index > 2) {
        return;
    }
    if (index == 2) {
        // A limit's list is usable while its check is on; showing the page never disables one.
        if (IsChecked(id::kCountLimitCheck)) {
            m_view.EnableControl(id::kCountList, true);
        }
        if (IsChecked(id::kCapacityLimitCheck)) {
            m_view.EnableControl(id::kCapacityList, true);
        }
    }
    const Page page = index == 0 ? Page::InputOutput : index == 1 ? Page::Timing : Page::History;
    for (const ControlEntry& control : CourseDialogControls()) {
        if (control.page == page) {
            m_view.ShowControl(control.id, true);
        }
    }
}

// ---- Interplay of the timing and history controls; cancel ----

void CourseDialog::EnableIntervalGroup(bool enabled) {
    for (const int control : {id::kIntervalCountList, id::kMinutesRadio, id::kHoursRadio}) {
        m_view.EnableControl(control, enabled);
    }
}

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

void CourseDialog::DisableDayGroup() {
    for (const int control : {id::kDayIntervalList, id::kWeekdayList, id::kHourList, id::kEveryDayRadio,
                              id::kEveryNDaysRadio, id::kWeeklyRadio}) {
        m_view.EnableControl(control, false);
    }
}

// With no way left to start a backup, the course cannot stay active.
void CourseDialog::ClearTimerStartUnlessTriggered() {
    if (!IsChecked(id::kStartupCheck) && !IsChecked(id::kIntervalCheck) && !IsChecked(id::kDayCheck)) {
        m_view.SetChecked(id::kTimerStartCheck, false);
    }
}

void CourseDialog::OnIntervalCheck() {
    if (IsChecked(id::kIntervalCheck)) {
        m_view.SetChecked(id::kDayCheck, false);
        DisableDayGroup();
    } else {
        ClearTimerStartUnlessTriggered();
    }
    ReadFields();
    EnableIntervalGroup(m_byInterval != 0);
}

void CourseDialog::OnDayCheck() {
    if (IsChecked(id::kDayCheck)) {
        m_view.SetChecked(id::kIntervalCheck, false);
        EnableIntervalGroup(false);
    } else {
        ClearTimerStartUnlessTriggered();
    }
    ReadFields();
    if (m_byDay != 0) {
        EnableDayGroup();
    } else {
        DisableDayGroup();
    }
}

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

void CourseDialog::OnCountLimitCheck() {
    m_view.EnableControl(id::kCountList, IsChecked(id::kCountLimitCheck));
}

void CourseDialog::OnCapacityLimitCheck() {
    m_view.EnableControl(id::kCapacityList, IsChecked(id::kCapacityLimitCheck));
}

void CourseDialog::OnCancel() {
    // Every answer but No discards.
    if (ShowMessage(text::kConfirmCancel, BoxButtons::YesNo) != BoxAnswer::No) {
        m_view.EndDialog(kIdCancel);
    }
}

// ---- Source and destination ----

// Only the two fields these handlers change are loaded, so that list choices
// made on the other pages since the last store exchange are kept.
void CourseDialog::ShowSourceAndDest() {
    m_view.SetText(id::kSourceList, m_source);
    m_view.SetText(id::kDestField, m_dest);
}

// A path that would come back from the settings file changed is not taken: the
// user hears which one and why, and nothing changes.
bool CourseDialog::RefusedAsUnstorable(std::string_view chosen, std::string_view stored, PathUse use) {
    const auto reason = UnstorableReason(stored, use);
    if (!reason) {
        return false;
    }
    std::string shown;
    for (const char c : chosen) {
        if (c == '\r' || c == '\n') {
            shown += text::kShownLineBreak;
        } else {
            shown += c;
        }
    }
    const std::string message =
        std::string(text::kUnstorablePath) + "\n「" + shown + "」\n" + std::string(*reason);
    (void)ShowMessage(message, BoxButtons::Ok);
    return true;
}

void CourseDialog::OnSourceKind() {
    m_source.clear();
    m_dest.clear();
    ShowSourceAndDest();
}

void CourseDialog::OnBrowseSource() {
    if (IsChecked(id::kFilesRadio)) {
        const auto files = m_view.PickFiles(text::kFilePickerTitle);
        if (!files) {
            return;
        }
        for (const std::string& path : *files) {
            if (RefusedAsUnstorable(path, path, PathUse::ListedFile)) {
                return;
            }
        }
        std::string list;
        for (std::size_t i = 0; i < files->size(); ++i) {
            const std::string& path = (*files)[i];
            m_sourceFolder = platform::FolderWithSeparator(path);
            list += path;
            if (i + 1 < files->size()) {
                list += kLineBreak;
            }
        }
        m_source = std::move(list);
    } else {
        auto folder = m_view.PickFolder(text::kFolderPickerTitle);
        if (!folder || folder->empty() || RefusedAsUnstorable(*folder, *folder, PathUse::SourceFolder)) {
            return;
        }
        m_source = std::move(*folder);
        m_sourceFolder = platform::FolderWithSeparator(m_source);
    }
    if (IsChecked(id::kSameAsSourceCheck)) {
        m_dest = m_sourceFolder;
    }
    ShowSourceAndDest();
}

void CourseDialog::OnBrowseDest() {
    auto folder = m_view.PickFolder(text::kFolderPickerTitle);
    if (!folder || folder->empty()) {
        return;
    }
    std::string dest = *folder;
    // A root such as C:\ or / already ends with its separator; a second one
    // would make a malformed path.
    if (!platform::IsPathSeparator(dest.back())) {
        dest += platform::kPathSeparator;
    }
    if (RefusedAsUnstorable(*folder, dest, PathUse::Destination)) {
        return;
    }
    m_dest = std::move(dest);
    ShowSourceAndDest();
}

void CourseDialog::OnSameAsSource() {
    if (IsChecked(id::kSameAsSourceCheck)) {
        m_view.EnableControl(id::kDestBrowse, false);
        ReadFields();
        if (!m_source.empty()) {
            m_dest = m_sourceFolder;
        } else {
            m_sourceFolder.clear();
            m_dest.clear();
        }
    } else {
        // The destination is parked, so that setting the check again brings it back.
        m_view.EnableControl(id::kDestBrowse, true);
        m_sourceFolder = m_dest;
        m_dest.clear();
    }
    ShowSourceAndDest();
}

}  // namespace harukopier::ui
