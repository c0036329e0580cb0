/*
 * Carries the program from start to exit code inside one call of Run. The instance guard comes
 * first, then the settings location, the log, the care of the settings file, and last the store,
 * engine and window that work on it. All are locals of Run, so they go in reverse order and the
 * guard outlasts the window and the store.
 */
#include "app/tray_program.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/main_window.h"
#include "backup/backup_run.h"
#include "backup/run_log.h"
#include "platform/instance_guard.h"
#include "platform/path_text.h"
#include "platform/settings_file_io.h"
#include "settings/profile_store.h"

namespace harukopier::app {

TrayProgram::TrayProgram(FrontEnd frontEnd, const platform::Clock& clock, AppSetup setup)
    : m_frontEnd(frontEnd), m_clock(clock), m_setup(std::move(setup)) {}

int TrayProgram::Run() {
    std::filesystem::path fallback = m_setup.guardFallbackFolder;
    if (fallback.empty()) {
        std::error_code ec;
        // With the error code, a failure gives an empty path instead of an exception.
        fallback = std::filesystem::temp_directory_path(ec);
    }
    // The guard has to stay a named local: a temporary would be destroyed at once and end the
    // protection.
    const platform::InstanceGuard guard = platform::InstanceGuard::Acquire(m_setup.guardName, fallback);
    if (guard.state() == platform::GuardState::HeldElsewhere) {
        return 0;  // another copy runs: end silently
    }

    const platform::Result<platform::SettingsLocation> location = m_setup.locateSettings(m_setup.programName);
    if (!location.ok()) {
        m_frontEnd.boxes.ShowMessageBox(
            {m_setup.programName, "設定ファイルの場所を用意できません。\n" + location.error().Describe(),
             BoxButtons::Ok, BoxIcon::Stop});
        return 1;
    }
    backup::RunLog log(location.value().logFile);
    if (!location.value().migratedFrom.empty()) {
        log.Line("以前の設定ファイルを引き継ぎました: " +
                 platform::Utf8FromPath(location.value().migratedFrom));
    }
    // A failed takeover of the old settings does not end the program; the user is told and it goes
    // on.
    if (location.value().migrationError) {
        const std::string reason = location.value().migrationError->Describe();
        log.Line("以前の設定ファイルを引き継げませんでした: " + reason);
        m_frontEnd.boxes.ShowMessageBox({m_setup.programName,
                                         "以前の設定ファイルを引き継げませんでした。\n" + reason,
                                         BoxButtons::Ok, BoxIcon::Warning});
    }
    // Reported only now because the log's path comes from the location found after the guard was
    // taken.
    if (guard.state() == platform::GuardState::Unavailable) {
        log.Line("二重起動の防止を用意できないため、防止なしで動きます。");
    }
    const platform::Status hidden = platform::HideSettingsFile(location.value().settingsFile);
    std::error_code ec;
    if (!hidden.ok() && std::filesystem::exists(location.value().settingsFile, ec)) {
        // A missing file is normal at the first start; it is hidden at the next one.
        log.Line("設定ファイルを隠しファイルにできませんでした: " + hidden.error().Describe());
    }

    if (guard.state() == platform::GuardState::Acquired) {
        // No other copy can be saving now: temporary files of a save that was killed go.
        const auto cleaned = platform::RemoveStaleTemporaryFiles(location.value().settingsFile);
        if (!cleaned.ok()) {
            log.Line("設定ファイルの一時ファイルを削除できませんでした: " + cleaned.error().Describe());
        }
    }

    settings::ProfileStore store(location.value().settingsFile);
    backup::BackupEngine engine(store, log, m_clock);
    MainWindow window({store, engine, log, m_clock}, m_frontEnd, m_setup.programName);

    m_frontEnd.loop.Connect(&window);
    window.Start();
    m_frontEnd.loop.RunEventLoop();
    window.OnDestroy();
    // The loop outlives the window, a local of Run, so it must not keep the pointer.
    m_frontEnd.loop.Connect(nullptr);
    return 0;
}

}  // namespace harukopier::app
