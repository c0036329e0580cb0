#include "shell/win32/course_dialog_window.h"

#include <commctrl.h>

#include <array>
#include <utility>

#include "platform/win32/wide_text.h"
#include "shell/win32/proc_barrier.h"
#include "shell/win32/shell_pickers.h"
#include "shell/win32/win32_ids.h"
#include "ui/course_dialog/control_ids.h"
#include "ui/course_dialog/control_table.h"

namespace harukopier::shell::win32 {

using platform::win32::Utf8FromWide;
using platform::win32::WideFromUtf8;

namespace {

constexpr int kBaseDpi = 96;
constexpr int kDroppedListHeight = 200;  // pixels of a drop-down list's open list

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

}  // namespace

CourseDialogWindow::CourseDialogWindow(HINSTANCE instance, settings::ProfileStore& store,
                                       const platform::Clock& clock, std::string letter, std::string caption,
                                       app::ModalBoxWatch& watch)
    : m_instance(instance),
      m_watch(watch),
      m_logic(std::make_unique<ui::CourseDialog>(store, clock, *this, *this, std::move(letter),
                                                 std::move(caption))) {}

CourseDialogWindow::~CourseDialogWindow() {
    if (m_dialog != nullptr) {
        ::SetWindowLongPtrW(m_dialog, DWLP_USER, 0);
    }
}

int CourseDialogWindow::Exec() {
    m_modal = true;
    const INT_PTR result = ::DialogBoxParamW(m_instance, MAKEINTRESOURCEW(kCourseDialog), nullptr,
                                             &CourseDialogWindow::DialogProc, reinterpret_cast<LPARAM>(this));
    m_dialog = nullptr;
    return static_cast<int>(result);
}

HWND CourseDialogWindow::Open() {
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
        GuardProc("コースの設定画面", [self] { self->Initialise(); });
        return TRUE;
    }
    auto* self = reinterpret_cast<CourseDialogWindow*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    bool handled = false;
    GuardProc("コースの設定画面", [&] { handled = self->Handle(message, wParam, lParam); });
    return handled ? TRUE : FALSE;
}

void CourseDialogWindow::Initialise() {
    PlacePageControls();
    // The tab control lies under the page controls, so it never paints over them.
    ::SetWindowPos(Control(ui::id::kTabControl), HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_logic->Start();
}

void CourseDialogWindow::PlacePageControls() {
    const int dpi = static_cast<int>(::GetDpiForWindow(m_dialog));
    for (const ui::ControlEntry& entry : ui::CourseDialogControls()) {
        if (entry.place.unit != ui::PlaceUnit::Pixels || ui::FindControl(entry.id) != &entry) {
            continue;
        }
        HWND control = Control(entry.id);
        const ui::Place& place = entry.place;
        const bool list = entry.kind == ui::ControlKind::DropDownList;
        const int height = list ? place.height + kDroppedListHeight : place.height;
        ::MoveWindow(control, ::MulDiv(place.x, dpi, kBaseDpi), ::MulDiv(place.y, dpi, kBaseDpi),
                     ::MulDiv(place.width, dpi, kBaseDpi), ::MulDiv(height, dpi, kBaseDpi), FALSE);
        if (list) {
            SetFieldHeight(control, ::MulDiv(place.height, dpi, kBaseDpi));
        }
    }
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

void CourseDialogWindow::ShowControl(int id, bool shown) {
    ::ShowWindow(Control(id), shown ? SW_SHOW : SW_HIDE);
}

void CourseDialogWindow::EnableControl(int id, bool enabled) {
    ::EnableWindow(Control(id), enabled ? TRUE : FALSE);
}

bool CourseDialogWindow::IsChecked(int id) const {
    return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CourseDialogWindow::SetChecked(int id, bool checked) {
    ::SendMessageW(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::string CourseDialogWindow::Text(int id) const {
    HWND control = Control(id);
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied));
    return Utf8FromWide(text);
}

void CourseDialogWindow::SetText(int id, std::string_view text) {
    ::SetWindowTextW(Control(id), WideFromUtf8(text).c_str());
}

void CourseDialogWindow::ResetList(int id) {
    ::SendMessageW(Control(id), CB_RESETCONTENT, 0, 0);
}

void CourseDialogWindow::AddListItem(int id, std::string_view item) {
    // Inserting at the end keeps the order also where the list carries the sorted style.
    const std::wstring text = WideFromUtf8(item);
    ::SendMessageW(Control(id), CB_INSERTSTRING, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(text.c_str()));
}

std::optional<int> CourseDialogWindow::ListSelection(int id) const {
    const LRESULT selection = ::SendMessageW(Control(id), CB_GETCURSEL, 0, 0);
    if (selection == CB_ERR) {
        return std::nullopt;
    }
    return static_cast<int>(selection);
}

void CourseDialogWindow::SetListSelection(int id, int index) {
    ::SendMessageW(Control(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void CourseDialogWindow::SetFont(int id, std::string_view face, int points) {
    const std::wstring chosen = MinchoFace(WideFromUtf8(face));
    const int dpi = static_cast<int>(::GetDpiForWindow(m_dialog));
    m_letterFont.Reset(::CreateFontW(-::MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_ROMAN, chosen.c_str()));
    ::SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(m_letterFont.get()), TRUE);
}

void CourseDialogWindow::AddTab(std::string_view title) {
    HWND tabs = Control(ui::id::kTabControl);
    std::wstring text = WideFromUtf8(title);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    TabCtrl_InsertItem(tabs, TabCtrl_GetItemCount(tabs), &item);
}

void CourseDialogWindow::SelectTab(int index) {
    TabCtrl_SetCurSel(Control(ui::id::kTabControl), index);
}

void CourseDialogWindow::ShowProgramIcon() {
    const auto load = [this](int width, int height) {
        return UniqueIcon(static_cast<HICON>(::LoadImageW(m_instance, MAKEINTRESOURCEW(kProgramIcon),
                                                          IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
    };
    m_bigIcon = load(::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
    m_smallIcon = load(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
    ::SendMessageW(m_dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.get()));
    ::SendMessageW(m_dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.get()));
}

namespace {

// Announces a box to the watch for as long as it is open.
class OpenBox {
public:
    explicit OpenBox(app::ModalBoxWatch& watch) : m_watch(watch) { m_watch.BoxOpened(); }
    ~OpenBox() { m_watch.BoxClosed(); }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;

private:
    app::ModalBoxWatch& m_watch;
};

}  // namespace

std::optional<std::vector<std::string>> CourseDialogWindow::PickFiles(std::string_view title) {
    const OpenBox open(m_watch);
    return PickFilesWithShell(m_dialog, title);
}

std::optional<std::string> CourseDialogWindow::PickFolder(std::string_view title) {
    const OpenBox open(m_watch);
    return PickFolderWithShell(m_dialog, title);
}

ui::BoxAnswer CourseDialogWindow::ShowMessageBox(const ui::MessageBoxRequest& request) {
    const OpenBox open(m_watch);
    return ShowMessageBoxOver(m_dialog, request);
}

void CourseDialogWindow::EndDialog(int result) {
    m_result = result;
    if (m_modal) {
        ::EndDialog(m_dialog, result);
    } else {
        ::ShowWindow(m_dialog, SW_HIDE);
    }
}

}  // namespace harukopier::shell::win32
