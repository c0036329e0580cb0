#pragma once
// The modal windows that the main window opens: the course settings dialog and
// the version box.

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "app/front_end.h"
#include "platform/clock.h"

namespace harukopier::shell::win32 {

class Win32ModalWindows final : public app::ModalWindows {
public:
    // `owner` gives the window that owns the dialogs (the hidden main window),
    // which keeps them off the taskbar.
    Win32ModalWindows(HINSTANCE instance, const platform::Clock& clock, std::string caption,
                      std::function<HWND()> owner);

    void RunCourseDialog(char courseLetter, settings::ProfileStore& store,
                         app::ModalBoxWatch& watch) override;
    void RaiseCourseDialog(char courseLetter) override;
    void RunVersionBox(std::string_view text) override;

private:
    HINSTANCE m_instance;
    const platform::Clock& m_clock;
    std::string m_caption;
    std::function<HWND()> m_owner;
    std::map<char, HWND> m_open;  // course letter -> its open dialog
};

// Shows dialog 100 modally over `owner` with `text` as its version line.
void RunVersionBox(HINSTANCE instance, std::string_view text, HWND owner);

}  // namespace harukopier::shell::win32
