#pragma once
// UTF-8 <-> UTF-16 for the Windows API (in system_win32.cpp). Invalid sequences
// become U+FFFD; the strict conversions of the settings codec live in
// text_codec_win32.cpp.

#include <string>
#include <string_view>

namespace harukopier::platform::win32 {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace harukopier::platform::win32
