#pragma once
// The Japanese texts that the course settings dialog shows at run time (UTF-8).
// Control captions are in the control table.

#include <array>
#include <string_view>

namespace harukopier::ui::text {

inline constexpr std::array<std::string_view, 3> kTabTitles{"入出力", "タイミング", "履歴度"};

inline constexpr std::string_view kFilePickerTitle = "ファイル選択";
inline constexpr std::string_view kFolderPickerTitle = "フォルダ選択";

// The course letter's font.
inline constexpr std::string_view kCourseLetterFontFace = "ＭＳ P明朝";
inline constexpr int kCourseLetterFontPoints = 50;

// Refusals when the course is switched on.
inline constexpr std::string_view kNeedTiming = "タイミングタグの設定が必要です。";
inline constexpr std::string_view kNeedSource = "入出力タグの出力元を指定してください。";
inline constexpr std::string_view kNeedDest = "入出力タグの出力先を指定してください。";

// After saving an active course that cannot back up as it stands; one line
// per thing missing follows the first text, the last text ends the box.
inline constexpr std::string_view kCannotRunYet =
    "このコースはタイマ起動がオンですが、このままではバックアップできません。";
inline constexpr std::string_view kNoSourceYet = "出力元が指定されていません。";
inline constexpr std::string_view kNoDestYet = "出力先フォルダが指定されていません。";
inline constexpr std::string_view kDestFolderMissingBefore = "出力先フォルダ「";
inline constexpr std::string_view kDestFolderMissingAfter = "」が見つかりません。";
inline constexpr std::string_view kSavedAnyway =
    "設定は保存しました。足りないものがそろえば (出力先のドライブの接続など)、バックアップされます。";

// Confirmations.
inline constexpr std::string_view kConfirmSave = "設定内容を反映させます。";
inline constexpr std::string_view kConfirmCancel = "今の設定内容を破棄します。";

// A save that the settings file refused; where and why follow on the next lines.
inline constexpr std::string_view kSaveFailed = "設定を保存できませんでした。";
inline constexpr std::string_view kSaveFailedWhere = "場所: ";
inline constexpr std::string_view kSaveFailedWhy = "理由: ";
// The settings store refused the content itself (no OS error).
inline constexpr std::string_view kValueNotStorable = "設定ファイルがこの内容を受け付けませんでした。";

// A picked path that the settings file could not give back exactly; the path
// follows in 「」 on the next line, the reason on the line after.
inline constexpr std::string_view kUnstorablePath =
    "この場所は設定ファイルにそのまま保存できないため、選べません。";
inline constexpr std::string_view kPathHasLineBreak = "名前に改行が含まれています。";
inline constexpr std::string_view kListedFileHasQuestionMark =
    "ファイルの名前に「?」が含まれています。「?」は複数のファイルの区切りに使われます。";
inline constexpr std::string_view kPathHasOuterBlank = "名前の先頭か末尾に空白があります。";
// Stands for a line break inside a path shown in a box.
inline constexpr std::string_view kShownLineBreak = "↵";

}  // namespace harukopier::ui::text
