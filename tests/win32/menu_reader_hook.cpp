// A message hook that the end-to-end suite places on the thread of the program's
// open popup menu. Menu handles belong to the process that made them (Wine gives
// no access to another process's menu), so the reading happens inside the program:
// on the suite's registered message to the menu window, the hook asks the window
// for its menu (MN_GETHMENU), reads every item with GetMenuItemInfoW and writes
// one line per item, "id<TAB>checked<TAB>separator<TAB>text", into the suite's
// named shared memory.

#include <windows.h>

#include <cwchar>
#include <string>

#include "menu_reader.h"

namespace {

std::wstring ReadMenu(HMENU menu) {
    std::wstring lines;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = 128;
        if (::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item) == FALSE) {
            lines += L"error\n";
            continue;
        }
        lines += std::to_wstring(item.wID) + L'\t' + ((item.fState & MFS_CHECKED) != 0 ? L"1" : L"0") +
                 L'\t' + ((item.fType & MFT_SEPARATOR) != 0 ? L"1" : L"0") + L'\t' + text + L'\n';
    }
    return lines;
}

void Publish(const std::wstring& lines) {
    HANDLE shared = ::OpenFileMappingW(FILE_MAP_WRITE, FALSE, harukopier::win32test::kMenuReaderMemory);
    if (shared == nullptr) {
        return;
    }
    if (void* view = ::MapViewOfFile(shared, FILE_MAP_WRITE, 0, 0, harukopier::win32test::kMenuReaderBytes)) {
        const std::size_t room = harukopier::win32test::kMenuReaderBytes / sizeof(wchar_t) - 1;
        const std::size_t count = lines.size() < room ? lines.size() : room;
        auto* out = static_cast<wchar_t*>(view);
        std::wmemcpy(out, lines.c_str(), count);
        out[count] = L'\0';
        ::UnmapViewOfFile(view);
    }
    ::CloseHandle(shared);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ReadMenuHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION &&
        sent->message == ::RegisterWindowMessageW(harukopier::win32test::kMenuReaderMessage)) {
        const auto menu = reinterpret_cast<HMENU>(::SendMessageW(sent->hwnd, MN_GETHMENU, 0, 0));
        Publish(menu != nullptr ? ReadMenu(menu) : std::wstring(L"no menu\n"));
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
