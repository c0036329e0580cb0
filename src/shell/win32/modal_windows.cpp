/*
 * Runs two modal windows, each of which holds its caller until it is closed. A course dialog is
 * listed in m_open under its letter while it runs, and RaiseCourseDialog uses that entry to bring
 * the dialog forward from a call made during the wait. The version box keeps no state: its text
 * travels as the dialog's init parameter to the child control that shows it.
 */
#include "shell/win32/modal_windows.h"

#include <utility>

#include "platform/result.h"
#include "platform/win32/wide_text.h"
#include "settings/profile_store.h"
#include "shell/win32/course_dialog_window.h"
#include "shell/win32/message_box.h"
#include "shell/win32/win32_ids.h"

namespace harukopier::shell::win32 {

namespace {

// The version line is the box's text control (the static that shows no icon).
BOOL CALLBACK SetVersionLine(HWND child, LPARAM text) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE));
    wchar_t className[16] = {};
    ::GetClassNameW(child, className, 16);
    // The static's type is a number in the low style bits, not a flag, so it is masked before the
    // comparison.
    if (::lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON) {
        ::SetWindowTextW(child, reinterpret_cast<const wchar_t*>(text));
        // Ends the enumeration, so a second matching static would keep its own text.
        return FALSE;
    }
    return TRUE;
}

INT_PTR CALLBACK VersionBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            ::EnumChildWindows(box, &SetVersionLine, lParam);
            return TRUE;
        case WM_COMMAND:
            // Esc and the close button arrive as IDCANCEL too.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(box, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void RunVersionBox(HINSTANCE instance, std::string_view text, HWND owner) {
    // Has to live until DialogBoxParamW returns: WM_INITDIALOG reads it through the raw pointer.
    const std::wstring line = platform::win32::WideFromUtf8(text);
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(kVersionBoxDialog), owner, &VersionBoxProc,
                      reinterpret_cast<LPARAM>(line.c_str()));
}

Win32ModalWindows::Win32ModalWindows(HINSTANCE instance, const platform::Clock& clock, std::string caption,
                                     std::function<HWND()> owner)
    : m_instance(instance), m_clock(clock), m_caption(std::move(caption)), m_owner(std::move(owner)) {}

void Win32ModalWindows::RunCourseDialog(char courseLetter, settings::ProfileStore& store,
                                        app::ModalBoxWatch& watch) {
    CourseDialogWindow dialog(m_instance, store, m_clock, std::string(1, courseLetter), m_caption, watch);
    // Takes the letter out of m_open on every way out, an exception included. Declared after the
    // dialog, it is destroyed first.
    struct Registration {
        std::map<char, HWND>& open;
        char letter;
        ~Registration() { open.erase(letter); }
    } registration{m_open, courseLetter};
    m_open[courseLetter] = nullptr;
    // Map nodes do not move, so this address stays good while other letters come and go, until the
    // entry is erased.
    dialog.ReportWindowTo(&m_open[courseLetter]);
    HWND owner = m_owner();
    if (dialog.Exec(owner) == -1) {
        // Without the common controls (or memory) the dialog cannot be made: say so.
        const platform::OsError error = platform::LastOsError("open", std::string(1, courseLetter));
        ShowMessageBoxOver(owner, {m_caption, "コースの設定画面を開けませんでした。\n" + error.Describe(),
                                   ui::BoxButtons::Ok, ui::BoxIcon::Stop});
    }
}

void Win32ModalWindows::RaiseCourseDialog(char courseLetter) {
    const auto it = m_open.find(courseLetter);
    // A null entry means that the dialog is registered but its window has not been reported.
    if (it != m_open.end() && it->second != nullptr) {
        ::SetForegroundWindow(it->second);
    }
}

void Win32ModalWindows::RunVersionBox(std::string_view text) {
    // The qualifier is needed because the member's name hides the free function.
    win32::RunVersionBox(m_instance, text, m_owner());
}

}  // namespace harukopier::shell::win32
