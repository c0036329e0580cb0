#pragma once
// What the main window's logic asks of a front end (the Win32 program, the Qt
// program, or a test). Every call is made on the one user-interface thread. Calls
// that are modal run a nested event loop, which keeps handing timer ticks, tray
// events and commands to the main window until they return.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "backup/run_context.h"
#include "schedule/timer_service.h"
#include "ui/interfaces/message_boxes.h"

namespace harukopier::settings {
class ProfileStore;
}

namespace harukopier::app {

// How the tray icon was clicked: the context click (the right button on most
// desktops), the primary click (usually the left button) and a double click.
enum class TrayClick { Context, Primary, Double };

// What the user (or the system) asks of the main window: a verb of its menu, or
// that the program end now ("a close was asked": the end of the session, a close
// from outside, a quit signal). The front end maps its own events to these.
struct Command {
    enum class Verb { OpenCourse, BackupNow, About, Exit, CloseRequested };
    Verb verb = Verb::CloseRequested;
    char courseLetter = 0;  // OpenCourse: 'A'..'G'

    static constexpr Command OpenCourse(char letter) { return {Verb::OpenCourse, letter}; }
    static constexpr Command BackupNow() { return {Verb::BackupNow}; }
    static constexpr Command About() { return {Verb::About}; }
    static constexpr Command Exit() { return {Verb::Exit}; }
    static constexpr Command CloseRequested() { return {Verb::CloseRequested}; }
    friend constexpr bool operator==(const Command&, const Command&) = default;
};

// The handlers of the main window. The front end delivers every event of its loop
// here, from the moment it is connected until it is disconnected.
class MainWindowEvents {
public:
    virtual ~MainWindowEvents() = default;
    virtual void OnTimer(schedule::TimerId id) = 0;
    virtual void OnTrayClick(TrayClick click) = 0;
    // A command of the tray menu, or a close that was asked. The version item of
    // a window's system menu comes as About.
    virtual void OnCommand(Command command) = 0;
};

// Message boxes: the same interface as the course dialog's.
using ui::BoxAnswer;
using ui::BoxButtons;
using ui::BoxIcon;
using ui::MessageBoxes;
using ui::MessageBoxRequest;

struct MenuItem {
    std::optional<Command> command;  // none for a separator
    std::string text;
    bool checked = false;

    bool separator() const { return !command.has_value(); }
};

// The icon of a notice: a warning, or plain information (a summary of work
// that went well).
enum class NoticeIcon { Warning, Information };

// A non-modal notification from the tray (balloon, desktop notification).
struct Notice {
    char courseLetter = 0;  // the one course the notice is about; 0 when several or none
    int failures = 0;
    NoticeIcon icon = NoticeIcon::Warning;
    std::string title;
    std::string text;
    // A click on the notice opens this file (the run log) with the desktop's
    // default program; empty: a click does nothing.
    std::string openOnClick;
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void AddTrayIcon(std::string_view tip) = 0;
    virtual void RemoveTrayIcon() = 0;
    // Brings the program to the foreground, shows the popup menu at the pointer
    // (right button tracks) and returns when it has closed: the chosen item's
    // command, or none when nothing was chosen.
    virtual std::optional<Command> ShowPopupMenu(std::span<const MenuItem> items) = 0;
    // Shows a notification without waiting for it.
    virtual void ShowNotice(const Notice& notice) = 0;
    // Replaces the icon's tip (the text shown when the pointer rests on it).
    virtual void SetTip(std::string_view tip) = 0;
};

// Hears of the modal boxes that a window opens by itself (the course dialog's
// questions, messages and pickers), so that the main window opens none of its
// own on top of them.
class ModalBoxWatch {
public:
    virtual ~ModalBoxWatch() = default;
    virtual void BoxOpened() = 0;
    virtual void BoxClosed() = 0;
};

// Tells the watch that a box is open for as long as it lives.
class OpenBoxScope {
public:
    explicit OpenBoxScope(ModalBoxWatch& watch) : m_watch(watch) { m_watch.BoxOpened(); }
    ~OpenBoxScope() { m_watch.BoxClosed(); }
    OpenBoxScope(const OpenBoxScope&) = delete;
    OpenBoxScope& operator=(const OpenBoxScope&) = delete;

private:
    ModalBoxWatch& m_watch;
};

class ModalWindows {
public:
    virtual ~ModalWindows() = default;
    // Builds the course settings dialog (CourseDialog with a view) for the letter
    // over the program's open settings, runs it modally and returns when it has
    // closed, saved or cancelled. Each box and picker of the dialog is announced
    // to `watch` while it is open.
    virtual void RunCourseDialog(char courseLetter, settings::ProfileStore& store, ModalBoxWatch& watch) = 0;
    // Brings the open settings dialog of the course to the front.
    virtual void RaiseCourseDialog(char courseLetter) = 0;
    // Shows the version box modally: the program's icon, `text` and an OK button.
    virtual void RunVersionBox(std::string_view text) = 0;
};

class EventLoop {
public:
    virtual ~EventLoop() = default;
    // Sets where events go; null stops their delivery.
    virtual void Connect(MainWindowEvents* window) = 0;
    // Runs the main event loop until RequestQuit; returns at once when quitting was
    // requested before (for example during the start-up backups).
    virtual void RunEventLoop() = 0;
    // Ends the main event loop once the handler that asks has returned.
    virtual void RequestQuit() = 0;
};

// Everything together; a front end may implement all of it in one object.
struct FrontEnd {
    schedule::TimerService& timers;
    backup::EventPump& pump;  // hands one waiting event on during a folder copy
    MessageBoxes& boxes;
    TrayIcon& tray;
    ModalWindows& windows;
    EventLoop& loop;
};

}  // namespace harukopier::app
