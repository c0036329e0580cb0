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
#include "backup/run_marker.h"
#include "backup/run_tally.h"
#include "backup/source_plan.h"
#include "backup/source_scope.h"
#include "backup/source_time.h"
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

// The scope of a folder source for the unchanged test, which runs before the
// destination is checked: a destination that is no full path leaves nothing out.
SourceScope ScopeOf(std::string_view source, std::string_view destination) {
    if (!platform::IsAbsolutePath(destination)) {
        return SourceScope();
    }
    return SourceScope::For(source, WithoutTrailingSeparators(destination));
}

// One run of one course past its unchanged test and run marker.
class CourseRun {
public:
    CourseRun(settings::ProfileStore& store, RunLog& log, RunContext& context, const std::string& section)
        : m_store(store),
          m_context(context),
          m_section(section),
          m_letter(section.back()),
          m_tally(log, section) {}

    RunReport Run(const std::string& source);
    const RunTally& tally() const { return m_tally; }

private:
    RunReport Refuse(RunResult result, const std::string& why);
    void CopySource(const SourcePlan& plan, const std::string& destination, const std::string& copyFolder,
                    bool freshFolder);
    void ObserveChangedByRun(const SourcePlan& plan, const std::string& destination);

    settings::ProfileStore& m_store;
    RunContext& m_context;
    const std::string& m_section;
    char m_letter;
    RunTally m_tally;
};

RunReport CourseRun::Refuse(RunResult result, const std::string& why) {
    m_tally.log().Line(m_section + ": " + why + "; nothing done");
    RunReport report;
    report.result = result;
    report.failures = m_tally.failures();
    return report;
}

RunReport CourseRun::Run(const std::string& source) {
    const bool limitOn = m_store.GetProfileInt(m_section, key::kCountLimitOn, 0) == 1;
    const std::string stored = m_store.GetProfileString(m_section, key::kDestination, "");
    if (stored.empty() || !platform::IsAbsolutePath(stored)) {
        // A relative or empty destination would put copies wherever the program runs.
        return Refuse(RunResult::DestinationInvalid,
                      "the destination " + Quoted(stored) + " is not a full folder path");
    }
    const std::string destination = WithoutTrailingSeparators(stored);
    const std::optional<std::string> name = CopyFolderName(m_letter, m_context.m_now);
    if (!name) {
        return Refuse(RunResult::CopyFolderFailed, "no copy folder name can be formed for the tick time " +
                                                       std::to_string(m_context.m_now));
    }

    SourcePlan plan;
    plan.copyList = m_store.GetProfileInt(m_section, key::kSourceIsFiles, 0) == 1;
    plan.copyFolder = m_store.GetProfileInt(m_section, key::kSourceIsFolder, 0) == 1;
    if (plan.copyList) {
        plan.listPaths = SplitFileList(source);
    }
    if (plan.copyFolder) {
        plan.folder = m_store.GetProfileString(m_section, key::kSource, "");
    }
    if (std::string why; !SourceAvailable(plan, why)) {
        return Refuse(RunResult::SourceUnavailable, why);
    }

    if (const auto info = platform::InspectFollowingLinks(destination);
        !info || info.value().kind != EntryKind::Folder) {
        return Refuse(RunResult::CopyFolderFailed,
                      "the destination " + Quoted(destination) + " is not a folder" +
                          (info ? std::string() : " (" + info.error().Describe() + ")"));
    }
    RemoveLeftoverPartials(destination, m_letter, m_tally);

    RunReport report;
    const std::string finalFolder = platform::JoinPath(destination, *name);
    std::string copyFolder = finalFolder + std::string(kPartialSuffix);
    const auto existing = platform::InspectEntry(finalFolder);
    if (existing && existing.value().kind != EntryKind::Folder) {
        return Refuse(RunResult::CopyFolderFailed, Quoted(finalFolder) + " exists and is not a folder");
    }
    // A second run with the same tick time writes into the copy folder of the first.
    const bool freshFolder = !existing;
    if (!freshFolder) {
        copyFolder = finalFolder;
    } else if (auto created = platform::CreateFolder(copyFolder); !created) {
        m_tally.Fail(created.error());
        return Refuse(RunResult::CopyFolderFailed, "the copy folder cannot be created");
    }

    CopySource(plan, destination, copyFolder, freshFolder);

    if (copyFolder != finalFolder) {
        if (auto renamed = platform::RenameEntry(copyFolder, finalFolder); !renamed) {
            m_tally.Fail(renamed.error());
            report.result = RunResult::CopyFolderFailed;
            report.copyFolder = copyFolder;
            report.filesCopied = m_tally.filesCopied();
            report.failures = m_tally.failures();
            return report;
        }
    }
    if (limitOn) {
        PruneHistory(m_store, m_section, destination, m_letter, *name, m_tally);
    }
    ObserveChangedByRun(plan, destination);
    const TimeValue sourceTime = m_tally.newest().value_or(0);
    if (auto recorded =
            settings::WriteTimeGroup(m_store, m_section, settings::kRecordedSourceKeys, sourceTime);
        !recorded) {
        m_tally.Fail(recorded.error());
        report.sourceTimeNotRecorded = true;
    }
    report.copyFolder = finalFolder;
    report.filesCopied = m_tally.filesCopied();
    report.failures = m_tally.failures();
    report.result = report.failures == 0 ? RunResult::Completed : RunResult::CompletedWithFailures;
    return report;
}

