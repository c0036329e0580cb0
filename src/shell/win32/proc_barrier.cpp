/*
 * Runs a procedure's work behind a catch-all and turns whatever it throws into one line of text.
 * GuardProc builds the line and Report hands it to the installed reporter, or to the debugger's
 * output when none is set.
 */
#include "shell/win32/proc_barrier.h"

#include <windows.h>

#include <exception>
#include <utility>

#include "platform/win32/wide_text.h"

namespace harukopier::shell::win32 {
namespace {

// Made on first use and empty until SetErrorReporter fills it, so it can be asked at any time.
ErrorReporter& Reporter() {
    static ErrorReporter reporter;
    return reporter;
}

// Reporting must not throw either; the debugger's output is the last resort.
void Report(const std::string& text) noexcept {
    try {
        // Calling an empty std::function would throw, hence the test.
        if (Reporter()) {
            Reporter()(text);
            return;
        }
        ::OutputDebugStringW(platform::win32::WideFromUtf8("Harukopier: " + text).c_str());
    } catch (...) {
        ::OutputDebugStringW(L"Harukopier: an error could not be reported");
    }
}

}  // namespace

void SetErrorReporter(ErrorReporter reporter) {
    // Passing an empty reporter brings back the debugger's output.
    Reporter() = std::move(reporter);
}

ui::BoxAnswer ShowMessageBoxOver(HWND owner, const ui::MessageBoxRequest& request) {
    // A box over the hidden main window (or over none) comes to the front itself.
    UINT type = owner == nullptr || ::IsWindowVisible(owner) == FALSE ? MB_SETFOREGROUND : 0U;
    type |= request.buttons == ui::BoxButtons::YesNo ? MB_YESNO : MB_OK;
    type |= request.icon == ui::BoxIcon::Stop ? MB_ICONSTOP : MB_ICONWARNING;
    const int answer = ::MessageBoxW(owner, platform::win32::WideFromUtf8(request.text).c_str(),
                                     platform::win32::WideFromUtf8(request.caption).c_str(), type);
    if (request.buttons == ui::BoxButtons::Ok) {
        return ui::BoxAnswer::Ok;
    }
    return answer == IDYES ? ui::BoxAnswer::Yes : ui::BoxAnswer::No;
}

bool GuardProc(const char* what, const std::function<void()>& work) noexcept {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        // For `what` "Paint" and an exception saying "no font" the report reads "Paint: no font".
        Report(std::string(what) + ": " + e.what());
    } catch (...) {
        Report(std::string(what) + ": 原因の分からないエラー");
    }
    // Reached only after a catch; the work may have stopped halfway.
    return false;
}

}  // namespace harukopier::shell::win32
