#pragma once
// The course settings dialog's behaviour, without a toolkit: loading a course,
// the exchange between members and controls, page switching, the interplay of
// the controls, source and destination choice, the guard on the timer-start
// check and saving. It drives a CourseDialogView; a front end forwards the
// user's clicks and tab changes to the On... handlers.

#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/result.h"
#include "settings/profile_store.h"
#include "ui/course_dialog/course_dialog_view.h"
#include "ui/course_dialog/source_text.h"
#include "ui/interfaces/message_boxes.h"

namespace harukopier::ui {

// How a stored key of the course shows in the dialog.
enum class Binding {
    Check,        // a check box or radio button, stored 0 or 1
    Switch,       // a check box held in a member (0..2; 1 and 2 show as on)
    ListText,     // a list's chosen item, stored as its text
    Weekday,      // the weekday list, stored as its number (0 = Sunday)
    Hour,         // the hour list, stored as its number
    Source,       // the source paths (the field shows them)
    Destination,  // the destination folder (the field shows it)
};

// One stored key and the control that shows it, with the value a missing key
// reads as. Loading reads them and saving writes them in this order.
struct SettingBinding {
    std::string_view key;
    int control;
    Binding kind;
    int fallbackNumber = 0;
    std::string_view fallbackText = {};
};

// Every stored key of a course in the dialog, in the order a save writes them
// (after the interval and day reference times).
std::span<const SettingBinding> CourseSettingBindings();

class CourseDialog {
public:
    // `course` is the course letter "A" .. "G"; the dialog reads and writes the
    // section "KobexProf " + course. Its questions and messages go to the view,
    // captioned `caption` (the application title).
    CourseDialog(settings::ProfileStore& store, const platform::Clock& clock, CourseDialogView& view,
                 std::string course, std::string caption);

    // Fills the controls from the course's section; run once when the dialog opens.
    void Start();

    // Routes a click on control `id` to its handler; controls without one are ignored.
    void OnControlClicked(int id);

    // The tab control's selection changed to `index` (0, 1 or 2).
    void OnTabChanged(int index);

    // Interplay of the timing and history controls.
    void OnStartupCheck();
    void OnIntervalCheck();
    void OnDayCheck();
    void OnEveryDayRadio();
    void OnEveryNDaysRadio();
    void OnWeeklyRadio();
    void OnCountLimitCheck();
    void OnCapacityLimitCheck();
    void OnCancel();  // also Esc and the close box

    // Source and destination.
    void OnSourceKind();  // files or folder radio
    void OnBrowseSource();
    void OnBrowseDest();
    void OnSameAsSource();

    // Switching the course on, and saving.
    void OnTimerStartCheck();
    void OnSave();  // also the Enter key

    // Shows the members in their controls (lists: the matching item, if any).
    void ShowFields();
    // Reads the controls that members hold back into them.
    void ReadFields();

    // Members, for the opener and for inspection.
    const std::string& course() const { return m_course; }
    const std::string& source() const { return m_source; }
    const std::string& dest() const { return m_dest; }
    const std::string& sourceFolder() const { return m_sourceFolder; }
    int byInterval() const { return m_byInterval; }
    int byDay() const { return m_byDay; }

private:
    // Writes the whole course section and both reference times in one batch.
    [[nodiscard]] platform::Status SaveCourse();
    // After a save: one warning box when the course is active but has no source,
    // no destination, or a destination folder that is not there.
    void WarnIfCannotRun();

    void ApplyStoredCourse();
    void FillLists();
    void ShowPage(int index);
    void ShowSourceAndDest();
    bool RefusedAsUnstorable(std::string_view chosen, std::string_view stored, PathUse use);
    void EnableIntervalGroup(bool enabled);
    void EnableDayGroup();
    void DisableDayGroup();
    void ClearTimerStartUnlessTriggered();

    // A modal box with the warning icon; returns the button that closed it.
    BoxAnswer ShowMessage(std::string_view text, BoxButtons buttons);

    // The member behind a Switch control, and behind a list.
    int& SwitchValue(int control);
    std::string& ListValue(int control);

    bool IsChecked(int id) const { return m_view.IsChecked(id); }

    settings::ProfileStore& m_store;
    const platform::Clock& m_clock;
    CourseDialogView& m_view;

    std::string m_course;
    std::string m_caption;
    // The source and destination as chosen in the pickers (or loaded). The fields
    // only show them: they are never read back, as a text widget may hand its
    // text back changed (a no-break space as a space, a CR as a line break).
    std::string m_source;  // one path per line, lines joined by CR LF
    std::string m_dest;    // ends with the path separator, or empty
    int m_byInterval = 0;
    int m_byDay = 0;
    std::string m_sourceFolder;  // the folder the destination follows; not stored
    std::string m_intervalText;
    std::string m_dayIntervalText;
    std::string m_weekdayText;
    std::string m_hourText;
    std::string m_countText;
    std::string m_capacityText;

    // What each list holds in the view, as this dialog put it there.
    std::map<int, std::vector<std::string>> m_listItems;
};

}  // namespace harukopier::ui
