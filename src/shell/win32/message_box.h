#pragma once
// The program's one message box.

#include <windows.h>

#include "ui/interfaces/message_boxes.h"

namespace harukopier::shell::win32 {

// Shows the request's caption, text, buttons and icon over `owner` (null or
// hidden: the box brings itself to the foreground).
ui::BoxAnswer ShowMessageBoxOver(HWND owner, const ui::MessageBoxRequest& request);

}  // namespace harukopier::shell::win32
