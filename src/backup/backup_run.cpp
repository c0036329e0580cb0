#include "backup/backup_run.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "backup/copy_folder_name.h"
#include "backup/copy_tree.h"
#include "backup/course_state.h"
#include "backup/file_list.h"
#include "backup/history.h"
#include "backup/remove_tree.h"
#include "backup/run_pacer.h"
#include "backup/run_plan.h"
#include "backup/run_tally.h"
#include "backup/source_plan.h"
#include "backup/source_time.h"
#include "backup/space.h"
#include "platform/file_ops.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::backup {

namespace {

namespace key = settings::key;
using platform::EntryKind;
using platform::FileIdentity;
using platform::TimeValue;

// The run marker of a course for the length of one run: it holds the section
// name while the run is in progress (so a nested run of the same course is
// refused) and the course letter in lower case once the run is over.
class RunMarker {
public:
    // A course outside the table's indexes 1..7 uses no marker.
    RunMarker(RunContext& context, const settings::Course& course);
    ~RunMarker();
    RunMarker(const RunMarker&) = delete;
    RunMarker& operator=(const RunMarker&) = delete;

    // True when a run of the course is already in progress further up the call stack.
    bool refused() const { return m_refused; }
    // The run ended without doing anything: the marker gets back the text it held before.
    void LeaveAsItWas() { m_idleText = m_previous; }

private:
    std::string* m_marker = nullptr;
    std::string m_previous;
    std::string m_idleText;
    bool m_refused = false;
};

RunMarker::RunMarker(RunContext& context, const settings::Course& course) {
    std::string* found = context.runMarkers.Find(course);
    if (found == nullptr) {
        return;
    }
    std::string& marker = *found;
    const std::string_view section = course.section;
    if (marker == section) {
        m_refused = true;
        return;
    }
    m_previous = marker;
    m_idleText = std::string(1, static_cast<char>(course.letter - 'A' + 'a'));
    marker = section;
    m_marker = &marker;
}

RunMarker::~RunMarker() {
    if (m_marker != nullptr) {
        *m_marker = m_idleText;
    }
}

std::optional<FileIdentity> IdentityOf(std::string_view folder) {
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

// When the copy `name` began to read its source: from its summary, else from
// its name, the tick that started its run (no later than its reading began).
// The name is local time; one in the hour that the end of daylight saving
// repeats reads as the earlier of its two moments, so that no file is taken
// for older than that copy when it may not be.
TimeValue StartedOf(const CourseState& state, const std::string& destination, const std::string& name) {
    if (const CopySummary* summary = FindSummary(state, destination, name); summary && summary->started > 0) {
        return summary->started;
    }
    constexpr std::size_t kStampAt = 6;  // after "Kobex" and the letter
    if (name.size() != kStampAt + 14) {
        return 0;
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        return std::stoi(name.substr(kStampAt + at, length));
    };
    const settings::StoredTimeFields fields{number(0, 4), number(4, 2),  number(6, 2),
                                            number(8, 2), number(10, 2), number(12, 2)};
    return settings::ToMoment(fields).value_or(0);
}

// One run of one course inside its run marker: Prepare makes the checks that
// refuse a run before anything is written, Unchanged is the test of a
// scheduled run, Run makes the copy.
class BackupRun {
public:
    BackupRun(settings::ProfileStore& store, RunLog& log, const platform::Clock& clock, RunContext& context,
              const std::string& section, char letter)
        : m_store(store),
          m_clock(clock),
          m_context(context),
          m_section(section),
          m_letter(letter),
          m_tally(log, section),
          m_stateFile(CourseStateFile(store.file(), letter)) {}

    // The refusal when the run cannot go ahead; nullopt when it can.
    std::optional<RunReport> Prepare(const std::string& source);
    // Whether the source is as it was at `recorded`, for the source and
    // destination that time was taken from.
    bool Unchanged(TimeValue recorded, const OwnFiles& own);
    RunReport Run();
    // With the disk warning on: the destination's free space as the run leaves it.
    void NoteFreeSpace(RunReport& report) const;

private:
    RunReport Refuse(RunResult result, const std::string& why);
    RunReport Report(RunResult result, const std::string& copyFolder = {}) const;
    RunReport Abandon(RunResult result, const FreshCopyFolder& fresh, const std::string& why);
    std::optional<RunReport> RefuseUnlessItFits(std::uint64_t needed);
    bool SourceStillThere() const;
    // Whether the copy that the recorded time belongs to is still in the destination.
    bool RecordedCopyThere(const CourseState& state);
    void Finish(const std::string& name, const std::string& previous, CourseState& state, RunReport& report);

    settings::ProfileStore& m_store;
    const platform::Clock& m_clock;
    RunContext& m_context;
    const std::string& m_section;
    char m_letter;
    RunTally m_tally;
    std::filesystem::path m_stateFile;
    bool m_limitOn = false;
    std::string m_destination;  // without trailing separators
    TimeValue m_moment = 0;     // the tick time that names the copy folder
    std::chrono::milliseconds m_flushTime{0};
    std::string m_source;  // the stored source value
    SourcePlan m_plan;
    // The folders that hold the source, as found before the copy: a drive
    // pulled or a share dropped during the copy shows as another or none.
    std::vector<std::pair<std::string, FileIdentity>> m_roots;
};

RunReport BackupRun::Report(RunResult result, const std::string& copyFolder) const {
    RunReport report;
    report.result = result;
    report.copyFolder = copyFolder;
    report.filesCopied = m_tally.filesCopied();
    report.filesShared = m_tally.filesLinked();
    report.bytesCopied = m_tally.bytesCopied();
    report.failures = m_tally.failures();
    report.refusedEntries = m_tally.refused();
    report.earlierVersionsKept = m_tally.earlierKept();
    report.notFilesSkipped = m_tally.notFiles();
    report.flushTime = m_flushTime;
    return report;
}

RunReport BackupRun::Refuse(RunResult result, const std::string& why) {
    m_tally.log().Line(m_section + ": " + why + "。バックアップしませんでした");
    return Report(result);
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
    // Fixed now: ticks handled during the run set the tick time anew.
    m_moment = m_context.now;
    if (!CopyFolderName(m_letter, m_moment)) {
        return Refuse(RunResult::CopyFolderFailed,
                      "時刻 " + std::to_string(m_context.now) + " からコピーフォルダーの名前を作れません");
    }

    m_source = source;
    m_plan.copyList = m_store.GetInt(m_section, key::kSourceIsFiles, 0) == 1;
    m_plan.copyFolder = m_store.GetInt(m_section, key::kSourceIsFolder, 0) == 1;
    if (m_plan.copyList) {
        m_plan.listPaths = SplitFileList(source);
    }
    if (m_plan.copyFolder) {
        m_plan.folder = m_store.GetString(m_section, key::kSource, "");
    }
    if (std::string why; !SourceAvailable(m_plan, why)) {
        return Refuse(RunResult::SourceUnavailable, why);
    }

    if (const auto info = platform::InspectFollowingLinks(m_destination);
        !info || info.value().kind != EntryKind::Folder) {
        return Refuse(RunResult::CopyFolderFailed,
                      "バックアップ先 " + Quoted(m_destination) + " がフォルダーではありません" +
                          (info ? std::string() : "（" + info.error().reason + "）"));
    }
    if (m_plan.folderInfo) {
        m_roots.emplace_back(m_plan.folder, m_plan.folderInfo->identity);
    }
    for (const auto& path : m_plan.listPaths) {
        const std::string folder = FolderOfListedFile(path);
        if (const auto identity = IdentityOf(folder)) {
            m_roots.emplace_back(folder, *identity);
        }
    }
    return std::nullopt;
}

bool BackupRun::Unchanged(TimeValue recorded, const OwnFiles& own) {
    if (m_store.GetString(m_section, key::kSourceDigest, "") !=
        SourceDigest(m_plan, m_source, m_destination)) {
        return false;  // the time was taken from another source or destination (or by an older version)
    }
    const CourseState state = ReadCourseState(m_stateFile);
    if (!RecordedCopyThere(state)) {
        return false;  // the source as it was at the recorded time is in no copy here
    }
    const ChangeTest test{recorded, m_clock.Now(), own, StoredUnreadable(state, m_store, m_section),
                          m_context.pump};
    return !SourceChanged(m_plan, m_destination, test);
}

RunReport BackupRun::Run() {
    auto destination = platform::OpenFolder::Open(m_destination);
    if (!destination) {
        m_tally.Fail(destination.error());
        return Refuse(RunResult::CopyFolderFailed,
                      "バックアップ先 " + Quoted(m_destination) + " を開けません");
    }
    // Leftovers of a run that was cut short go first: a large one would make
    // the copy seem not to fit.
    RemoveLeftovers(m_destination, m_letter, m_tally);

    CourseState state = ReadCourseState(m_stateFile);
    const std::string previous = NewestCopyFolder(m_destination, m_letter, state, m_tally);
    EarlierCopy earlier;
    if (!previous.empty()) {
        earlier.folder = platform::JoinPath(m_destination, previous);
        earlier.started = StartedOf(state, m_destination, previous);
        earlier.link = m_store.GetInt(settings::kRootSection, settings::kHardLinkKey, 1) != 0;
    }

    m_tally.StartReading(m_clock.Now());
    RunPacer pacer(m_context, m_letter, m_tally);
    const RunPlan plan = PlanRun(m_plan, m_destination, earlier, pacer, m_tally);
    if (plan.stopped) {
        return Report(RunResult::Stopped);
    }
    if (plan.folders.front().listError) {
        m_tally.Fail(*plan.folders.front().listError);
        m_tally.log().Line(m_section + ": バックアップ元のフォルダーの一覧を取れませんでした。" +
                           "古いコピーは削除せず、元の時刻も記録しません");
        return Report(RunResult::SourceLost);
    }

    auto made = MakeFreshCopyFolder(destination.value(), m_letter, m_moment);
    if (!made) {
        m_tally.Fail(made.error());
        return Refuse(RunResult::CopyFolderFailed, "コピーフォルダーを作れません");
    }
    const FreshCopyFolder fresh = std::move(made).value();
    if (earlier.link && plan.bytesShareable > 0 && !HardLinksWorkIn(fresh.partial, m_tally)) {
        // Each planned link would fail and become a copy: counted as one up front.
        earlier.link = false;
        m_tally.log().Line(
            m_section +
            ": バックアップ先ではハードリンクを作れないため、前のコピーと同じファイルもコピーします");
    }
    if (m_tally.destinationFailed()) {
        return Abandon(RunResult::CopyIncomplete, fresh, "バックアップ先で失敗したため、コピーをやめました");
    }
    if (std::optional<RunReport> refused = RefuseUnlessItFits(plan.BytesNeeded(earlier.link))) {
        // Nothing of the run stays: the copy folder made for it goes again.
        (void)RemoveTree(fresh.partial.path(), m_tally);
        return *refused;
    }
    const bool flushEachFile = platform::FlushWayFor(destination.value()) == platform::FlushWay::EachFile;
    CopyPlanned(plan, fresh.partial, earlier, flushEachFile, pacer, m_tally);
    if (pacer.stopRequested()) {
        // The program is ending: its ".partial" folder goes at the next run.
        m_tally.log().Line(m_section + ": プログラムの終了のため、コピーを途中でやめました");
        return Report(RunResult::Stopped);
    }
    if (earlier.link && !earlier.folder.empty()) {
        m_tally.log().Line(m_section + ": 前のコピーと共有したファイル " +
                           std::to_string(m_tally.filesLinked()) + " 件、新たにコピーしたファイル " +
                           std::to_string(m_tally.filesCopied() - m_tally.filesLinked()) + " 件");
    }
    if (m_tally.destinationFailed()) {
        return Abandon(RunResult::CopyIncomplete, fresh,
                       "バックアップ先で失敗したため、コピーを途中でやめました");
    }
    if (!SourceStillThere()) {
        return Abandon(RunResult::SourceLost, fresh,
                       "コピーの途中でバックアップ元が見つからなくなったか、別のものに替わりました");
    }
    // A copy of which nothing could be read from the source must not take the
    // place of a good one. Entries the destination refuses are no loss (no
    // copy there could hold them).
    if (m_tally.filesFromSource() == 0 && m_tally.failures() > m_tally.refused()) {
        return Abandon(RunResult::CopyIncomplete, fresh, "バックアップ元から一つもコピーできませんでした");
    }
    // On the disk before it takes a copy folder's name: only then may older
    // copies go and the time be recorded.
    const auto flushStarted = std::chrono::steady_clock::now();
    if (!flushEachFile) {
        if (auto flushed = platform::FlushCopy(fresh.partial, m_tally.bytesCopied() - m_tally.bytesLinked());
            !flushed) {
            m_tally.FailAtDestination(flushed.error());
            return Abandon(RunResult::CopyIncomplete, fresh,
                           "バックアップ先のディスクに書き出せませんでした");
        }
    }
    m_flushTime = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                        flushStarted);
    const std::string finalFolder = platform::JoinPath(m_destination, fresh.name);
    if (auto renamed = platform::RenameEntry(fresh.partial.path(), finalFolder); !renamed) {
        m_tally.Fail(renamed.error());
        return Report(RunResult::CopyFolderFailed, fresh.partial.path());
    }
    RunReport report = Report(RunResult::Completed, finalFolder);
    if (auto synced = destination.value().Sync(); !synced) {
        // The new name may not survive a power cut yet: nothing old goes for it.
        m_tally.Fail(synced.error());
        report = Report(RunResult::CompletedWithFailures, finalFolder);
        report.sourceTimeNotRecorded = true;
        return report;
    }
    Finish(fresh.name, previous, state, report);
    return report;
}

// After the copy has its name: the history limits, the course's state and the
// recorded time.
void BackupRun::Finish(const std::string& name, const std::string& previous, CourseState& state,
                       RunReport& report) {
    if (state.destination != m_destination) {
        // What is known of copies elsewhere is no use here.
        state.destination = m_destination;
        state.copies.clear();
    }
    CopySummary summary;
    summary.name = name;
    if (const auto info = platform::InspectEntry(platform::JoinPath(m_destination, name))) {
        summary.identity = info.value().identity;
        summary.changed = info.value().lastChange;
    }
    summary.started = m_tally.readingStarted().value_or(0);
    summary.bytes = m_tally.bytesCopied();
    if (!previous.empty()) {
        summary.previous = previous;
        summary.shared = m_tally.bytesLinked();
    }
    state.copies.push_back(summary);
    state.recordedCopy = name;

    if (m_limitOn) {
        PruneHistory(m_store, m_section, m_destination, m_letter, name, state, m_tally);
    }
    if (m_store.GetInt(m_section, key::kCapacityLimitOn, 0) == 1) {
        report.newestOverCapacity =
            LimitCapacity(m_store, m_section, m_destination, m_letter, name, m_context.pump, m_tally, state);
    } else {
        // Only what is known: the summaries of copies gone are dropped.
        SumUpCopies(m_destination, m_letter, nullptr, m_tally, state, false);
    }
    const std::string digest = SourceDigest(m_plan, m_source, m_destination);
    if (auto recorded = RecordSourceState(m_store, m_section, m_tally, digest, m_stateFile, state);
        !recorded) {
        m_tally.Fail(SettingsWriteFailure(recorded.error()));
        report.sourceTimeNotRecorded = true;
    }
    const RunResult result =
        m_tally.failures() == 0 ? RunResult::Completed : RunResult::CompletedWithFailures;
    const bool notRecorded = report.sourceTimeNotRecorded;
    const bool overCapacity = report.newestOverCapacity;
    report = Report(result, report.copyFolder);
    report.sourceTimeNotRecorded = notRecorded;
    report.newestOverCapacity = overCapacity;
}

bool BackupRun::RecordedCopyThere(const CourseState& state) {
    if (state.recordedCopy.empty()) {
        // A time recorded by an older version names no copy: some copy of the course must be there.
        return !NewestCopyFolder(m_destination, m_letter, state, m_tally).empty();
    }
    return FindSummary(state, m_destination, state.recordedCopy) != nullptr;
}

bool BackupRun::SourceStillThere() const {
    for (const auto& [folder, identity] : m_roots) {
        if (IdentityOf(folder) != identity) {
            return false;
        }
    }
    return true;
}

// Nothing is removed or written when the copy would not fit: a copy that fills
// the disk fails anyway, and harms every other program writing there.
std::optional<RunReport> BackupRun::RefuseUnlessItFits(std::uint64_t needed) {
    const auto free = platform::FreeSpaceOf(m_destination);
    if (!free) {
        // Some volumes cannot tell; the copy itself then finds out.
        m_tally.log().Line(m_section + ": バックアップ先の空き容量を確かめられません（" +
                           free.error().reason + "）。確かめずにコピーします");
        return std::nullopt;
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

RunReport BackupRun::Abandon(RunResult result, const FreshCopyFolder& fresh, const std::string& why) {
    m_tally.log().Line(m_section + ": " + why +
                       "。このコピーは完成していないため、古いコピーは削除せず、元の時刻も記録しません");
    // The unfinished copy goes at once (it may fill the disk); what cannot be
    // removed now goes at the next run with the other leftovers.
    (void)RemoveTree(fresh.partial.path(), m_tally);
    return Report(result);
}

// A duration as seconds with two decimals ("12.34").
std::string SecondsText(std::chrono::milliseconds duration) {
    const auto centiseconds = duration.count() / 10;
    const auto fraction = centiseconds % 100;
    return std::to_string(centiseconds / 100) + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

std::string SecondsSince(std::chrono::steady_clock::time_point started) {
    return SecondsText(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started));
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
        case RunResult::SourceLost:
            return "バックアップ元を失ったため、コピーを完了できませんでした";
        case RunResult::Stopped:
            return "プログラムの終了のため中止";
        case RunResult::NotEnoughSpace:
            return "空き容量の不足で実行せず";
        default:
            return "実行せず";
    }
}

bool Logged(const RunReport& report) {
    switch (report.result) {
        case RunResult::Completed:
        case RunResult::CompletedWithFailures:
        case RunResult::CopyIncomplete:
        case RunResult::SourceLost:
        case RunResult::Stopped:
            return true;
        default:
            return !report.copyFolder.empty();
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
        if (m_store.GetInt(settings::kRootSection, settings::kForceFlagKey, 0) == 1 &&
            run.Unchanged(*recordedTime, OwnFiles(m_store.file(), m_log.file()))) {
            marker.LeaveAsItWas();
            return ReportOf(RunResult::Unchanged);
        }
        // Only now: a run that is refused or skipped writes nothing.
        if (auto written = m_store.SetInt(settings::kRootSection, settings::kForceFlagKey, 1); !written) {
            m_log.Failure(section, SettingsWriteFailure(written.error()));
        }
    }

    RunReport report = run.Run();
    run.NoteFreeSpace(report);
    if (Logged(report)) {
        m_log.Line(
            section + ": " + ResultText(report.result) + "、コピーフォルダー " +
            (report.copyFolder.empty() ? std::string("なし") : report.copyFolder) + "、コピーしたファイル " +
            std::to_string(report.filesCopied) + " 件、失敗 " + std::to_string(report.failures) + " 件" +
            (report.notFilesSkipped == 0 ? std::string()
                                         : "、ファイルではないため対象外のソケット・名前付きパイプなど " +
                                               std::to_string(report.notFilesSkipped) + " 件") +
            "、所要 " + SecondsSince(started) + " 秒（うちディスクへの書き出し " +
            SecondsText(report.flushTime) + " 秒）");
    }
    return report;
}

}  // namespace harukopier::backup
