#pragma once
// Conversion between the program's UTF-8 text and Shift-JIS (code page 932),
// the encoding of settings files written by earlier versions. A text that cannot
// be expressed fails clearly; nothing is ever replaced by '?'.

#include <string>
#include <string_view>

#include "platform/result.h"

namespace harukopier::platform {

Result<std::string> Utf8ToShiftJis(std::string_view utf8);
Result<std::string> ShiftJisToUtf8(std::string_view shiftJis);

}  // namespace harukopier::platform
