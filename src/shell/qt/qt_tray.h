#pragma once
// The tray icon on QSystemTrayIcon. Each activation goes to the main window as
// its click kind (OnTrayClick): the context click opens the popup menu there; the
// primary and double clicks are passed on too and do nothing there. Clicks are handed on
// from the event loop, not from inside the icon's own signal, so that a command
// that removes the icon (exit) never deletes it under its own feet.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <memory>
#include <span>
#include <string>

#include "app/front_end.h"
#include "shell/qt/event_target.h"

class QMenu;

namespace harukopier::shell {

// The popup menu for `items`: each command carries its id as the action's data;
// checked items show a check mark.
std::unique_ptr<QMenu> BuildPopupMenu(std::span<const app::MenuItem> items);

class QtTray final : public QObject, public app::TrayIcon {
    Q_OBJECT
public:
    QtTray(EventTarget& target, QIcon icon, std::string programName);

    void AddTrayIcon(std::string_view tip) override;
    void RemoveTrayIcon() override;
    int ShowPopupMenu(std::span<const app::MenuItem> items) override;
    void ShowNotice(const app::Notice& notice) override;
    void SetTip(std::string_view tip) override;

    // The icon while it is added; nullptr otherwise.
    QSystemTrayIcon* icon() const { return m_icon; }

signals:
    // The popup menu is about to run (tests pick an item through it).
    void popupMenuShown(QMenu* menu);

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

    EventTarget& m_target;
    QIcon m_iconImage;
    std::string m_programName;
    QPointer<QSystemTrayIcon> m_icon;
};

}  // namespace harukopier::shell
