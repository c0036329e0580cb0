/*
 * Stands in for the tray and the message boxes when there is no desktop: output goes to standard
 * error, and each question gets an immediate answer, so the caller never waits.
 */
#include "shell/qt/headless.h"

#include <cstdio>

#include "shell/qt/startup_note.h"

namespace harukopier::shell::qt {

void HeadlessTray::AddTrayIcon(std::string_view /*tip*/) {
    // The note appears once per tray object, however often the icon is added.
    if (!m_noted) {
        m_noted = true;
        PrintNoTrayNote(NoTrayReason::NoDesktop, m_programName);
    }
}

// No menu can open, so no command is ever chosen.
std::optional<app::Command> HeadlessTray::ShowPopupMenu(std::span<const app::MenuItem> /*items*/) {
    return std::nullopt;
}

void HeadlessTray::ShowNotice(const app::Notice& notice) {
    (void)std::fprintf(stderr, "%s: %s: %s\n", m_programName.c_str(), notice.title.c_str(),
                       notice.text.c_str());
    (void)std::fflush(stderr);
}

app::BoxAnswer HeadlessMessageBoxes::ShowMessageBox(const app::MessageBoxRequest& request) {
    (void)std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    (void)std::fflush(stderr);
    return request.buttons == app::BoxButtons::YesNo ? app::BoxAnswer::No : app::BoxAnswer::Ok;
}

}  // namespace harukopier::shell::qt
