// The course settings dialog as Windows makes it: the real dialog 131 from the
// program's resources, through the Win32 view, over a real settings file, driven
// with the messages that a user's clicks and keys produce.

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/test_support.h"
#include "modal_answerer.h"
#include "platform/calendar.h"
#include "platform/win32/wide_text.h"
#include "settings/profile_store.h"
#include "shell/win32/com_library.h"
#include "shell/win32/course_dialog_window.h"
#include "ui/course_dialog/control_table.h"

namespace {

using namespace harukopier;
namespace id = ui::id;
using platform::win32::Utf8FromWide;
using win32test::ModalAnswerer;

constexpr const char* kSection = "KobexProf A";

class CountingWatch final : public app::ModalBoxWatch {
public:
    void BoxOpened() override {
        ++open;
        ++opened;
    }
    void BoxClosed() override { --open; }
    int open = 0;
    int opened = 0;
};

std::string WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8FromWide(text);
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
}

bool Shown(HWND window) {
    return (StyleOf(window) & WS_VISIBLE) != 0;
}

class CourseDialogUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_clock.Set(platform::FromLocal(2004, 7, 5, 9, 3, 8).value());
        m_store = std::make_unique<settings::ProfileStore>(m_dir / "Harukopier.INI");
    }

    void Open(const std::string& letter = "A") {
        m_window = std::make_unique<shell::win32::CourseDialogWindow>(::GetModuleHandleW(nullptr), *m_store,
                                                                      m_clock, letter, "Harukopier", m_watch);
        m_dialog = m_window->Open();
        ASSERT_NE(m_dialog, nullptr) << "dialog 131 could not be made: " << ::GetLastError();
    }

    // A course with a folder source and a destination, but no timing yet.
    void WriteFolderCourse() {
        const std::vector<settings::ProfileWrite> writes{{kSection, "page1_radi_file", "0"},
                                                         {kSection, "page1_radi_folder", "1"},
                                                         {kSection, "page1_che_onaji", "1"},
                                                         {kSection, "page1_edi_moto", "C:\\データ\\写真"},
                                                         {kSection, "page1_edi_saki", "C:\\データ\\"}};
        ASSERT_TRUE(m_store->WriteBatch(writes).ok());
    }

    HWND Control(int controlId) const { return ::GetDlgItem(m_dialog, controlId); }

    // What a mouse click does: the button changes its own state, then tells the dialog.
    void Click(int controlId) const {
        ASSERT_NE(Control(controlId), nullptr) << controlId;
        ::SendMessageW(Control(controlId), BM_CLICK, 0, 0);
    }
    bool Checked(int controlId) const {
        return ::SendMessageW(Control(controlId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    // What choosing an item with the mouse does: the selection, then the notification.
    void Choose(int listId, const wchar_t* item) const {
        HWND list = Control(listId);
        const LRESULT index =
            ::SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(item));
        ASSERT_NE(index, CB_ERR) << listId;
        ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        ::SendMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(listId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
    }

    // What clicking a tab does: the new selection, then TCN_SELCHANGE to the dialog.
    void SelectPage(int index) const {
        HWND tabs = Control(id::kTabControl);
        TabCtrl_SetCurSel(tabs, index);
        NMHDR header{tabs, static_cast<UINT_PTR>(id::kTabControl), static_cast<UINT>(TCN_SELCHANGE)};
        ::SendMessageW(m_dialog, WM_NOTIFY, id::kTabControl, reinterpret_cast<LPARAM>(&header));
    }

    // A key pressed in the dialog, through the dialog manager as the program's loop does.
    void PressKey(WPARAM key) const {
        HWND focus = Control(id::kFilesRadio);
        ::SetFocus(focus);
        MSG message{focus, WM_KEYDOWN, key, 0, 0, {}};
        ::IsDialogMessageW(m_dialog, &message);
    }

    // Hands on what waits in this thread's queue, as the program's loop does.
    void Pump() const {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            if (::IsDialogMessageW(m_dialog, &message) == FALSE) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
    }

    // The dialog's child windows in z-order, which is the template order.
    std::vector<HWND> ControlsInTemplateOrder() const {
        std::vector<HWND> children;
        for (HWND child = ::GetWindow(m_dialog, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            children.push_back(child);
        }
        return children;
    }

    // Every control of the table with its window (two static texts share an id,
    // so they are matched by order).
    std::vector<std::pair<const ui::ControlEntry*, HWND>> TableWithWindows() const {
        std::vector<std::pair<const ui::ControlEntry*, HWND>> pairs;
        const std::vector<HWND> children = ControlsInTemplateOrder();
        std::size_t next = 0;
        for (const ui::ControlEntry& entry : ui::CourseDialogControls()) {
            pairs.emplace_back(&entry, next < children.size() ? children[next++] : nullptr);
        }
        return pairs;
    }

    // The Tab key, through the dialog manager as the program's loop hands it on.
    void PressTab() {
        MSG message{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        ::IsDialogMessageW(m_dialog, &message);
        Pump();
    }

    // The pixels of a rectangle of the dialog's client area, as its window shows them.
    std::vector<COLORREF> Pixels(const RECT& area) const {
        HDC window = ::GetDC(m_dialog);
        std::vector<COLORREF> pixels;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                pixels.push_back(::GetPixel(window, x, y));
            }
        }
        ::ReleaseDC(m_dialog, window);
        return pixels;
    }

    // A control's rectangle in the dialog's client coordinates.
    RECT PlaceOf(HWND window) const {
        RECT place{};
        ::GetWindowRect(window, &place);
        ::MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&place), 2);
        return place;
    }

    // Where the table puts a control in this dialog, before the letter's field
    // grows: dialog units mapped by the dialog manager; pixel places, made for
    // base units of 6 x 13 pixels, in this dialog's base units (both edges mapped,
    // so that touching controls still touch).
    RECT PlaceInDialog(const ui::ControlEntry& entry) const {
        const ui::Place& p = entry.place;
        if (p.unit == ui::PlaceUnit::DialogUnits) {
            RECT mapped{p.x, p.y, p.width, p.height};  // each on its own, as the dialog manager does
            ::MapDialogRect(m_dialog, &mapped);
            return {mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
        }
        RECT units{0, 0, 4, 8};
        ::MapDialogRect(m_dialog, &units);
        return {::MulDiv(p.x, units.right, 6), ::MulDiv(p.y, units.bottom, 13),
                ::MulDiv(p.x + p.width, units.right, 6), ::MulDiv(p.y + p.height, units.bottom, 13)};
    }

    // How much wider and higher the letter's field is than its template place.
    SIZE LetterFieldGrowth() const {
        const RECT wanted = PlaceInDialog(*ui::FindControl(id::kCourseLetterField));
        const RECT actual = PlaceOf(Control(id::kCourseLetterField));
        return {(actual.right - actual.left) - (wanted.right - wanted.left),
                (actual.bottom - actual.top) - (wanted.bottom - wanted.top)};
    }

    // The tab control's page area in the dialog's client coordinates.
    RECT TabPageArea() const {
        HWND tabs = Control(id::kTabControl);
        RECT area{};
        ::GetClientRect(tabs, &area);
        TabCtrl_AdjustRect(tabs, FALSE, &area);
        ::MapWindowPoints(tabs, m_dialog, reinterpret_cast<POINT*>(&area), 2);
        return area;
    }

    std::string Stored(const char* key) const {
        const settings::ProfileStore reread(m_dir / "Harukopier.INI");
        return reread.GetString(kSection, key, "<absent>");
    }

    harukopier::testing::TempDir m_dir;
    harukopier::testing::FakeClock m_clock;
    CountingWatch m_watch;
    std::unique_ptr<settings::ProfileStore> m_store;
    std::unique_ptr<shell::win32::CourseDialogWindow> m_window;
    HWND m_dialog = nullptr;
};

std::wstring ClassFor(ui::ControlKind kind) {
    switch (kind) {
        case ui::ControlKind::Edit:
            return L"Edit";
        case ui::ControlKind::TabControl:
            return WC_TABCONTROLW;
        case ui::ControlKind::StaticText:
            return L"Static";
        case ui::ControlKind::DropDownList:
            return L"ComboBox";
        default:
            return L"Button";
    }
}

// The button type, list type and style bits that each table entry asks for.
void ExpectStyle(const ui::ControlEntry& entry, HWND window) {
    const DWORD style = StyleOf(window);
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    const DWORD buttonType = style & BS_TYPEMASK;
    switch (entry.kind) {
        case ui::ControlKind::PushButton:
            EXPECT_EQ(buttonType,
                      entry.id == id::kSaveButton ? DWORD{BS_DEFPUSHBUTTON} : DWORD{BS_PUSHBUTTON});
            break;
        case ui::ControlKind::CheckBox:
            EXPECT_EQ(buttonType, DWORD{BS_AUTOCHECKBOX});
            break;
        case ui::ControlKind::RadioButton:
            EXPECT_EQ(buttonType, DWORD{BS_AUTORADIOBUTTON});
            break;
        case ui::ControlKind::GroupBox:
            EXPECT_EQ(buttonType, DWORD{BS_GROUPBOX});
            break;
        case ui::ControlKind::DropDownList:
            EXPECT_EQ(style & 3U, DWORD{CBS_DROPDOWNLIST});
            EXPECT_EQ((style & CBS_SORT) != 0, (entry.style & ui::kStyleSorted) != 0);
            break;
        case ui::ControlKind::Edit:
            EXPECT_EQ((style & ES_READONLY) != 0, (entry.style & ui::kStyleReadOnly) != 0);
            EXPECT_EQ((style & ES_MULTILINE) != 0, (entry.style & ui::kStyleMultiLine) != 0);
            EXPECT_EQ((style & WS_HSCROLL) != 0 && (style & WS_VSCROLL) != 0,
                      (entry.style & ui::kStyleScrollBars) != 0);
            // The dialog manager may turn a plain border into a sunken edge.
            EXPECT_EQ((style & WS_BORDER) != 0 || (exStyle & WS_EX_CLIENTEDGE) != 0,
                      (entry.style & ui::kStyleBorder) != 0);
            break;
        case ui::ControlKind::TabControl:
            EXPECT_EQ((style & TCS_MULTILINE) != 0, (entry.style & ui::kStyleMultiRowTabs) != 0);
            break;
        case ui::ControlKind::StaticText:
            break;
    }
    if ((entry.style & ui::kStyleFlat) != 0) {
        EXPECT_NE(style & BS_FLAT, 0U);
    }
    // A group starts exactly where the table says, or clicks clear the wrong radios
    // and the arrow keys wander out of their group. (A static text, which takes no
    // focus, always starts one, as every dialog's labels do.)
    if (entry.kind != ui::ControlKind::StaticText) {
        EXPECT_EQ((style & WS_GROUP) != 0, (entry.style & ui::kStyleGroupStart) != 0);
    }
    if ((entry.style & ui::kStyleNoTabStop) != 0) {
        EXPECT_EQ(style & WS_TABSTOP, 0U);
    }
}

TEST_F(CourseDialogUiTest, EveryControlHasTheTablesIdClassStyleTextAndPlace) {
    Open();
    const auto pairs = TableWithWindows();
    ASSERT_EQ(ControlsInTemplateOrder().size(), ui::CourseDialogControls().size())
        << "the dialog has other controls than the table";
    const SIZE growth = LetterFieldGrowth();
    EXPECT_GE(growth.cx, 0);
    EXPECT_GE(growth.cy, 0);
    // The pages sit below the tab's headers: all of them moved down by one amount.
    const ui::ControlEntry& frame = *ui::FindControl(id::kStartupFrame);
    const int pageShift = PlaceOf(Control(id::kStartupFrame)).top - PlaceInDialog(frame).top - growth.cy;
    EXPECT_GE(pageShift, 0);
    for (const auto& [entry, window] : pairs) {
        SCOPED_TRACE(::testing::Message() << "control " << entry->id << " " << entry->text);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(::GetDlgCtrlID(window), entry->id);
        EXPECT_EQ(ClassOf(window), ClassFor(entry->kind));
        ExpectStyle(*entry, window);
        if (entry->kind != ui::ControlKind::Edit && entry->kind != ui::ControlKind::DropDownList &&
            entry->kind != ui::ControlKind::TabControl) {
            EXPECT_EQ(WindowText(window), entry->text);
        }

        RECT wanted = PlaceInDialog(*entry);
        if (entry->id == id::kCourseLetterField) {
            wanted.right += growth.cx;
            wanted.bottom += growth.cy;
        } else if (entry->id == -1 && entry->page == ui::Page::TopRow) {
            ::OffsetRect(&wanted, growth.cx, 0);  // the course label beside the grown field
        } else if (entry->page == ui::Page::Tabs) {
            ::OffsetRect(&wanted, 0, growth.cy);
        } else if (entry->page != ui::Page::TopRow) {
            ::OffsetRect(&wanted, 0, growth.cy + pageShift);  // one shift for every page control
        }
        const RECT actual = PlaceOf(window);
        EXPECT_EQ(actual.left, wanted.left);
        EXPECT_EQ(actual.top, wanted.top);
        EXPECT_EQ(actual.right, wanted.right);
        if (entry->kind == ui::ControlKind::DropDownList) {
            // A closed list is never lower than its font's line needs (up to 2 px more
            // under the mapped Japanese faces).
            EXPECT_GE(actual.bottom, wanted.bottom);
            EXPECT_LE(actual.bottom, wanted.bottom + 2);
        } else {
            EXPECT_EQ(actual.bottom, wanted.bottom);
        }
    }
    // The template's own width; as much higher as the letter's field grew.
    RECT client{};
    ::GetClientRect(m_dialog, &client);
    RECT wanted{0, 0, ui::kCourseDialogTemplate.width, ui::kCourseDialogTemplate.height};
    ::MapDialogRect(m_dialog, &wanted);
    EXPECT_EQ(client.right, wanted.right);
    EXPECT_EQ(client.bottom, wanted.bottom + growth.cy);
    EXPECT_EQ(WindowText(m_dialog), "");
}

TEST_F(CourseDialogUiTest, EachPageShowsItsOwnControlsOnly) {
    Open("C");
    HWND tabs = Control(id::kTabControl);
    ASSERT_EQ(TabCtrl_GetItemCount(tabs), 3);
    const std::vector<std::string> titles{"入出力", "タイミング", "履歴度"};
    for (int i = 0; i < 3; ++i) {
        wchar_t text[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 32;
        ASSERT_TRUE(TabCtrl_GetItem(tabs, i, &item));
        EXPECT_EQ(Utf8FromWide(text), titles[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(WindowText(Control(id::kCourseLetterField)), "C");

    const struct {
        int tab;
        ui::Page page;
    } pages[] = {{-1, ui::Page::InputOutput},  // as opened
                 {1, ui::Page::Timing},
                 {2, ui::Page::History},
                 {0, ui::Page::InputOutput},
                 {2, ui::Page::History}};
    for (const auto& [tab, page] : pages) {
        if (tab >= 0) {
            SelectPage(tab);
        }
        EXPECT_EQ(TabCtrl_GetCurSel(tabs), tab >= 0 ? tab : 0);
        for (const auto& [entry, window] : TableWithWindows()) {
            const bool shown =
                entry->page == ui::Page::TopRow || entry->page == ui::Page::Tabs || entry->page == page;
            EXPECT_EQ(Shown(window), shown)
                << "tab " << tab << ", control " << entry->id << " " << entry->text;
        }
    }
}

TEST_F(CourseDialogUiTest, TheCourseLetterIsInAMinchoFaceAt50Points) {
    Open("G");
    auto* font = reinterpret_cast<HFONT>(::SendMessageW(Control(id::kCourseLetterField), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW chosen{};
    ASSERT_NE(::GetObjectW(font, sizeof(chosen), &chosen), 0);
    EXPECT_EQ(chosen.lfHeight, -::MulDiv(50, static_cast<int>(::GetDpiForWindow(m_dialog)), 72));
    const std::string face = Utf8FromWide(chosen.lfFaceName);
    EXPECT_TRUE(face.find("明朝") != std::string::npos || face.find("Mincho") != std::string::npos) << face;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The whole letter shows: its field holds the glyph in the field's own font, and
// no other control covers any of the field.
TEST_F(CourseDialogUiTest, TheCourseLetterFitsItsFieldAndNothingCoversIt) {
    for (const char* letter : {"A", "G"}) {
        SCOPED_TRACE(letter);
        Open(letter);
        HWND field = Control(id::kCourseLetterField);
        auto* font = reinterpret_cast<HFONT>(::SendMessageW(field, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        HDC dc = ::GetDC(field);
        const HGDIOBJ old = ::SelectObject(dc, font);
        const std::wstring text = platform::win32::WideFromUtf8(letter);
        SIZE glyph{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &glyph);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        ::SelectObject(dc, old);
        ::ReleaseDC(field, dc);

        RECT client{};
        ::GetClientRect(field, &client);
        const auto margins = static_cast<DWORD>(::SendMessageW(field, EM_GETMARGINS, 0, 0));
        EXPECT_GE(client.right - LOWORD(margins) - HIWORD(margins), glyph.cx);
        EXPECT_GE(client.bottom, metrics.tmHeight);

        RECT dialogClient{};
        ::GetClientRect(m_dialog, &dialogClient);
        const RECT place = PlaceOf(field);
        EXPECT_TRUE(Inside(place, dialogClient)) << Describe(place);
        for (const auto& [entry, window] : TableWithWindows()) {
            if (window == field || !Shown(window)) {
                continue;
            }
            RECT overlap{};
            const RECT other = PlaceOf(window);
            EXPECT_FALSE(::IntersectRect(&overlap, &place, &other))
                << "control " << entry->id << " " << entry->text << " at " << Describe(other);
        }
        m_window.reset();
    }
}

// On each page every shown control lies inside the dialog, and every page
// control inside the tab control's page area.
TEST_F(CourseDialogUiTest, EveryControlLiesInsideTheDialogAndItsPage) {
    Open();
    RECT client{};
    ::GetClientRect(m_dialog, &client);
    const RECT page = TabPageArea();
    EXPECT_TRUE(Inside(page, client)) << Describe(page);
    for (const int tab : {0, 1, 2}) {
        SelectPage(tab);
        for (const auto& [entry, window] : TableWithWindows()) {
            if (!Shown(window)) {
                continue;
            }
            SCOPED_TRACE(::testing::Message()
                         << "tab " << tab << ", control " << entry->id << " " << entry->text);
            const RECT place = PlaceOf(window);
            EXPECT_TRUE(Inside(place, client)) << Describe(place) << " outside " << Describe(client);
            if (entry->page != ui::Page::TopRow && entry->page != ui::Page::Tabs) {
                EXPECT_TRUE(Inside(place, page)) << Describe(place) << " outside " << Describe(page);
            }
        }
    }
}

TEST_F(CourseDialogUiTest, SavesWhatTheUserChoseIntoTheSettingsFile) {
    WriteFolderCourse();
    Open();
    ModalAnswerer answerer(m_dialog);
    EXPECT_TRUE(Checked(id::kFolderRadio));
    EXPECT_EQ(WindowText(Control(id::kSourceList)), "C:\\データ\\写真");

    SelectPage(1);
    Click(id::kIntervalCheck);
    EXPECT_TRUE(Checked(id::kIntervalCheck));
    EXPECT_TRUE(::IsWindowEnabled(Control(id::kIntervalCountList)));
    Choose(id::kIntervalCountList, L"15");
    Click(id::kMinutesRadio);
    EXPECT_TRUE(Checked(id::kMinutesRadio));
    EXPECT_FALSE(Checked(id::kHoursRadio));
    Click(id::kStartupCheck);

    SelectPage(2);
    Click(id::kCountLimitCheck);
    EXPECT_TRUE(::IsWindowEnabled(Control(id::kCountList)));
    Choose(id::kCountList, L"3");

    Click(id::kTimerStartCheck);
    EXPECT_TRUE(Checked(id::kTimerStartCheck)) << "refused: " << answerer.answered().size();
    EXPECT_TRUE(answerer.answered().empty());

    Click(id::kSaveButton);
    // The question, then (the destination folder is on no disk here) the warning
    // that the active course cannot back up yet although it was saved.
    ASSERT_EQ(answerer.answered().size(), 2U);
    EXPECT_EQ(Utf8FromWide(answerer.answered()[0].text), "設定内容を反映させます。");
    EXPECT_EQ(Utf8FromWide(answerer.answered()[0].caption), "Harukopier");
    EXPECT_NE(
        Utf8FromWide(answerer.answered()[1].text).find("出力先フォルダ「C:\\データ\\」が見つかりません"),
        std::string::npos)
        << Utf8FromWide(answerer.answered()[1].text);
    EXPECT_EQ(m_window->result(), std::optional<int>(ui::kIdOk));
    EXPECT_FALSE(::IsWindowVisible(m_dialog));
    EXPECT_EQ(m_watch.opened, 2);
    EXPECT_EQ(m_watch.open, 0);

    EXPECT_EQ(Stored("page1_action"), "1");
    EXPECT_EQ(Stored("page1_radi_folder"), "1");
    EXPECT_EQ(Stored("page1_radi_file"), "0");
    EXPECT_EQ(Stored("page1_edi_moto"), "C:\\データ\\写真");
    EXPECT_EQ(Stored("page1_edi_saki"), "C:\\データ\\");
    EXPECT_EQ(Stored("page2_kido_che"), "1");
    EXPECT_EQ(Stored("page2_jikan_che"), "1");
    EXPECT_EQ(Stored("page2_jikan_che_com"), "15");
    EXPECT_EQ(Stored("page2_jikan_che_hun_radi"), "1");
    EXPECT_EQ(Stored("page2_jikan_che_jikan_radi"), "0");
    EXPECT_EQ(Stored("page3_kaisu_che"), "1");
    EXPECT_EQ(Stored("page3_kaisu_com"), "3");
    EXPECT_EQ(Stored("yEar"), "2004");
    EXPECT_EQ(Stored("mIn2"), "03");
}

TEST_F(CourseDialogUiTest, SwitchingOnWithoutTimingIsRefusedInABox) {
    WriteFolderCourse();
    Open();
    ModalAnswerer answerer(m_dialog);
    Click(id::kTimerStartCheck);
    ASSERT_EQ(answerer.answered().size(), 1U);
    EXPECT_EQ(Utf8FromWide(answerer.answered()[0].text), "タイミングタグの設定が必要です。");
    EXPECT_EQ(answerer.answered()[0].pressed, IDOK) << "an OK box, not a question";
    EXPECT_FALSE(Checked(id::kTimerStartCheck));
    EXPECT_FALSE(m_window->result().has_value());
}

// Each way of leaving the dialog, answered Yes and No.
TEST_F(CourseDialogUiTest, SaveAndCancelKeysAndButtonsAskFirst) {
    enum class Way { SaveButton, Enter, CancelButton, Esc, CloseBox };
    const struct {
        Way way;
        const char* name;
        const char* question;
        int result;
    } cases[] = {
        {Way::SaveButton, "Save button", "設定内容を反映させます。", ui::kIdOk},
        {Way::Enter, "Enter", "設定内容を反映させます。", ui::kIdOk},
        {Way::CancelButton, "Cancel button", "今の設定内容を破棄します。", ui::kIdCancel},
        {Way::Esc, "Esc", "今の設定内容を破棄します。", ui::kIdCancel},
        {Way::CloseBox, "close box", "今の設定内容を破棄します。", ui::kIdCancel},
    };
    for (const auto& c : cases) {
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(::testing::Message() << c.name << (answer == IDYES ? ", Yes" : ", No"));
            std::filesystem::remove(m_dir / "Harukopier.INI");
            Open();
            ModalAnswerer answerer(m_dialog, {answer});
            switch (c.way) {
                case Way::SaveButton:
                    Click(id::kSaveButton);
                    break;
                case Way::Enter:
                    PressKey(VK_RETURN);
                    break;
                case Way::CancelButton:
                    Click(id::kCancelButton);
                    break;
                case Way::Esc:
                    PressKey(VK_ESCAPE);
                    break;
                case Way::CloseBox:
                    ::SendMessageW(m_dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                    Pump();  // the dialog manager posts the close box's Cancel
                    break;
            }
            ASSERT_EQ(answerer.texts().size(), 1U);
            EXPECT_EQ(Utf8FromWide(answerer.texts()[0]), c.question);
            if (answer == IDNO) {
                EXPECT_FALSE(m_window->result().has_value());
                EXPECT_TRUE(::IsWindowVisible(m_dialog));
                EXPECT_EQ(Stored("page1_action"), "<absent>");
            } else {
                EXPECT_EQ(m_window->result(), std::optional<int>(c.result));
                EXPECT_FALSE(::IsWindowVisible(m_dialog));
                EXPECT_EQ(Stored("page1_action"), c.result == ui::kIdOk ? "0" : "<absent>");
            }
            m_window.reset();
        }
    }
}

// The shell's pickers open with their titles over the dialog; cancelled, they change nothing.
TEST_F(CourseDialogUiTest, CancelledPickersChangeNothing) {
    WriteFolderCourse();
    Open();
    ModalAnswerer answerer(m_dialog, {IDCANCEL, IDCANCEL, IDCANCEL});
    Click(id::kSourceBrowse);  // a folder source: the folder picker
    EXPECT_EQ(WindowText(Control(id::kSourceList)), "C:\\データ\\写真");
    EXPECT_EQ(WindowText(Control(id::kDestField)), "C:\\データ\\");
    Click(id::kSameAsSourceCheck);  // an own destination: the field starts empty
    ASSERT_TRUE(::IsWindowEnabled(Control(id::kDestBrowse)));
    Click(id::kDestBrowse);
    EXPECT_EQ(WindowText(Control(id::kDestField)), "");
    Click(id::kFilesRadio);    // a new kind of source starts empty
    Click(id::kSourceBrowse);  // files: the file picker
    EXPECT_EQ(WindowText(Control(id::kSourceList)), "");

    const auto seen = answerer.answered();
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(Utf8FromWide(seen[0].caption), "フォルダ選択");
    EXPECT_EQ(Utf8FromWide(seen[1].caption), "フォルダ選択");
    EXPECT_EQ(Utf8FromWide(seen[2].caption), "ファイル選択");
    EXPECT_EQ(m_watch.opened, 3);
    EXPECT_EQ(m_watch.open, 0);
    EXPECT_FALSE(m_window->result().has_value());
}

// The radio button that leads the group of `window` (the dialog manager may put
// the focus on the group's checked button instead of its first).
HWND GroupLeader(HWND window) {
    if ((StyleOf(window) & BS_TYPEMASK) != BS_AUTORADIOBUTTON) {
        return window;
    }
    while ((StyleOf(window) & WS_GROUP) == 0) {
        HWND previous = ::GetWindow(window, GW_HWNDPREV);
        if (previous == nullptr) {
            break;
        }
        window = previous;
    }
    return window;
}

// Tab visits every shown control that has a tab stop in the template's order, the
// tab control right after the two buttons; the course letter is no stop.
TEST_F(CourseDialogUiTest, TabFollowsTheTemplateOrder) {
    WriteFolderCourse();
    for (const int page : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "page " << page);
        Open();
        SelectPage(page);
        std::vector<HWND> stops;
        for (const auto& [entry, window] : TableWithWindows()) {
            if (Shown(window) && ::IsWindowEnabled(window) != FALSE && (StyleOf(window) & WS_TABSTOP) != 0) {
                stops.push_back(window);
            }
        }
        ASSERT_GE(stops.size(), 4U);
        EXPECT_EQ(::GetDlgCtrlID(stops[0]), id::kSaveButton);
        EXPECT_EQ(::GetDlgCtrlID(stops[1]), id::kCancelButton);
        EXPECT_EQ(::GetDlgCtrlID(stops[2]), id::kTabControl);
        EXPECT_EQ(::GetDlgCtrlID(stops.back()), id::kTimerStartCheck);

        // A radio group is one stop, whichever of its buttons the dialog manager focuses.
        const auto groups = [](std::vector<HWND> windows) {
            std::vector<int> ids;
            for (HWND window : windows) {
                const int leader = ::GetDlgCtrlID(GroupLeader(window));
                if (ids.empty() || ids.back() != leader) {
                    ids.push_back(leader);
                }
            }
            return ids;
        };
        ::SetFocus(stops[0]);
        std::vector<HWND> visited{::GetFocus()};
        for (std::size_t i = 1; i < stops.size(); ++i) {
            PressTab();
            visited.push_back(::GetFocus());
        }
        std::vector<int> seen = groups(visited);
        const std::vector<int> wanted = groups(stops);
        seen.resize(wanted.size());
        EXPECT_EQ(seen, wanted);
        m_window.reset();
    }
    EXPECT_EQ(StyleOf(::GetDlgItem(m_dialog, id::kCourseLetterField)) & WS_TABSTOP, 0U);
}

// The big course letter cannot be changed: a click or a double click gives it
// neither the focus nor a selected look.
TEST_F(CourseDialogUiTest, TheCourseLetterTakesNoFocusAndShowsNoSelection) {
    Open("B");
    HWND letter = Control(id::kCourseLetterField);
    ::SetFocus(Control(id::kCancelButton));
    RECT client{};
    ::GetClientRect(letter, &client);
    const LPARAM middle = MAKELPARAM(client.right / 2, client.bottom / 2);
    for (const UINT message :
         std::array<UINT, 4>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        ::SendMessageW(letter, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, middle);
    }
    Pump();
    EXPECT_NE(::GetFocus(), letter);
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(letter, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, end) << "the letter shows as selected text";
}

// The read-only path boxes keep their tab stops (a long list of files scrolls with
// the keys); reached with Tab, a box shows its focus with its whole text selected
// (Ctrl+C copies the paths).
TEST_F(CourseDialogUiTest, AReadOnlyPathBoxShowsItsFocus) {
    WriteFolderCourse();
    Open();
    ::SetFocus(Control(id::kTabControl));
    PressTab();
    ASSERT_EQ(::GetFocus(), Control(id::kSourceList));
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(Control(id::kSourceList), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0U);
    EXPECT_EQ(end, static_cast<DWORD>(::GetWindowTextLengthW(Control(id::kSourceList))));
}

// The tab control lies above the page's controls in the z-order (that is its place
// in the tab order); painting itself alone, it must not paint over them.
TEST_F(CourseDialogUiTest, TheTabControlPaintsAroundThePageControls) {
    WriteFolderCourse();
    Open();
    for (const int page : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "page " << page);
        SelectPage(page);
        ::RedrawWindow(m_dialog, nullptr, nullptr,
                       static_cast<UINT>(RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW));
        Pump();
        HWND button = Control(page == 0 ? id::kSourceBrowse : id::kStartupCheck);
        const RECT area = PlaceOf(button);
        const std::vector<COLORREF> before = Pixels(area);

        HWND tabs = Control(id::kTabControl);
        ::InvalidateRect(tabs, nullptr, TRUE);
        ::UpdateWindow(tabs);
        Pump();
        EXPECT_EQ(Pixels(area), before) << "the tab control painted over control " << ::GetDlgCtrlID(button);
    }
}

// Moved to a monitor of another scale, the dialog manager scales the dialog and
// gives every control the dialog's font. The letter keeps its own face at 50
// points of the new scale, still fits its field, and each list keeps its height.
TEST_F(CourseDialogUiTest, AScaleChangeKeepsTheLettersFontAndTheListsHeights) {
    Open("E");
    std::vector<std::pair<HWND, int>> lists;
    for (const auto& [entry, window] : TableWithWindows()) {
        if (entry->kind == ui::ControlKind::DropDownList) {
            const RECT place = PlaceOf(window);
            lists.emplace_back(window, static_cast<int>(place.bottom - place.top));
        }
    }
    const int dpi = static_cast<int>(::GetDpiForWindow(m_dialog)) * 3 / 2;
    RECT suggested{};
    ::GetWindowRect(m_dialog, &suggested);
    ::SendMessageW(m_dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    // What the dialog manager does once the dialog's procedure has seen the message.
    const auto dialogFont = static_cast<WPARAM>(::SendMessageW(m_dialog, WM_GETFONT, 0, 0));
    for (HWND child : ControlsInTemplateOrder()) {
        ::SendMessageW(child, WM_SETFONT, dialogFont, TRUE);
    }
    Pump();

    HWND letter = Control(id::kCourseLetterField);
    auto* font = reinterpret_cast<HFONT>(::SendMessageW(letter, WM_GETFONT, 0, 0));
    LOGFONTW chosen{};
    ASSERT_NE(::GetObjectW(font, sizeof(chosen), &chosen), 0);
    EXPECT_EQ(chosen.lfHeight, -::MulDiv(50, dpi, 72));
    const std::string face = Utf8FromWide(chosen.lfFaceName);
    EXPECT_TRUE(face.find("明朝") != std::string::npos || face.find("Mincho") != std::string::npos) << face;
    HDC dc = ::GetDC(letter);
    const HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(letter, dc);
    RECT client{};
    ::GetClientRect(letter, &client);
    EXPECT_GE(client.bottom, metrics.tmHeight) << "the letter no longer fits its field";

    for (const auto& [list, height] : lists) {
        const RECT place = PlaceOf(list);
        EXPECT_EQ(place.bottom - place.top, height) << "list " << ::GetDlgCtrlID(list);
    }
}

}  // namespace

int main(int argc, char** argv) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    const harukopier::shell::win32::ComScope com;  // the shell's pickers
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
