#include "shell/win32/message_box.h"

#include "platform/win32/wide_text.h"

namespace harukopier::shell::win32 {

ui::BoxAnswer ShowMessageBoxOver(HWND owner, const ui::MessageBoxRequest& request) {
    // A box over the hidden main window (or over none) comes to the front itself.
    UINT type = owner == nullptr || ::IsWindowVisible(owner) == FALSE ? MB_SETFOREGROUND : 0U;
    type |= request.buttons == ui::BoxButtons::YesNo ? MB_YESNO : MB_OK;
    type |= request.icon == ui::BoxIcon::Stop ? MB_ICONSTOP : MB_ICONWARNING;
    const int answer = ::MessageBoxW(owner, platform::win32::WideFromUtf8(request.text).c_str(),
                                     platform::win32::WideFromUtf8(request.caption).c_str(), type);
    if (request.buttons == ui::BoxButtons::Ok) {
        return ui::BoxAnswer::Ok;
    }
    return answer == IDYES ? ui::BoxAnswer::Yes : ui::BoxAnswer::No;
}

}  // namespace harukopier::shell::win32
