#pragma once
// The tray icon on QSystemTrayIcon. Each activation goes to the main window as
// its click kind (OnTrayClick): the context click opens the popup menu there; the
// primary and double clicks are passed on too and do nothing there. Clicks are handed on
// from the event loop, not from inside the icon's own signal, so that a command
// that removes the icon (exit) never deletes it under its own feet.
//
// Where Qt shows the icon as a StatusNotifierItem (KDE Plasma, GNOME with the
// AppIndicator extension, most Wayland desktops), the desktop's panel draws the
// menu itself from the menu the icon exports over D-Bus: before the panel shows
// it, the main window fills it as it would fill the popup menu (check marks of
// that moment), and a chosen item comes to the main window as its command.
//
// Notices go to the desktop's notification service; a click on one opens its
// file (the run log) with the desktop's default program.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/front_end.h"
#include "shell/qt/event_target.h"

class QAction;
class QMenu;

namespace harukopier::shell::qt {

class DesktopNotices;

// The popup menu for `items`: each action carries its item's place in `items` as
// its data; checked items show a check mark.
std::unique_ptr<QMenu> BuildPopupMenu(std::span<const app::MenuItem> items);

class QtTray final : public QObject, public app::TrayIcon {
    Q_OBJECT
public:
    QtTray(EventTarget& target, QIcon icon, std::string programName);
    ~QtTray() override;

    void AddTrayIcon(std::string_view tip) override;
    void RemoveTrayIcon() override;
    std::optional<app::Command> ShowPopupMenu(std::span<const app::MenuItem> items) override;
    void ShowNotice(const app::Notice& notice) override;
    void SetTip(std::string_view tip) override;

    // The icon while it is added; nullptr otherwise.
    QSystemTrayIcon* icon() const { return m_icon; }
    // The menu the panel shows, when the icon is a StatusNotifierItem; nullptr otherwise.
    QMenu* panelMenu() const { return m_panelMenu.get(); }

signals:
    // The popup menu is about to run (tests pick an item through it).
    void popupMenuShown(QMenu* menu);
    // An item of the panel's menu was chosen (handled once the panel's call has returned).
    void panelCommandChosen();

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void OnPanelMenuAboutToShow();
    void OnPanelItemChosen(const QAction* action);
    void OnPanelCommand();
    void ShowBalloon(const QString& title, const QString& text, bool warning);

    EventTarget& m_target;
    QIcon m_iconImage;
    std::string m_programName;
    QPointer<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_panelMenu;
    std::vector<std::optional<app::Command>> m_panelCommands;  // of the panel menu's items, in order
    std::deque<app::Command> m_chosenPanelCommands;            // chosen, not yet handed on
    bool m_fillingPanelMenu = false;                           // the main window is filling the panel's menu
    std::unique_ptr<DesktopNotices> m_notices;
    QString m_balloonOpens;  // the file that a click on the latest balloon opens
};

}  // namespace harukopier::shell::qt
