#pragma once
// The course settings dialog on Windows: the real dialog 131 from the resources,
// with CourseDialog behind it (the window is its view; see View in the .cpp).
// Exec() runs it modally; tests Open() it without waiting and drive it with real
// messages.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/front_end.h"
#include "platform/clock.h"
#include "settings/profile_store.h"
#include "shell/win32/gui_handles.h"
#include "ui/course_dialog/course_dialog.h"

namespace harukopier::shell::win32 {

class CourseDialogWindow final {
public:
    // `letter` is "A" .. "G"; `caption` captions its message boxes; every box and
    // picker is announced to `watch` while it is open.
    CourseDialogWindow(HINSTANCE instance, settings::ProfileStore& store, const platform::Clock& clock,
                       std::string letter, std::string caption, app::ModalBoxWatch& watch);
    ~CourseDialogWindow();
    CourseDialogWindow(const CourseDialogWindow&) = delete;
    CourseDialogWindow& operator=(const CourseDialogWindow&) = delete;

    // Runs the dialog modally over `owner`: ui::kIdOk after a save, ui::kIdCancel
    // after a confirmed cancel (-1 when it could not be made).
    int Exec(HWND owner);
    // Makes the dialog and loads the course without waiting; null when it could not be made.
    HWND Open();
    // The result the dialog ended with, once it has ended.
    std::optional<int> result() const { return m_result; }
    HWND dialog() const { return m_dialog; }
    // `slot` receives the dialog's window as soon as it exists (to bring it to the front).
    void ReportWindowTo(HWND* slot) { m_windowSlot = slot; }

private:
    class View;  // the window as CourseDialog's view, in the .cpp

    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Initialise();
    void LayOut();
    void ApplyScale();
    void MakeLetterFont();
    void CentreLetter(HWND field) const;
    void PaintBackground(HDC dc) const;
    RECT TabPageArea() const;
    std::vector<HWND> ChildrenInTemplateOrder() const;
    HWND Control(int id) const;

    HINSTANCE m_instance;
    app::ModalBoxWatch& m_watch;
    std::unique_ptr<View> m_view;
    std::unique_ptr<ui::CourseDialog> m_logic;
    HWND m_dialog = nullptr;
    bool m_modal = false;
    HWND* m_windowSlot = nullptr;
    UniqueWindow m_modeless;  // the dialog made by Open()
    std::optional<int> m_result;
    UINT m_dpi = USER_DEFAULT_SCREEN_DPI;
    int m_letterId = 0;
    std::wstring m_letterFace;  // the installed face chosen for the letter
    int m_letterPoints = 0;
    UniqueFont m_letterFont;
    std::vector<HWND> m_onTabPage;  // the page controls that paint a background of their own
    COLORREF m_pageColour = 0;
    platform::UniqueHandle<platform::win32::GdiObjectTraits<HBRUSH>> m_pageBrush;
    UniqueIcon m_bigIcon;
    UniqueIcon m_smallIcon;
};

}  // namespace harukopier::shell::win32
