#include "app/report_texts.h"

#include <string>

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

std::optional<Notice> RunFailureNotice(const schedule::CourseRun& run, std::string_view logFileName) {
    const backup::RunReport& report = run.report;
    std::string text;
    switch (report.result) {
        case RunResult::CompletedWithFailures:
        case RunResult::Completed:
            if (report.failures == 0) {
                return std::nullopt;
            }
            text =
                std::to_string(report.failures) + " 件のファイルまたはフォルダーをコピーできませんでした。";
            break;
        case RunResult::CopyFolderFailed:
            text = "バックアップ先にコピーフォルダーを作れなかったため、バックアップできませんでした。";
            break;
        case RunResult::CopyIncomplete:
            text = "バックアップ先で失敗したため、コピーを完了できませんでした。古いコピーは残してあります。";
            break;
        case RunResult::DestinationInvalid:
            text = "バックアップ先のフォルダーが正しくないため、バックアップできませんでした。";
            break;
        case RunResult::SourceUnavailable:
            text = "バックアップ元が見つからないため、バックアップできませんでした。";
            break;
        case RunResult::Unchanged:
        case RunResult::AlreadyRunning:
        case RunResult::RecordedTimeInvalid:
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

}  // namespace harukopier::app
