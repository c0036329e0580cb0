/*
 * Turns run reports and stored-time faults into the Japanese sentences the user reads, and gathers
 * such sentences into tray notices. The text functions look at one report each and return an empty
 * string when they have nothing to tell, so the failure text and the done text complement each
 * other. The two notice builders start from lines whose texts are ready. Both call AddLines first,
 * because it fills the course letter, failure count and text that the title and the pointer to the
 * log build on.
 */
#include "app/report_texts.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "backup/space.h"

namespace harukopier::app {

namespace {

using backup::RunResult;
using schedule::StoredTime;

// The views point at string literals, so a value can be returned and copied without anyone owning
// the text.
struct TimeGroupText {
    std::string_view name;
    std::string_view keys;
    std::string_view remedy;
};

// RecordedSource leaves the switch for the last return, which also gives a value outside the enum
// a usable text. Without a default, a compiler that checks enum switches can point out a new
// enumerator.
TimeGroupText GroupText(StoredTime which) {
    switch (which) {
        case StoredTime::IntervalReference:
            return {"時間単位の基準日時", "yEar, mOn, dAy, hOu, mIn, sEc",
                    "コースの設定を開いて保存し直すと、基準日時が書き直されます。"};
        case StoredTime::DayReference:
            return {"日数おきの基準日時", "yEar2, mOn2, dAy2, hOu2, mIn2, sEc2",
                    "コースの設定を開いて保存し直すと、基準日時が書き直されます。"};
        case StoredTime::RecordedSource:
            break;
    }
    return {"前回のバックアップ元の日時", "_yEar, _mOn, _dAy, _hOu, _mIn, _sEc",
            "設定ファイルのこの 6 つのキーを正しい日時に直すか、削除してください。"};
}

// The numbers stand in the order of the keys in GroupText and exactly as stored, without padding
// or correction, so an impossible date stays recognisable: 30 February 2023, 9:05:00 gives "2023,
// 2, 30, 9, 5, 0".
std::string FieldsText(const settings::StoredTimeFields& f) {
    return std::to_string(f.year) + ", " + std::to_string(f.month) + ", " + std::to_string(f.day) + ", " +
           std::to_string(f.hour) + ", " + std::to_string(f.minute) + ", " + std::to_string(f.second);
}

}  // namespace

// The course pointer of the fault is followed unchecked, so it must be set. The remedy goes on a
// line of its own.
std::string TimeFaultText(const schedule::TimeFault& fault) {
    const TimeGroupText group = GroupText(fault.which);
    std::string text;
    text += fault.course->menuText;
    text += ": ";
    text += group.name;
    text += " (";
    text += group.keys;
    text += " = ";
    text += FieldsText(fault.fields);
    text += ") を日時に変換できないため、バックアップしませんでした。\n";
    text += group.remedy;
    return text;
}

bool RunFailed(const backup::RunReport& report) {
    switch (report.result) {
        case RunResult::Completed:
            // The count decides here, so a report that says Completed but carries failures is
            // treated as failed.
            return report.failures > 0;
        case RunResult::Unchanged:
        case RunResult::AlreadyRunning:
        case RunResult::Stopped:
            return false;
        case RunResult::CompletedWithFailures:
        case RunResult::RecordedTimeInvalid:
        case RunResult::DestinationInvalid:
        case RunResult::SourceUnavailable:
        case RunResult::CopyFolderFailed:
        case RunResult::CopyIncomplete:
        case RunResult::NotEnoughSpace:
        case RunResult::SourceLost:
            break;
    }
    // Reached by the results listed last and by a value the switch does not know, which thus
    // counts as a failure.
    return true;
}

std::string RunFailureText(const backup::RunReport& report) {
    switch (report.result) {
        case RunResult::CompletedWithFailures:
        case RunResult::Completed: {
            // Each kind of failure is counted once in `failures`; the rest are copies that failed.
            const int copyFailures = report.failures - (report.sourceTimeNotRecorded ? 1 : 0) -
                                     report.refusedEntries - report.earlierVersionsKept;
            std::string text;
            // The line break goes in front of each sentence but the first, so whichever sentence
            // comes first starts the text without a blank line.
            const auto add = [&text](const std::string& sentence) {
                text += text.empty() ? "" : "\n";
                text += sentence;
            };
            if (copyFailures > 0) {
                add(std::to_string(copyFailures) + " 件のファイルまたはフォルダーをコピーできませんでした。");
            }
            if (report.refusedEntries > 0) {
                add("バックアップ先に保存できない " + std::to_string(report.refusedEntries) +
                    " 件 (バックアップ先で使えない名前、大きすぎるファイル、大文字と小文字だけが違う名前) "
                    "を除きました。");
            }
            if (report.earlierVersionsKept > 0) {
                add("読み取れなかった " + std::to_string(report.earlierVersionsKept) +
                    " 件は、以前のコピーにある版を残しました。");
            }
            if (report.sourceTimeNotRecorded) {
                // The opening "the copy was made, but" fits only when no failure was told before
                // it, so this step has to follow the three above.
                add(std::string(text.empty() ? "コピーはできましたが、" : "") +
                    "設定ファイルに書き込めなかったため、バックアップ元の日時を記録できませんでした。");
            }
            // This is no counted failure: a Completed run with 0 failures can return this sentence
            // alone, although RunFailed says false for it.
            if (report.newestOverCapacity) {
                add("最新のコピーだけで容量の上限を超えています。上限を見直してください。");
            }
            return text;
        }
        case RunResult::CopyIncomplete:
            return "バックアップ先に書き込めなくなったため (空き容量の不足、切断、読み取り専用など)、"
                   "今回のコピーは不完全です。以前のコピーは消さずに残しました。";
        case RunResult::NotEnoughSpace:
            // Both sizes come from the check that refused the run, so they are the figures it
            // compared, not a fresh reading.
            return "バックアップ先の空き容量が足りないため (必要 " + backup::SizeText(report.bytesNeeded) +
                   "、空き " + backup::SizeText(report.bytesFree) +
                   ")、バックアップしませんでした。以前のコピーはそのまま残してあります。";
        case RunResult::SourceLost:
            return "コピーの途中でバックアップ元が見つからなくなったため "
                   "(ドライブの取り外し、ネットワークの切断など)、"
                   "今回のコピーは不完全です。以前のコピーは消さずに残しました。";
        case RunResult::CopyFolderFailed:
            return "バックアップ先にコピーフォルダーを作れなかったため、バックアップできませんでした。";
        case RunResult::DestinationInvalid:
            return "バックアップ先のフォルダーが正しくないため、バックアップできませんでした。";
        case RunResult::SourceUnavailable:
            return "バックアップ元が見つからないため、バックアップできませんでした。";
        case RunResult::Unchanged:
        case RunResult::AlreadyRunning:
        case RunResult::RecordedTimeInvalid:
        case RunResult::Stopped:  // the program is ending: nobody to tell
            break;
    }
    return {};
}

std::string RunDoneText(const backup::RunReport& report) {
    switch (report.result) {
        case RunResult::Completed:
        case RunResult::CompletedWithFailures: {
            std::string text = std::to_string(report.filesCopied) + " ファイル、" +
                               backup::SizeText(report.bytesCopied) + " をバックアップしました";
            // Shared files are part of filesCopied, not an addition to it: 120 copied with 100
            // shared means 20 newly written files.
            if (report.filesShared > 0) {
                text += " (うち " + std::to_string(report.filesShared) +
                        " ファイルは変更がなく、前回のコピーと共有)";
            }
            return text + "。";
        }
        case RunResult::Unchanged:
            return "変更がないため、コピーしませんでした。";
        case RunResult::AlreadyRunning:
            return "バックアップの実行中だったため、重ねては実行しませんでした。";
        case RunResult::RecordedTimeInvalid:
            return "記録されたバックアップ元の日時を変換できないため、バックアップしませんでした。";
        // Leaves the text to RunFailureText, except for a stopped run, for which both return
        // nothing.
        default:
            return {};
    }
}

std::string LowDiskText(const backup::RunReport& report) {
    const std::optional<std::uint64_t>& free = report.freeSpace;
    // The missing value is tested before it is read. Free space of exactly the limit gives no
    // warning.
    if (!free || *free >= backup::kLowDiskBytes) {
        return {};
    }
    return "バックアップ先の空き容量が残り " + backup::SizeText(*free) +
           " になりました。ディスクがいっぱいになると、バックアップできなくなります。";
}

namespace {

// The courses of the lines that failed, "A, C"; empty when none did.
std::string FailedLetters(std::span<const CourseLine> lines) {
    std::string letters;
    for (const CourseLine& line : lines) {
        // Searching the text built so far keeps a course with several failed lines from being
        // named twice: failed lines of A, C and A give "A, C".
        if (line.failed && letters.find(line.course->letter) == std::string::npos) {
            letters += letters.empty() ? "" : ", ";
            letters += line.course->letter;
        }
    }
    return letters;
}

// The lines, each after its course's name when they name more than one course.
void AddLines(Notice& notice, std::span<const CourseLine> lines) {
    bool severalCourses = false;
    for (const CourseLine& line : lines) {
        // Comparing each line with the first is enough to find a second course. The comparison is
        // by pointer, so lines of one course must point to the same Course object.
        severalCourses = severalCourses || line.course != lines.front().course;
        notice.failures += line.failures;
    }
    // The letter is set only when all lines belong to one course; PassNotice relies on that to
    // choose its title.
    if (!severalCourses && !lines.empty()) {
        notice.courseLetter = lines.front().course->letter;
    }
    for (const CourseLine& line : lines) {
        notice.text += notice.text.empty() ? "" : "\n";
        if (severalCourses) {
            notice.text += std::string(line.course->menuText) + ": ";
        }
        notice.text += line.text;
    }
}

// The text added starts with a line break, so this must come after the course lines. The path is
// copied into the notice, which may outlive the view.
void AddLogFile(Notice& notice, std::string_view logFile) {
    notice.text += "\n詳しくは実行ログ ";
    notice.text += logFile;
    notice.text += " をご覧ください (クリックで開きます)。";
    notice.openOnClick = std::string(logFile);
}

}  // namespace

Notice PassNotice(std::span<const CourseLine> lines, std::string_view logFile) {
    Notice notice;
    AddLines(notice, lines);
    const std::string failed = FailedLetters(lines);
    // A letter other than 0 also means that there is at least one line, so front() can be read.
    if (notice.courseLetter != 0) {
        notice.title = std::string(lines.front().course->menuText) + "のバックアップ";
    } else {
        // With several courses the title names only the failed ones; when there are warnings but
        // no failure, it is the general warning title.
        notice.title = failed.empty() ? std::string("バックアップの警告")
                                      : failed + " コースのバックアップに失敗しました";
    }
    // Counted failures bring in the log even if no line is marked as failed; a mere warning about
    // disk space does not.
    if (!failed.empty() || notice.failures > 0) {
        AddLogFile(notice, logFile);
    }
    return notice;
}

Notice BackupNowNotice(std::span<const CourseLine> lines, std::string_view logFile) {
    Notice notice;
    // Without lines there is no run to look up, so this notice goes out without the pointer to the
    // log.
    if (lines.empty()) {
        notice.title = "今すぐバックアップ";
        notice.text = "タイマ起動がオンのコースがないため、何もバックアップしませんでした。";
        notice.icon = NoticeIcon::Information;
        return notice;
    }
    AddLines(notice, lines);
    // AddLines sets a letter when a single course ran. The summary stands for the whole command,
    // so it is cleared even then.
    notice.courseLetter = 0;
    const std::string failed = FailedLetters(lines);
    // The icon follows the warning flags and the title follows the failures, so a run that only
    // warned shows the warning icon under the title that says the backup has finished.
    const bool warned =
        std::any_of(lines.begin(), lines.end(), [](const CourseLine& line) { return line.warning; });
    notice.title = failed.empty() ? std::string("今すぐバックアップが終わりました")
                                  : "今すぐバックアップ: " + failed + " コースが失敗しました";
    notice.icon = warned ? NoticeIcon::Warning : NoticeIcon::Information;
    AddLogFile(notice, logFile);
    return notice;
}

}  // namespace harukopier::app
