#pragma once
// The main window's texts and command ids, shared by both front ends.

#include <string_view>

#include "app/version.h"  // kVersionText, the version box's text

namespace harukopier::app {

// Tray icon: its tip, "Harukopier — A, C コースが失敗しています" while courses
// fail, and a line "C　コース: コピー中 120 ファイル、3.4 MB" per running copy.
inline constexpr std::string_view kTrayTip = "Harukopier";
inline constexpr std::string_view kTipFailing = " コースが失敗しています";
inline constexpr std::string_view kTipCopying = ": コピー中 ";
inline constexpr std::string_view kTipFiles = " ファイル、";

// Commands of the tray menu (the course commands are in settings::kCourses).
inline constexpr int kCommandBackupNow = 32792;
inline constexpr int kCommandAbout = 32778;
inline constexpr int kCommandExit = 32779;
inline constexpr int kCommandOk = 1;
inline constexpr int kCommandCancel = 2;

inline constexpr std::string_view kMenuBackupNow = "今すぐバックアップ\u3000!!";
inline constexpr std::string_view kMenuAbout = "バージョン情報";
inline constexpr std::string_view kMenuExit = "終了";

// The version item that the main window adds to its system menu.
inline constexpr std::string_view kSystemMenuAbout = "バージョン情報 Harukopier(&A)...";

// Exit confirmation (Yes/No, warning icon).
inline constexpr std::string_view kExitConfirmation = "Harukopierを終了します。";

}  // namespace harukopier::app
