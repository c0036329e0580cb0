#include "shell/win32/course_dialog_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <span>
#include <string_view>
#include <utility>

#include "app/guarded_call.h"
#include "platform/win32/wide_text.h"
#include "shell/win32/control_subclasses.h"
#include "shell/win32/message_box.h"
#include "shell/win32/shell_pickers.h"
#include "shell/win32/win32_ids.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/dialog_layout.h"

namespace harukopier::shell::win32 {

using platform::win32::Utf8FromWide;
using platform::win32::WideFromUtf8;

namespace {

// The page controls' pixel places are made for a dialog font whose base units
// are 6 x 13 pixels (8 points at 96 dots per inch).
constexpr int kPlacedBaseX = 6;
constexpr int kPlacedBaseY = 13;

// A window's device context for as long as it is in scope.
class WindowDc {
public:
    explicit WindowDc(HWND window) : m_window(window), m_dc(::GetDC(window)) {}
    ~WindowDc() {
        if (m_dc != nullptr) {
            ::ReleaseDC(m_window, m_dc);
        }
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// A memory device context with a bitmap of its own selected into it.
class MemoryCanvas {
public:
    MemoryCanvas(HDC like, int width, int height)
        : m_dc(::CreateCompatibleDC(like)), m_bitmap(::CreateCompatibleBitmap(like, width, height)) {
        if (m_dc != nullptr && m_bitmap.valid()) {
            m_old = ::SelectObject(m_dc, m_bitmap.get());
        }
    }
    ~MemoryCanvas() {
        if (m_dc != nullptr) {
            if (m_old != nullptr) {
                ::SelectObject(m_dc, m_old);
            }
            ::DeleteDC(m_dc);
        }
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    bool valid() const { return m_old != nullptr; }
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
    platform::win32::UniqueGdiObject m_bitmap;
    HGDIOBJ m_old = nullptr;
};

// Maps a pixel distance made for the placed base units to this dialog's own.
int ScalePixels(int pixels, int base, int placedBase) {
    return ::MulDiv(pixels, base, placedBase);
}

// A pixel place of the table in this dialog's base units; both edges are mapped,
// so controls that touch in the table still touch here.
RECT ScaledPixelPlace(const ui::Place& place, SIZE base) {
    return {ScalePixels(place.x, base.cx, kPlacedBaseX), ScalePixels(place.y, base.cy, kPlacedBaseY),
            ScalePixels(place.x + place.width, base.cx, kPlacedBaseX),
            ScalePixels(place.y + place.height, base.cy, kPlacedBaseY)};
}

// The room the course letter needs in `font`.
ui::PixelSize LetterNeed(HWND field, HFONT font) {
    const WindowDc dc(field);
    if (dc.get() == nullptr || font == nullptr) {
        return {};
    }
    const HGDIOBJ old = ::SelectObject(dc.get(), font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.get(), &metrics);
    int widest = 0;
    for (const char letter : ui::kCourseLetterGlyphs) {
        const auto glyph = static_cast<wchar_t>(static_cast<unsigned char>(letter));
        SIZE extent{};
        ::GetTextExtentPoint32W(dc.get(), &glyph, 1, &extent);
        widest = std::max(widest, static_cast<int>(extent.cx));
    }
    ::SelectObject(dc.get(), old);
    return ui::CourseLetterRoom(widest, metrics.tmHeight);
}

int CALLBACK FaceFound(const LOGFONTW* /*font*/, const TEXTMETRICW* /*metrics*/, DWORD /*type*/,
                       LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(const std::wstring& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    if (face.size() >= LF_FACESIZE) {
        return false;
    }
    face.copy(wanted.lfFaceName, face.size());
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, &FaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

// The face asked for, else another Mincho face that is installed.
std::wstring MinchoFace(const std::wstring& wanted) {
    static constexpr std::array<const wchar_t*, 8> kFallbacks{
        L"MS PMincho", L"ＭＳ 明朝",   L"MS Mincho",  L"游明朝",
        L"Yu Mincho",  L"IPAexMincho", L"IPAPMincho", L"Noto Serif CJK JP"};
    if (FaceInstalled(wanted)) {
        return wanted;
    }
    for (const wchar_t* face : kFallbacks) {
        if (FaceInstalled(face)) {
            return face;
        }
    }
    return wanted;  // the font mapper picks the nearest
}

// Makes a drop-down list's closed field exactly `height` pixels high.
void SetFieldHeight(HWND list, int height) {
    RECT bounds{};
    ::GetWindowRect(list, &bounds);
    const auto item = static_cast<int>(::SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const int wanted = item + height - (bounds.bottom - bounds.top);
    if (wanted > 0) {
        ::SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), wanted);
    }
}

// The colour that the tab control paints its page in, read from the tab control's
// own painting (themes paint it white, the classic look in the face colour).
COLORREF TabPageColour(HWND tabs) {
    RECT client{};
    ::GetClientRect(tabs, &client);
    RECT page = client;
    TabCtrl_AdjustRect(tabs, FALSE, &page);
    const WindowDc screen(tabs);
    const MemoryCanvas canvas(screen.get(), client.right, client.bottom);
    if (!canvas.valid() || page.right <= page.left || page.bottom <= page.top) {
        return ::GetSysColor(COLOR_BTNFACE);
    }
    ::FillRect(canvas.get(), &client, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SendMessageW(tabs, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.get()), PRF_CLIENT);
    const COLORREF colour =
        ::GetPixel(canvas.get(), (page.left + page.right) / 2, (page.top + page.bottom) / 2);
    return colour == CLR_INVALID ? ::GetSysColor(COLOR_BTNFACE) : colour;
}

// The tab control comes from the common controls (version 6, as the manifest
// asks), loaded when the first course dialog opens rather than at start-up: a
// program that waits in the tray for days needs none of it meanwhile. Loaded once
// and kept: the dialogs' controls are of its classes.
void LoadCommonControls() {
    static const bool loaded = [] {
        HMODULE library = ::LoadLibraryW(L"comctl32.dll");
        using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        const auto init = library == nullptr ? nullptr
                                             : reinterpret_cast<InitFunction>(reinterpret_cast<void*>(
                                                   ::GetProcAddress(library, "InitCommonControlsEx")));
        const INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
        return init != nullptr && init(&controls) != FALSE;
    }();
    (void)loaded;  // without it the dialog cannot be made: Exec reports -1, and its caller says so
}

}  // namespace

// The window as the view of CourseDialog: each control of the table is the
// dialog's child with the table's id.
class CourseDialogWindow::View final : public ui::CourseDialogView {
public:
    explicit View(CourseDialogWindow& window) : m_window(window) {}

    void ShowControl(int id, bool shown) override {
        ::ShowWindow(m_window.Control(id), shown ? SW_SHOW : SW_HIDE);
    }

    void EnableControl(int id, bool enabled) override {
        ::EnableWindow(m_window.Control(id), enabled ? TRUE : FALSE);
    }

    bool IsChecked(int id) const override {
        return ::SendMessageW(m_window.Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    void SetChecked(int id, bool checked) override {
        ::SendMessageW(m_window.Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    std::string Text(int id) const override {
        HWND control = m_window.Control(id);
        const int length = ::GetWindowTextLengthW(control);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        const int copied = ::GetWindowTextW(control, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(copied));
        return Utf8FromWide(text);
    }

    void SetText(int id, std::string_view text) override {
        ::SetWindowTextW(m_window.Control(id), WideFromUtf8(text).c_str());
    }

    void ResetList(int id) override { ::SendMessageW(m_window.Control(id), CB_RESETCONTENT, 0, 0); }

    void AddListItem(int id, std::string_view item) override {
        // Inserting at the end keeps the order also where the list carries the sorted style.
        const std::wstring text = WideFromUtf8(item);
        ::SendMessageW(m_window.Control(id), CB_INSERTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(text.c_str()));
    }

    std::optional<int> ListSelection(int id) const override {
        const LRESULT selection = ::SendMessageW(m_window.Control(id), CB_GETCURSEL, 0, 0);
        if (selection == CB_ERR) {
            return std::nullopt;
        }
        return static_cast<int>(selection);
    }

    void SetListSelection(int id, int index) override {
        ::SendMessageW(m_window.Control(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }

    void SetFont(int id, std::string_view face, int points) override {
        m_window.m_letterId = id;
        m_window.m_letterFace = MinchoFace(WideFromUtf8(face));
        m_window.m_letterPoints = points;
        m_window.MakeLetterFont();
    }

    void AddTab(std::string_view title) override {
        HWND tabs = m_window.Control(ui::id::kTabControl);
        std::wstring text = WideFromUtf8(title);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        TabCtrl_InsertItem(tabs, TabCtrl_GetItemCount(tabs), &item);
    }

    void SelectTab(int index) override { TabCtrl_SetCurSel(m_window.Control(ui::id::kTabControl), index); }

    void ShowProgramIcon() override {
        const auto load = [this](int width, int height) {
            return UniqueIcon(
                static_cast<HICON>(::LoadImageW(m_window.m_instance, MAKEINTRESOURCEW(kProgramIcon),
                                                IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
        };
        m_window.m_bigIcon = load(::GetSystemMetricsForDpi(SM_CXICON, m_window.m_dpi),
                                  ::GetSystemMetricsForDpi(SM_CYICON, m_window.m_dpi));
        m_window.m_smallIcon = load(::GetSystemMetricsForDpi(SM_CXSMICON, m_window.m_dpi),
                                    ::GetSystemMetricsForDpi(SM_CYSMICON, m_window.m_dpi));
        ::SendMessageW(m_window.m_dialog, WM_SETICON, ICON_BIG,
                       reinterpret_cast<LPARAM>(m_window.m_bigIcon.get()));
        ::SendMessageW(m_window.m_dialog, WM_SETICON, ICON_SMALL,
                       reinterpret_cast<LPARAM>(m_window.m_smallIcon.get()));
    }

    std::optional<std::vector<std::string>> PickFiles(std::string_view title) override {
        const app::OpenBoxScope open(m_window.m_watch);
        return PickFilesWithShell(m_window.m_dialog, title);
    }

    std::optional<std::string> PickFolder(std::string_view title) override {
        const app::OpenBoxScope open(m_window.m_watch);
        return PickFolderWithShell(m_window.m_dialog, title);
    }

    ui::BoxAnswer ShowMessageBox(const ui::MessageBoxRequest& request) override {
        const app::OpenBoxScope open(m_window.m_watch);
        return ShowMessageBoxOver(m_window.m_dialog, request);
    }

    void EndDialog(int result) override {
        m_window.m_result = result;
        if (m_window.m_modal) {
            ::EndDialog(m_window.m_dialog, result);
        } else {
            ::ShowWindow(m_window.m_dialog, SW_HIDE);
        }
    }

private:
    CourseDialogWindow& m_window;
};

CourseDialogWindow::CourseDialogWindow(HINSTANCE instance, settings::ProfileStore& store,
                                       const platform::Clock& clock, std::string letter, std::string caption,
                                       app::ModalBoxWatch& watch)
    : m_instance(instance),
      m_watch(watch),
      m_view(std::make_unique<View>(*this)),
      m_logic(
          std::make_unique<ui::CourseDialog>(store, clock, *m_view, std::move(letter), std::move(caption))) {}

CourseDialogWindow::~CourseDialogWindow() {
    if (m_dialog != nullptr) {
        ::SetWindowLongPtrW(m_dialog, DWLP_USER, 0);
    }
}

int CourseDialogWindow::Exec(HWND owner) {
    LoadCommonControls();
    m_modal = true;
    const INT_PTR result = ::DialogBoxParamW(m_instance, MAKEINTRESOURCEW(kCourseDialog), owner,
                                             &CourseDialogWindow::DialogProc, reinterpret_cast<LPARAM>(this));
    m_dialog = nullptr;
    return static_cast<int>(result);
}

HWND CourseDialogWindow::Open() {
    LoadCommonControls();
    m_modal = false;
    m_modeless.Reset(::CreateDialogParamW(m_instance, MAKEINTRESOURCEW(kCourseDialog), nullptr,
                                          &CourseDialogWindow::DialogProc, reinterpret_cast<LPARAM>(this)));
    if (m_modeless.valid()) {
        ::ShowWindow(m_modeless.get(), SW_SHOW);
    }
    return m_modeless.get();
}

INT_PTR CALLBACK CourseDialogWindow::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* self = reinterpret_cast<CourseDialogWindow*>(lParam);
        self->m_dialog = dialog;
        if (self->m_windowSlot != nullptr) {
            *self->m_windowSlot = dialog;
        }
        app::GuardCall("コースの設定画面", [self] { self->Initialise(); });
        return TRUE;
    }
    auto* self = reinterpret_cast<CourseDialogWindow*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    if ((message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) && self->m_pageBrush.valid() &&
        std::ranges::find(self->m_onTabPage, reinterpret_cast<HWND>(lParam)) != self->m_onTabPage.end()) {
        // Labels, checks and frames on the tab page take the page's colour, not the dialog's.
        ::SetBkColor(reinterpret_cast<HDC>(wParam), self->m_pageColour);
        return reinterpret_cast<INT_PTR>(self->m_pageBrush.get());
    }
    if (message == WM_ERASEBKGND && self->m_pageBrush.valid()) {
        self->PaintBackground(reinterpret_cast<HDC>(wParam));
        ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    bool handled = false;
    app::GuardCall("コースの設定画面", [&] { handled = self->Handle(message, wParam, lParam); });
    return handled ? TRUE : FALSE;
}

void CourseDialogWindow::Initialise() {
    m_dpi = ::GetDpiForWindow(m_dialog);
    m_logic->Start();  // gives the letter its font, which the layout sizes the field for
    LayOut();
    HWND tabs = Control(ui::id::kTabControl);
    m_pageColour = TabPageColour(tabs);
    m_pageBrush.Reset(::CreateSolidBrush(m_pageColour));
    // The template's order is the tab order, so the tab control lies above its page.
    PaintAroundLowerSiblings(tabs);
    IgnoreMouse(Control(ui::id::kCourseLetterField));
}

std::vector<HWND> CourseDialogWindow::ChildrenInTemplateOrder() const {
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(m_dialog, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// Places every control: the top row and the tab control at their template places,
// the page controls at their pixel places in this dialog's base units, with the
// letter's field grown to fit its letter (see dialog_layout.h). The pages move
// further down where the tab's headers reach below their top.
void CourseDialogWindow::LayOut() {
    RECT units{0, 0, 4, 8};
    ::MapDialogRect(m_dialog, &units);
    const SIZE base{units.right, units.bottom};
    const auto toPixels = [this, base](const ui::Place& place) {
        if (place.unit == ui::PlaceUnit::Pixels) {
            const RECT scaled = ScaledPixelPlace(place, base);
            return ui::PixelRect{scaled.left, scaled.top, scaled.right, scaled.bottom};
        }
        // x, y, width and height each on its own, as the dialog manager placed them.
        RECT mapped{place.x, place.y, place.width, place.height};
        ::MapDialogRect(m_dialog, &mapped);
        return ui::PixelRect{mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
    };
    const std::span<const ui::ControlEntry> table = ui::CourseDialogControls();
    const ui::ControlEntry* field = ui::FindControl(ui::id::kCourseLetterField);
    const ui::CourseDialogLayout layout = ui::LayOutCourseDialog(
        table, ui::kCourseDialogTemplate, toPixels, LetterNeed(Control(field->id), m_letterFont.get()));

    // Two static texts share an id, so controls are matched to the table by template order.
    const std::vector<HWND> children = ChildrenInTemplateOrder();
    const bool matched = children.size() == table.size();
    int highestPageTop = INT_MAX;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].place.unit == ui::PlaceUnit::Pixels) {
            highestPageTop = std::min(highestPageTop, layout.places[i].top);
        }
    }
    int pageShift = 0;  // the pages move down as far as the tab's headers need
    m_onTabPage.clear();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ui::ControlEntry& entry = table[i];
        HWND control = matched ? children[i] : Control(entry.id);
        ui::PixelRect place = layout.places[i];
        if (entry.place.unit == ui::PlaceUnit::Pixels) {
            place.top += pageShift;
            place.bottom += pageShift;
        }
        const bool list = entry.kind == ui::ControlKind::DropDownList;
        const int height = place.height();
        ::MoveWindow(control, place.left, place.top, place.width(),
                     list ? height + ScalePixels(ui::kOpenListHeight, base.cy, kPlacedBaseY) : height, FALSE);
        if (list) {
            SetFieldHeight(control, height);
        }
        if (entry.page == ui::Page::Tabs) {
            pageShift = std::max(0, static_cast<int>(TabPageArea().top) - highestPageTop);
        }
        if (entry.page != ui::Page::TopRow && entry.page != ui::Page::Tabs &&
            entry.kind != ui::ControlKind::Edit) {
            m_onTabPage.push_back(control);
        }
    }
    CentreLetter(Control(field->id));

    // The template's size, as much higher as the letter's field grew; the dialog
    // keeps its middle. Set, not added: a layout after a scale change finds the
    // dialog already grown.
    const RECT wanted{0, 0, layout.clientSize.width, layout.clientSize.height};
    RECT client{};
    ::GetClientRect(m_dialog, &client);
    if (client.right != wanted.right || client.bottom != wanted.bottom) {
        RECT frame{};
        ::GetWindowRect(m_dialog, &frame);
        const int width = frame.right - frame.left - client.right + wanted.right;
        const int height = frame.bottom - frame.top - client.bottom + wanted.bottom;
        ::SetWindowPos(m_dialog, nullptr, frame.left, frame.top - (height - (frame.bottom - frame.top)) / 2,
                       width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// After a scale change the dialog manager has given every control the dialog's
// font: the letter gets its own again at the new scale, and the layout (the
// letter's field, the lists' heights) is made anew for the dialog's new units.
void CourseDialogWindow::ApplyScale() {
    if (!m_letterFace.empty()) {
        MakeLetterFont();
    }
    LayOut();
    m_view->ShowProgramIcon();
    ::RedrawWindow(m_dialog, nullptr, nullptr,
                   static_cast<UINT>(RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME));
}

// The dialog's face, and the tab's page colour under the page: themed frames and
// checks on the page draw their parent's background behind them.
void CourseDialogWindow::PaintBackground(HDC dc) const {
    RECT client{};
    ::GetClientRect(m_dialog, &client);
    auto* face = reinterpret_cast<HBRUSH>(::SendMessageW(
        m_dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_dialog)));
    ::FillRect(dc, &client, face != nullptr ? face : ::GetSysColorBrush(COLOR_BTNFACE));
    const RECT page = TabPageArea();
    ::FillRect(dc, &page, m_pageBrush.get());
}

// The tab control's page area in the dialog's client coordinates.
RECT CourseDialogWindow::TabPageArea() const {
    HWND tabs = Control(ui::id::kTabControl);
    RECT page{};
    ::GetClientRect(tabs, &page);
    TabCtrl_AdjustRect(tabs, FALSE, &page);
    ::MapWindowPoints(tabs, m_dialog, reinterpret_cast<POINT*>(&page), 2);
    return page;
}

// Puts the letter in the middle of its field.
void CourseDialogWindow::CentreLetter(HWND field) const {
    RECT client{};
    ::GetClientRect(field, &client);
    const std::wstring letter = WideFromUtf8(m_view->Text(ui::id::kCourseLetterField));
    const WindowDc dc(field);
    if (dc.get() == nullptr || !m_letterFont.valid()) {
        return;
    }
    const HGDIOBJ old = ::SelectObject(dc.get(), m_letterFont.get());
    SIZE extent{};
    ::GetTextExtentPoint32W(dc.get(), letter.c_str(), static_cast<int>(letter.size()), &extent);
    ::SelectObject(dc.get(), old);
    const auto margin = static_cast<WORD>(std::max(0L, (client.right - extent.cx) / 2));
    ::SendMessageW(field, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(margin, 0));
}

bool CourseDialogWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK) {
                m_logic->OnSave();  // the Save button and Enter
                return true;
            }
            if (id == IDCANCEL) {
                m_logic->OnCancel();  // the Cancel button, Esc and the close box
                return true;
            }
            if (HIWORD(wParam) == BN_CLICKED) {
                m_logic->OnControlClicked(id);
                return true;
            }
            return false;
        }
        case WM_DPICHANGED:
            // The dialog manager scales the dialog after this returns; then the
            // letter's font and the layout are put back.
            m_dpi = LOWORD(wParam);
            ::PostMessageW(m_dialog, kCourseDialogScaled, 0, 0);
            return false;
        case kCourseDialogScaled:
            ApplyScale();
            return true;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == static_cast<UINT_PTR>(ui::id::kTabControl) &&
                header->code == TCN_SELCHANGE) {
                m_logic->OnTabChanged(TabCtrl_GetCurSel(header->hwndFrom));
                ::SetWindowLongPtrW(m_dialog, DWLP_MSGRESULT, 0);
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

HWND CourseDialogWindow::Control(int id) const {
    return ::GetDlgItem(m_dialog, id);
}

void CourseDialogWindow::MakeLetterFont() {
    m_letterFont.Reset(::CreateFontW(-::MulDiv(m_letterPoints, static_cast<int>(m_dpi), 72), 0, 0, 0,
                                     FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_ROMAN,
                                     m_letterFace.c_str()));
    ::SendMessageW(Control(m_letterId), WM_SETFONT, reinterpret_cast<WPARAM>(m_letterFont.get()), TRUE);
}

}  // namespace harukopier::shell::win32
