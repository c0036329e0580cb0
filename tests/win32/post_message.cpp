// Posts one message to a window found by its class and title, as another program
// (the notification area, a scripted user) would. Used by the screenshot scenes
// to open the program's tray menu and its windows under Wine.
//
// usage: win32_post_message <class> <title> <message> <wParam> <lParam>
// Numbers are decimal. Waits a bounded time for the window; status 1 when it
// never appears.

#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) {
        std::fwprintf(stderr, L"usage: win32_post_message <class> <title> <message> <wParam> <lParam>\n");
        return 2;
    }
    HWND window = nullptr;
    for (int tries = 0; tries < 600 && window == nullptr; ++tries) {
        window = ::FindWindowW(argv[1], argv[2]);
        if (window == nullptr) {
            ::Sleep(100);
        }
    }
    if (window == nullptr) {
        std::fwprintf(stderr, L"win32_post_message: no window %ls \"%ls\"\n", argv[1], argv[2]);
        return 1;
    }
    const auto message = static_cast<UINT>(std::stoul(argv[3]));
    const auto wParam = static_cast<WPARAM>(std::stoull(argv[4]));
    const auto lParam = static_cast<LPARAM>(std::stoll(argv[5]));
    return ::PostMessageW(window, message, wParam, lParam) != FALSE ? 0 : 1;
}
