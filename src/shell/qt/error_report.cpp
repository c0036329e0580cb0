/*
 * Builds the handler for errors that reach the slot barrier. Each error is logged first and then
 * goes to standard error or into a box, so the log line does not depend on the box.
 */
#include "shell/qt/error_report.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "backup/run_log.h"
#include "platform/settings_location.h"

namespace harukopier::shell {
namespace {

constexpr const char* kUnexpectedError = "予期しないエラーが起きました。";

struct ReporterState {
    std::string programName;
    std::function<void(const std::string&)> showBox;
    bool boxOpen = false;
};

// Looks up the log's path for each line; when the settings cannot be located, the line is dropped
// without a further error.
void LogLine(const std::string& programName, const std::string& line) {
    const platform::Result<platform::SettingsLocation> location = platform::LocateSettings(programName);
    if (location.ok()) {
        backup::RunLog(location.value().logFile).Line(line);
    }
}

}  // namespace

SlotErrorReporter MakeErrorReporter(std::string programName,
                                    std::function<void(const std::string&)> showBox) {
    // std::function can be copied, so the state is shared: each copy of the reporter sees the same
    // boxOpen flag.
    auto state = std::make_shared<ReporterState>();
    state->programName = std::move(programName);
    state->showBox = std::move(showBox);
    return [state](const std::string& text) {
        const std::string message = std::string(kUnexpectedError) + "\n" + text;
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
        // Clears the flag even when showBox throws; otherwise later errors would never get a box
        // again.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{state->boxOpen};
        state->showBox(message);
    };
}

}  // namespace harukopier::shell
