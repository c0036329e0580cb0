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

// Confirmations.
inline constexpr std::string_view kConfirmSave = "設定内容を反映させます。";
inline constexpr std::string_view kConfirmCancel = "今の設定内容を破棄します。";

// A save that the settings file refused; the OS reason follows on the next line.
inline constexpr std::string_view kSaveFailed = "設定を保存できませんでした。";

}  // namespace harukopier::ui::text
