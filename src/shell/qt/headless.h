#pragma once
// The front-end parts for a session without a display: no tray icon (a note on
// standard error says where the settings and the log are instead), message
// boxes and notices go to standard error, and no window is ever opened. The
// timers, the pump and the event loop are the same as on a desktop.

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/front_end.h"

namespace harukopier::shell::qt {

class HeadlessTray final : public app::TrayIcon {
public:
    explicit HeadlessTray(std::string programName) : m_programName(std::move(programName)) {}

    void AddTrayIcon(std::string_view tip) override;
    void RemoveTrayIcon() override {}
    std::optional<app::Command> ShowPopupMenu(std::span<const app::MenuItem> items) override;
    void ShowNotice(const app::Notice& notice) override;
    void SetTip(std::string_view /*tip*/) override {}

private:
    std::string m_programName;
    bool m_noted = false;
};

// Writes each box to standard error; questions are answered No, so nothing that
// needs a user's consent happens without one.
class HeadlessMessageBoxes final : public app::MessageBoxes {
public:
    app::BoxAnswer ShowMessageBox(const app::MessageBoxRequest& request) override;
};

class HeadlessWindows final : public app::ModalWindows {
public:
    void RunCourseDialog(char /*courseLetter*/, settings::ProfileStore& /*store*/,
                         app::ModalBoxWatch& /*watch*/) override {}
    void RaiseCourseDialog(char /*courseLetter*/) override {}
    void RunVersionBox(std::string_view /*text*/) override {}
};

}  // namespace harukopier::shell::qt
