#pragma once
// Waits until the system has told the process of a change in a file's folder.
// Linux tells at once (inotify is filled by the very call that changes the
// folder). Windows tells a moment later when the change was made by the file
// system's own side (under Wine, its server removes and renames files and
// reports them after the call returned): a test that checks that a change is
// seen at the next read waits for the telling first, as the program's timer
// ticks do.

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file_change_watch.h"

namespace harukopier::testing {

class ChangeNotice {
public:
    // Made before the change, so that the change is what it is told of.
    explicit ChangeNotice(const std::filesystem::path& file) : m_watch(file) {
        (void)m_watch.MayHaveChanged();
    }

    // True once a change was told (and a moment given to every other watch of
    // the thread to hear of it too); false after ten seconds without.
    bool Wait() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_watch.MayHaveChanged()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

private:
    platform::FileChangeWatch m_watch;
};

}  // namespace harukopier::testing
