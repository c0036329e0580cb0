#pragma once
// Keeps the program responsive while a run works, and lets it be heard and
// stopped: one waiting event is handed on per entry met, and during the copy of
// a large file one at most every 100 ms; the progress listener hears the files
// and bytes so far; a request to stop ends the file being copied.

#include <chrono>
#include <cstdint>

#include "backup/run_context.h"
#include "backup/run_tally.h"
#include "platform/open_folder.h"

namespace harukopier::backup {

class RunPacer final : public platform::CopyListener {
public:
    RunPacer(RunContext& context, char letter, const RunTally& tally)
        : m_context(context), m_letter(letter), m_tally(tally) {}

    // One entry of the source met (listed, copied or skipped).
    void Entry() {
        HandOnOneEvent();
        Report(0);
    }
    // Within the copy of one file: `bytes` of it are copied so far.
    bool Copied(std::uint64_t bytes) override {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastEvent >= kEventEvery) {
            HandOnOneEvent();
            Report(bytes);
        }
        return !stopRequested();
    }
    bool stopRequested() const { return m_context.stopRequested; }
    // The copy is done: the listener hears the totals.
    void Done() const { Report(0); }

private:
    static constexpr std::chrono::milliseconds kEventEvery{100};

    void HandOnOneEvent() {
        m_lastEvent = std::chrono::steady_clock::now();
        if (m_context.pump != nullptr) {
            m_context.pump->PumpOne();
        }
    }
    void Report(std::uint64_t bytesOfCurrentFile) const {
        if (m_context.progress != nullptr) {
            m_context.progress->Progressed(m_letter, static_cast<std::uint64_t>(m_tally.filesCopied()),
                                           m_tally.bytesCopied() + bytesOfCurrentFile);
        }
    }

    RunContext& m_context;
    char m_letter;
    const RunTally& m_tally;
    std::chrono::steady_clock::time_point m_lastEvent = std::chrono::steady_clock::now();
};

}  // namespace harukopier::backup
