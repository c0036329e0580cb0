#include "backup/backup_run.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "backup/copy_folder_name.h"
#include "backup/copy_tree.h"
#include "backup/file_list.h"
#include "backup/file_list_copy.h"
#include "backup/history.h"
#include "backup/remove_tree.h"
#include "backup/run_marker.h"
#include "backup/run_tally.h"
#include "backup/source_plan.h"
#include "backup/source_scope.h"
#include "backup/source_time.h"
#include "backup/space.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::backup {

namespace {

namespace key = settings::key;
using platform::EntryKind;
using platform::TimeValue;

std::optional<platform::FileIdentity> IdentityOf(std::string_view folder) {
    if (folder.empty()) {
        return std::nullopt;
    }
    const auto info = platform::InspectFollowingLinks(folder);
    if (!info) {
        return std::nullopt;
    }
    return info.value().identity;
}

// The report of a run that did nothing.
RunReport ReportOf(RunResult result) {
    RunReport report;
    report.result = result;
    return report;
}

// A failed write of the settings file, named in the run log's words.
platform::OsError SettingsWriteFailure(platform::OsError error) {
    error.operation = "設定ファイルへの書き込み";
    return error;
}

// One run of one course inside its run marker: Prepare makes the checks that
// refuse a run before anything is written, Run makes the copy.
class BackupRun {
public:
    BackupRun(settings::ProfileStore& store, RunLog& log, const platform::Clock& clock, RunContext& context,
              const std::string& section, char letter)
        : m_store(store),
          m_clock(clock),
          m_context(context),
          m_section(section),
          m_letter(letter),
          m_tally(log, section) {}

    // The refusal when the run cannot go ahead; nullopt when it can.
    std::optional<RunReport> Prepare(const std::string& source);
    RunReport Run();
    // With the disk warning on: the destination's free space as the run leaves it.
    void NoteFreeSpace(RunReport& report) const;
    const SourcePlan& plan() const { return m_plan; }
    const std::string& destination() const { return m_destination; }

private:
    RunReport Refuse(RunResult result, const std::string& why);
    RunReport Incomplete(const std::string& copyFolder, bool freshFolder, bool destinationFailed);
    std::optional<RunReport> RefuseUnlessItFits(const std::string& earlier);
    void CopySource(const SourcePlan& plan, const std::string& destination, const std::string& copyFolder,
                    bool freshFolder, const std::string& earlier);

