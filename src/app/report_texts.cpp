#include "app/report_texts.h"

#include <string>

#include "backup/space.h"

namespace harukopier::app {

namespace {

using backup::RunResult;
using schedule::StoredTime;

struct TimeGroupText {
    std::string_view name;
    std::string_view keys;
    std::string_view remedy;
};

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

std::string FieldsText(const settings::StoredTimeFields& f) {
    return std::to_string(f.year) + ", " + std::to_string(f.month) + ", " + std::to_string(f.day) + ", " +
           std::to_string(f.hour) + ", " + std::to_string(f.minute) + ", " + std::to_string(f.second);
}

}  // namespace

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

std::string RunFailureText(const backup::RunReport& report) {
    switch (report.result) {
        case RunResult::CompletedWithFailures:
        case RunResult::Completed: {
            const int copyFailures = report.failures - (report.sourceTimeNotRecorded ? 1 : 0);
            std::string text;
            if (copyFailures > 0) {
                text =
                    std::to_string(copyFailures) + " 件のファイルまたはフォルダーをコピーできませんでした。";
            }
            if (report.sourceTimeNotRecorded) {
                text += text.empty() ? "コピーはできましたが、" : "\n";
                text += "設定ファイルに書き込めなかったため、バックアップ元の日時を記録できませんでした。";
            }
            if (report.newestOverCapacity) {
                text += text.empty() ? "" : "\n";
                text += "最新のコピーだけで容量の上限を超えています。上限を見直してください。";
            }
            return text;
        }
        case RunResult::CopyIncomplete:
            return "バックアップ先に書き込めなくなったため (空き容量の不足、切断、読み取り専用など)、"
                   "今回のコピーは不完全です。以前のコピーは消さずに残しました。";
        case RunResult::NotEnoughSpace:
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

std::optional<Notice> RunFailureNotice(const schedule::RunRecord& run, std::string_view logFileName) {
    const backup::RunReport& report = run.report;
    std::string text = RunFailureText(report);
    if (text.empty()) {
        return std::nullopt;
    }
    text += "\n詳しくは ";
    text += logFileName;
    text += " をご覧ください。";
    Notice notice;
    notice.courseLetter = run.course->letter;
    notice.failures = report.failures;
    notice.title = std::string(run.course->menuText) + "のバックアップ";
    notice.text = std::move(text);
    return notice;
}

std::optional<Notice> LowDiskNotice(const schedule::RunRecord& run) {
    const std::optional<std::uint64_t>& free = run.report.freeSpace;
    if (!free || *free >= backup::kLowDiskBytes) {
        return std::nullopt;
    }
    Notice notice;
    notice.courseLetter = run.course->letter;
    notice.title = std::string(run.course->menuText) + "のバックアップ";
    notice.text = "バックアップ先の空き容量が残り " + backup::SizeText(*free) +
                  " になりました。\nディスクがいっぱいになると、バックアップできなくなります。";
    return notice;
}

}  // namespace harukopier::app
