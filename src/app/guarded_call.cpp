#include "app/guarded_call.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "backup/run_log.h"
#include "platform/settings_location.h"

namespace harukopier::app {
namespace {

constexpr const char* kUnexpectedError = "予期しないエラーが起きました。";

ErrorReporter& Reporter() {
    static ErrorReporter reporter;
    return reporter;
}

// Reporting must not throw either; a reporter that fails falls back to stderr.
void Report(const std::string& text) noexcept {
    try {
        if (Reporter()) {
            Reporter()(text);
            return;
        }
    } catch (...) {  // NOLINT(bugprone-empty-catch): stderr below is the last resort
    }
    (void)std::fprintf(stderr, "Harukopier: %s\n", text.c_str());
}

// The run log is located afresh for each error: the error may be that it could not be.
void LogLine(const std::string& programName, const std::string& line) {
    const platform::Result<platform::SettingsLocation> location = platform::LocateSettings(programName);
    if (location.ok()) {
        backup::RunLog(location.value().logFile).Line(line);
    }
}

struct UnexpectedErrorState {
    std::string programName;
    std::function<void(const std::string&)> showBox;
    bool boxOpen = false;
};

}  // namespace

void SetErrorReporter(ErrorReporter reporter) {
    Reporter() = std::move(reporter);
}

bool GuardCall(const char* what, const std::function<void()>& work) noexcept {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        Report(std::string(what) + ": " + e.what());
    } catch (...) {
        Report(std::string(what) + ": 原因の分からないエラー");
    }
    return false;
}

ErrorReporter MakeUnexpectedErrorReporter(std::string programName,
                                          std::function<void(const std::string& text)> showBox) {
    auto state = std::make_shared<UnexpectedErrorState>();
    state->programName = std::move(programName);
    state->showBox = std::move(showBox);
    return [state](const std::string& text) {
        LogLine(state->programName, std::string(kUnexpectedError) + " " + text);
        if (!state->showBox) {
            (void)std::fprintf(stderr, "%s: %s %s\n", state->programName.c_str(), kUnexpectedError,
                               text.c_str());
            return;
        }
        if (state->boxOpen) {
            return;  // logged; one box at a time
        }
        state->boxOpen = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{state->boxOpen};
        state->showBox(std::string(kUnexpectedError) + "\n" + text);
    };
}

}  // namespace harukopier::app
