/*
 * Puts a window procedure in front of a control's own and forwards what it does not handle itself.
 * Subclass keeps the original procedure in a window property, and CallOwn reads it back for each
 * message, so no state lives outside the windows. The tab control's procedure clips overlapping
 * siblings out before the control paints; the other swallows mouse button messages. Both must let
 * WM_NCDESTROY reach CallOwn, which undoes the subclassing.
 */
#include "shell/win32/control_subclasses.h"

#include <vector>

namespace harukopier::shell::win32 {

namespace {

// The control's own window procedure, while ours stands in front of it.
constexpr const wchar_t* kOwnProcedure = L"Harukopier.OwnProcedure";

void Subclass(HWND control, WNDPROC procedure) {
    // Subclassing twice would store our own procedure as the control's, and CallOwn would then
    // call itself without end. So the first procedure set on a control stays.
    if (control == nullptr || ::GetPropW(control, kOwnProcedure) != nullptr) {
        return;
    }
    const LONG_PTR own = ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    ::SetPropW(control, kOwnProcedure, reinterpret_cast<HANDLE>(own));
}

LRESULT CallOwn(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto own = reinterpret_cast<WNDPROC>(::GetPropW(control, kOwnProcedure));
    // The last message a window gets: the property has to go before the window does. `own` was
    // read above, so the control still receives this message.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
        ::RemovePropW(control, kOwnProcedure);
    }
    return own != nullptr ? ::CallWindowProcW(own, control, message, wParam, lParam)
                          : ::DefWindowProcW(control, message, wParam, lParam);
}

bool IsGroupBox(HWND window) {
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    // Checks and radio buttons are of class Button too; the type is a number in the style's low
    // bits, so it is masked and compared whole.
    return ::lstrcmpiW(className, L"Button") == 0 &&
           (static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The shown siblings below `tabs` that overlap it.
std::vector<HWND> ShownLowerSiblings(HWND tabs) {
    RECT mine{};
    ::GetWindowRect(tabs, &mine);
    std::vector<HWND> siblings;
    for (HWND sibling = ::GetWindow(tabs, GW_HWNDNEXT); sibling != nullptr;
         sibling = ::GetWindow(sibling, GW_HWNDNEXT)) {
        RECT place{};
        RECT overlap{};
        if (::IsWindowVisible(sibling) != FALSE && ::GetWindowRect(sibling, &place) != FALSE &&
            ::IntersectRect(&overlap, &mine, &place) != FALSE) {
            siblings.push_back(sibling);
        }
    }
    return siblings;
}

// Leaves the siblings out of `dc`; a group box is hollow, and is drawn again instead.
void ExcludeSiblings(HWND tabs, HDC dc, const std::vector<HWND>& siblings) {
    for (HWND sibling : siblings) {
        if (IsGroupBox(sibling)) {
            continue;
        }
        // Screen to client coordinates: with the tab control's client origin at (100, 100), a
        // sibling at (120, 150)-(200, 170) is cut out at (20, 50)-(100, 70).
        RECT place{};
        ::GetWindowRect(sibling, &place);
        ::MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&place), 2);
        ::ExcludeClipRect(dc, place.left, place.top, place.right, place.bottom);
    }
}

void RedrawGroupBoxes(const std::vector<HWND>& siblings) {
    for (HWND sibling : siblings) {
        if (IsGroupBox(sibling)) {
            ::RedrawWindow(sibling, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    }
}

LRESULT CALLBACK TabsProcedure(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            const auto dc = reinterpret_cast<HDC>(wParam);
            // The context is the sender's, so the narrowed clipping must not outlast this message.
            const int saved = ::SaveDC(dc);
            ExcludeSiblings(tabs, dc, ShownLowerSiblings(tabs));
            const LRESULT result = CallOwn(tabs, message, wParam, lParam);
            ::RestoreDC(dc, saved);
            return result;
        }
        case WM_PAINT: {
            if (wParam != 0) {
                break;  // painting into a context of the caller's (WM_PRINTCLIENT and the like)
            }
            const std::vector<HWND> siblings = ShownLowerSiblings(tabs);
            PAINTSTRUCT paint{};
            HDC dc = ::BeginPaint(tabs, &paint);
            ExcludeSiblings(tabs, dc, siblings);
            // Given a context in wParam, the control paints into that one, with the siblings
            // clipped out, instead of calling BeginPaint itself.
            CallOwn(tabs, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
            ::EndPaint(tabs, &paint);
            // The group boxes were not clipped out, so the page has just been painted over their
            // frames.
            RedrawGroupBoxes(siblings);
            return 0;
        }
        default:
            break;
    }
    return CallOwn(tabs, message, wParam, lParam);
}

LRESULT CALLBACK MouseIgnoringProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_MBUTTONUP:
        case WM_CONTEXTMENU:
            // Ends here without CallOwn, so the control never sees the click that would give it
            // focus or start a selection.
            return 0;
        case WM_SETCURSOR:
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        default:
            return CallOwn(control, message, wParam, lParam);
    }
}

}  // namespace

void PaintAroundLowerSiblings(HWND tabs) {
    Subclass(tabs, &TabsProcedure);
}

void IgnoreMouse(HWND control) {
    Subclass(control, &MouseIgnoringProcedure);
}

}  // namespace harukopier::shell::win32