void CourseRun::CopySource(const SourcePlan& plan, const std::string& destination,
                           const std::string& copyFolder, bool freshFolder) {
    if (plan.copyList && !plan.listPaths.empty()) {
        // A watched folder that is the destination changes with this run; it is
        // looked at once the run is done.
        if (const std::string watched = FolderOfListedFile(plan.listPaths.front()); !watched.empty()) {
            const auto info = platform::InspectFollowingLinks(watched);
            if (info && info.value().identity != IdentityOf(destination)) {
                m_tally.Observe(info.value().lastWrite);
            }
        }
        CopyFileList(plan.listPaths, copyFolder, freshFolder, m_tally);
    }
    if (plan.copyFolder) {
        const SourceScope scope = SourceScope::For(plan.folder, destination);
        if (!scope.destinationIsRoot()) {
            m_tally.Observe(plan.folderInfo->lastWrite);
        }
        CopyTree(plan.folder, copyFolder, scope, m_context.pump, m_tally);
    }
}

// The run itself changes its destination folder (the copy folder appears in
// it, old ones go). When that folder is also the watched folder or the source
// folder, its time counts as it is after the run, so that the next run does not
// take the run's own work for a change of the source.
void CourseRun::ObserveChangedByRun(const SourcePlan& plan, const std::string& destination) {
    const auto destinationIdentity = IdentityOf(destination);
    std::vector<std::string> folders;
    if (plan.copyList && !plan.listPaths.empty()) {
        folders.push_back(FolderOfListedFile(plan.listPaths.front()));
    }
    if (plan.copyFolder) {
        folders.push_back(plan.folder);
    }
    for (const auto& folder : folders) {
        if (folder.empty()) {
            continue;
        }
        const auto info = platform::InspectFollowingLinks(folder);
        if (info && info.value().identity == destinationIdentity) {
            m_tally.Observe(info.value().lastWrite);
        }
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
            return "completed";
        case RunResult::CompletedWithFailures:
            return "completed with failures";
        case RunResult::CopyFolderFailed:
            return "copy folder failed";
        default:
            return "not run";
    }
}

}  // namespace

// The section is a copy: the caller's text may change while nested runs are handled.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
RunReport BackupEngine::RunBackup(RunContext& context, std::string section) {
    const auto started = std::chrono::steady_clock::now();
    const settings::StoredTimeFields recorded =
        settings::ReadTimeFields(m_store, section, settings::kRecordedSourceKeys);
    const std::string source = m_store.GetProfileString(section, key::kSource, "");
    const bool listSource = m_store.GetProfileInt(section, key::kSourceIsFiles, 0) == 1;

    if (recorded.year > 0) {
        const std::optional<TimeValue> recordedTime = settings::ToMoment(recorded);
        if (!recordedTime) {
            m_log.Line(section + ": the recorded source time cannot be converted; nothing done");
            return {RunResult::RecordedTimeInvalid, {}, 0, 0};
        }
        // The source is walked only when the force flag allows skipping it.
        if (m_store.GetProfileInt(settings::kRootSection, settings::kForceFlagKey, 0) == 1) {
            const std::optional<TimeValue> sourceTime =
                listSource
                    ? NewestFileListTime(SplitFileList(source))
                    : NewestFolderSourceTime(
                          source, ScopeOf(source, m_store.GetProfileString(section, key::kDestination, "")));
            if (sourceTime.value_or(0) == *recordedTime) {
                return {RunResult::Unchanged, {}, 0, 0};
            }
        }
        if (auto written = m_store.WriteProfileInt(settings::kRootSection, settings::kForceFlagKey, 1);
            !written) {
            m_log.Failure(section, written.error());
        }
    }

    const RunMarker marker(context, section);
    if (marker.refused()) {
        m_log.Line(section + ": a run of this course is in progress; refused");
        return {RunResult::AlreadyRunning, {}, 0, 0};
    }
    if (section.empty()) {
        m_log.Line("a backup run without a course section; nothing done");
        return {RunResult::CopyFolderFailed, {}, 0, 0};
    }

    CourseRun run(m_store, m_log, context, section);
    RunReport report = run.Run(source);
    if (report.result == RunResult::Completed || report.result == RunResult::CompletedWithFailures ||
        !report.copyFolder.empty()) {
        m_log.Line(section + ": " + ResultText(report.result) + ", copy folder " + report.copyFolder +
                   ", files copied " + std::to_string(report.filesCopied) + ", failures " +
                   std::to_string(report.failures) + ", seconds " + SecondsSince(started));
    }
    return report;
}

}  // namespace harukopier::backup
