#pragma once
// The main window's texts, shared by both front ends.

#include <string_view>

#include "app/version.h"  // kVersionText, the version box's text

namespace harukopier::app {

// Tray icon: its tip, "Harukopier — A, C コースが失敗しています" while courses
// fail, and a line "C　コース: コピー中 120 ファイル、3.4 MB" per running copy.
inline constexpr std::string_view kTrayTip = "Harukopier";
inline constexpr std::string_view kTipFailing = " コースが失敗しています";
inline constexpr std::string_view kTipCopying = ": コピー中 ";
inline constexpr std::string_view kTipFiles = " ファイル、";

// Exit confirmation (Yes/No, warning icon).
inline constexpr std::string_view kExitConfirmation = "Harukopierを終了します。";

}  // namespace harukopier::app
