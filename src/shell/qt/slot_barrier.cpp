#include "shell/qt/slot_barrier.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace harukopier::shell {
namespace {

SlotErrorReporter& Reporter() {
    static SlotErrorReporter reporter;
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

}  // namespace

void SetSlotErrorReporter(SlotErrorReporter reporter) {
    Reporter() = std::move(reporter);
}

void GuardSlot(const char* what, const std::function<void()>& work) noexcept {
    try {
        work();
    } catch (const std::exception& e) {
        Report(std::string(what) + ": " + e.what());
    } catch (...) {
        Report(std::string(what) + ": 原因の分からないエラー");
    }
}

}  // namespace harukopier::shell