    settings::ProfileStore& m_store;
    const platform::Clock& m_clock;
    RunContext& m_context;
    const std::string& m_section;
    char m_letter;
    RunTally m_tally;
    bool m_limitOn = false;
    std::string m_destination;  // without trailing separators
    std::string m_name;         // of the copy folder
    SourcePlan m_plan;
};

RunReport BackupRun::Refuse(RunResult result, const std::string& why) {
    m_tally.log().Line(m_section + ": " + why + "。バックアップしませんでした");
    RunReport report;
    report.result = result;
    report.failures = m_tally.failures();
    return report;
}

std::optional<RunReport> BackupRun::Prepare(const std::string& source) {
    m_limitOn = m_store.GetInt(m_section, key::kCountLimitOn, 0) == 1;
    const std::string stored = m_store.GetString(m_section, key::kDestination, "");
    if (stored.empty() || !platform::IsAbsolutePath(stored)) {
        // A relative or empty destination would put copies wherever the program runs.
        return Refuse(RunResult::DestinationInvalid,
                      "バックアップ先 " + Quoted(stored) + " がフォルダーの完全なパスではありません");
    }
    m_destination = WithoutTrailingSeparators(stored);
    const std::string& destination = m_destination;
    const std::optional<std::string> name = CopyFolderName(m_letter, m_context.now);
    if (!name) {
        return Refuse(RunResult::CopyFolderFailed,
                      "時刻 " + std::to_string(m_context.now) + " からコピーフォルダーの名前を作れません");
    }
    m_name = *name;

    SourcePlan& plan = m_plan;
    plan.copyList = m_store.GetInt(m_section, key::kSourceIsFiles, 0) == 1;
    plan.copyFolder = m_store.GetInt(m_section, key::kSourceIsFolder, 0) == 1;
    if (plan.copyList) {
        plan.listPaths = SplitFileList(source);
    }
    if (plan.copyFolder) {
        plan.folder = m_store.GetString(m_section, key::kSource, "");
    }
    if (std::string why; !SourceAvailable(plan, why)) {
        return Refuse(RunResult::SourceUnavailable, why);
    }

    if (const auto info = platform::InspectFollowingLinks(destination);
        !info || info.value().kind != EntryKind::Folder) {
        return Refuse(RunResult::CopyFolderFailed,
                      "バックアップ先 " + Quoted(destination) + " がフォルダーではありません" +
                          (info ? std::string() : "（" + info.error().reason + "）"));
    }
    return std::nullopt;
}

RunReport BackupRun::Run() {
    const bool limitOn = m_limitOn;
    const std::string& destination = m_destination;
    const std::string& name = m_name;
    const SourcePlan& plan = m_plan;
    const bool sharing = m_store.GetInt(settings::kRootSection, settings::kHardLinkKey, 1) != 0;
    std::string earlier;
    if (sharing) {
        if (const std::string newest = NewestCopyFolder(destination, m_letter, name, m_tally);
            !newest.empty()) {
            earlier = platform::JoinPath(destination, newest);
        }
    }
    if (std::optional<RunReport> refused = RefuseUnlessItFits(earlier)) {
        return *refused;
    }
    RemoveLeftovers(destination, m_letter, m_tally);

    RunReport report;
    const std::string finalFolder = platform::JoinPath(destination, name);
    std::string copyFolder = finalFolder + std::string(kPartialSuffix);
    const auto existing = platform::InspectEntry(finalFolder);
    if (existing && existing.value().kind != EntryKind::Folder) {
        return Refuse(RunResult::CopyFolderFailed,
                      Quoted(finalFolder) + " がフォルダーではないものとしてすでにあります");
    }
    // A second run with the same tick time writes into the copy folder of the first.
    const bool freshFolder = !existing;
    if (!freshFolder) {
        copyFolder = finalFolder;
    } else if (auto created = platform::CreateFolder(copyFolder); !created) {
        m_tally.Fail(created.error());
        return Refuse(RunResult::CopyFolderFailed, "コピーフォルダーを作れません");
    }

    const int failuresBefore = m_tally.failures();
    m_tally.StartReading(m_clock.Now());
    CopySource(plan, destination, copyFolder, freshFolder, earlier);
    if (sharing) {
        m_tally.log().Line(m_section + ": 前のコピーと共有したファイル " +
                           std::to_string(m_tally.filesLinked()) + " 件、新たにコピーしたファイル " +
                           std::to_string(m_tally.filesCopied() - m_tally.filesLinked()) + " 件");
    }
    // A source that was found but of which nothing at all could be copied
    // gives an empty copy, which must not take the place of a good one.
    const bool nothingCopied = m_tally.filesCopied() == 0 && m_tally.failures() > failuresBefore;
    if (m_tally.destinationFailed() || nothingCopied) {
        return Incomplete(copyFolder, freshFolder, m_tally.destinationFailed());
    }

    if (copyFolder != finalFolder) {
        if (auto renamed = platform::RenameEntry(copyFolder, finalFolder); !renamed) {
            m_tally.Fail(renamed.error());
            report.result = RunResult::CopyFolderFailed;
            report.copyFolder = copyFolder;
            report.filesCopied = m_tally.filesCopied();
            report.filesShared = m_tally.filesLinked();
            report.failures = m_tally.failures();
            return report;
        }
    }
    if (limitOn) {
        PruneHistory(m_store, m_section, destination, m_letter, name, m_tally);
    }
    if (m_store.GetInt(m_section, key::kCapacityLimitOn, 0) == 1) {
        report.newestOverCapacity =
            LimitCapacity(m_store, m_section, destination, m_letter, name, m_context.pump, m_tally);
    }
    if (auto recorded = RecordSourceState(m_store, m_section, m_tally); !recorded) {
        m_tally.Fail(SettingsWriteFailure(recorded.error()));
        report.sourceTimeNotRecorded = true;
    }
    report.copyFolder = finalFolder;
    report.filesCopied = m_tally.filesCopied();
    report.filesShared = m_tally.filesLinked();
    report.failures = m_tally.failures();
    report.result = report.failures == 0 ? RunResult::Completed : RunResult::CompletedWithFailures;
    return report;
}

// Nothing is removed or written when the copy would not fit: a copy that fills
// the disk fails anyway, and harms every other program writing there.
std::optional<RunReport> BackupRun::RefuseUnlessItFits(const std::string& earlier) {
    const auto free = platform::FreeSpaceOf(m_destination);
    if (!free) {
        // Some volumes cannot tell; the copy itself then finds out.
        m_tally.log().Line(m_section + ": バックアップ先の空き容量を確かめられません（" +
                           free.error().reason + "）。確かめずにコピーします");
        return std::nullopt;
    }
    // The whole source first, which reads only the source; only when that does
    // not fit, what the newest copy holds unchanged is taken off.
    std::uint64_t needed = BytesToWrite(m_plan, m_destination, {});
    if (needed > free.value() && !earlier.empty()) {
        needed = BytesToWrite(m_plan, m_destination, earlier);
    }
    if (needed <= free.value()) {
        return std::nullopt;
    }
    RunReport report = Refuse(RunResult::NotEnoughSpace,
                              "バックアップ先 " + Quoted(m_destination) + " の空き容量が足りません（必要 " +
                                  SizeText(needed) + "、空き " + SizeText(free.value()) + "）");
    report.bytesNeeded = needed;
    report.bytesFree = free.value();
    return report;
}

void BackupRun::NoteFreeSpace(RunReport& report) const {
    if (m_store.GetInt(m_section, key::kDiskWarning, 1) != 1) {
        report.freeSpace.reset();
        return;
    }
    if (const auto free = platform::FreeSpaceOf(m_destination)) {
        report.freeSpace = free.value();
    }
}

RunReport BackupRun::Incomplete(const std::string& copyFolder, bool freshFolder, bool destinationFailed) {
    m_tally.log().Line(m_section + ": " +
                       (destinationFailed ? "バックアップ先で失敗したため、コピーを途中でやめました"
                                          : "バックアップ元から一つもコピーできませんでした") +
                       "。このコピーは完成していないため、古いコピーは削除せず、元の時刻も記録しません");
    // The unfinished copy goes at once (it may fill the disk); what cannot be
    // removed now goes at the next run with the other leftovers.
    if (freshFolder) {
        (void)RemoveTree(copyFolder, m_tally);
    }
    RunReport report;
    report.result = RunResult::CopyIncomplete;
    report.filesCopied = m_tally.filesCopied();
    report.filesShared = m_tally.filesLinked();
    report.failures = m_tally.failures();
    return report;
}

// Each source kind is copied when its own key asks for it, so a hand-edited
// file with both keys at 1 copies the value as a file list and as a folder;
// the part that finds nothing is a failure of the run.
void BackupRun::CopySource(const SourcePlan& plan, const std::string& destination,
                           const std::string& copyFolder, bool freshFolder, const std::string& earlier) {
    if (plan.copyList && !plan.listPaths.empty()) {
        // A watched folder that is the destination changes with this run: its
        // own time says nothing about the source.
        if (const std::string watched = FolderOfListedFile(plan.listPaths.front()); !watched.empty()) {
            const auto info = platform::InspectFollowingLinks(watched);
            if (info && info.value().identity != IdentityOf(destination)) {
                m_tally.Observe(info.value().lastWrite);
            }
        }
        CopyFileList(plan.listPaths, copyFolder, freshFolder, m_tally, earlier);
    }
    if (plan.copyFolder && !m_tally.destinationFailed()) {
        if (!plan.folderInfo) {
            m_tally.Fail(platform::OsError{0, "フォルダーとして見つからないため、コピーしませんでした",
                                           "バックアップ元の確認", plan.folder});
            return;
        }
        const SourceScope scope = SourceScope::For(plan.folder, destination);
        if (!scope.destinationIsRoot()) {
            m_tally.Observe(plan.folderInfo->lastWrite);
        }
        CopyTree(plan.folder, copyFolder, scope, m_context.pump, m_tally, earlier);
    }
}

// Elapsed time as seconds with two decimals ("12.34").
std::string SecondsSince(std::chrono::steady_clock::time_point started) {
    const auto centiseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count() /
        10;
    const auto fraction = centiseconds % 100;
    return std::to_string(centiseconds / 100) + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

const char* ResultText(RunResult result) {
    switch (result) {
        case RunResult::Completed:
            return "完了";
        case RunResult::CompletedWithFailures:
            return "完了（失敗あり）";
        case RunResult::CopyFolderFailed:
            return "コピーフォルダーに名前を付けられませんでした";
        case RunResult::CopyIncomplete:
            return "コピーを完了できませんでした";
        case RunResult::NotEnoughSpace:
            return "空き容量の不足で実行せず";
        default:
            return "実行せず";
    }
}

}  // namespace

RunReport BackupEngine::RunBackup(RunContext& context, const settings::Course& course) {
    const std::string section(course.section);
    const auto started = std::chrono::steady_clock::now();
    const settings::StoredTimeFields recorded =
        settings::ReadTimeFields(m_store, section, settings::kRecordedSourceKeys);
    const std::string source = m_store.GetString(section, key::kSource, "");
    std::optional<TimeValue> recordedTime;
    if (recorded.year > 0) {
        recordedTime = settings::ToMoment(recorded);
        if (!recordedTime) {
            m_log.Line(section +
                       ": 記録されたバックアップ元の時刻を日時に変換できません。バックアップしませんでした");
            return ReportOf(RunResult::RecordedTimeInvalid);
        }
    }

    // Taken before the unchanged test, which hands events on as the copy does.
    RunMarker marker(context, course);
    if (marker.refused()) {
        m_log.Line(section + ": このコースのバックアップが実行中のため、重ねては実行しません");
        return ReportOf(RunResult::AlreadyRunning);
    }
    if (section.empty()) {
        m_log.Line("コースのセクション名のないバックアップのため、何もしませんでした");
        return ReportOf(RunResult::CopyFolderFailed);
    }

    // Whatever happens from here on, a listener hears that the run is over.
    struct EndNotice {
        RunContext& context;
        char letter;
        ~EndNotice() {
            if (context.progress != nullptr) {
                context.progress->Ended(letter);
            }
        }
    } endNotice{context, course.letter};
    BackupRun run(m_store, m_log, m_clock, context, section, course.letter);
    if (std::optional<RunReport> refused = run.Prepare(source)) {
        return *refused;
    }
    if (recordedTime) {
        // The source is walked only when the force flag allows skipping it.
        if (m_store.GetInt(settings::kRootSection, settings::kForceFlagKey, 0) == 1) {
            ChangeTest test{*recordedTime, m_clock.Now(),
                            OwnFiles(m_store.file(), m_log.file(), m_log.rolledOverFile()),
                            m_store.GetString(section, key::kUnreadable, ""), context.pump};
            if (!SourceChanged(run.plan(), run.destination(), test)) {
                marker.LeaveAsItWas();
                return ReportOf(RunResult::Unchanged);
            }
        }
        // Only now: a run that is refused or skipped writes nothing.
        if (auto written = m_store.SetInt(settings::kRootSection, settings::kForceFlagKey, 1); !written) {
            m_log.Failure(section, SettingsWriteFailure(written.error()));
        }
    }

    RunReport report = run.Run();
    run.NoteFreeSpace(report);
    if (report.result == RunResult::Completed || report.result == RunResult::CompletedWithFailures ||
        report.result == RunResult::CopyIncomplete || report.result == RunResult::SourceLost ||
        report.result == RunResult::Stopped || !report.copyFolder.empty()) {
        m_log.Line(section + ": " + ResultText(report.result) + "、コピーフォルダー " +
                   (report.copyFolder.empty() ? std::string("なし") : report.copyFolder) +
                   "、コピーしたファイル " + std::to_string(report.filesCopied) + " 件、失敗 " +
                   std::to_string(report.failures) + " 件、所要 " + SecondsSince(started) + " 秒");
    }
    return report;
}

}  // namespace harukopier::backup
