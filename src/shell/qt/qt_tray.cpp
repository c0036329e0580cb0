#include "shell/qt/qt_tray.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <optional>
#include <utility>

#include "shell/qt/qt_child.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/startup_note.h"

namespace harukopier::shell {
namespace {

// The click kind of a Qt activation; nullopt for activations the main window
// does not hear of (the middle button, unknown reasons).
std::optional<app::TrayClick> ClickFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Context:
            return app::TrayClick::Context;
        case QSystemTrayIcon::Trigger:
            return app::TrayClick::Primary;
        case QSystemTrayIcon::DoubleClick:
            return app::TrayClick::Double;
        case QSystemTrayIcon::MiddleClick:
        case QSystemTrayIcon::Unknown:
            break;
    }
    return std::nullopt;
}

}  // namespace

QtTray::QtTray(EventTarget& target, QIcon icon, std::string programName)
    : m_target(target), m_iconImage(std::move(icon)), m_programName(std::move(programName)) {}

void QtTray::AddTrayIcon(std::string_view tip) {
    if (m_icon) {
        return;
    }
    m_icon = MakeChild<QSystemTrayIcon>(m_iconImage, this);
    m_icon->setToolTip(ToQString(tip));
    connect(m_icon, &QSystemTrayIcon::activated, this, &QtTray::OnActivated, Qt::QueuedConnection);
    m_icon->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        PrintNoTrayNote(NoTrayReason::NoTrayService, m_programName);
    }
}

void QtTray::RemoveTrayIcon() {
    if (!m_icon) {
        return;  // removed already (exit, then the window's end)
    }
    m_icon->hide();
    m_icon->deleteLater();
    m_icon = nullptr;
}

void QtTray::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    const std::optional<app::TrayClick> click = ClickFor(reason);
    if (!click) {
        return;
    }
    m_target.Deliver("トレイアイコン",
                     [click](app::MainWindowEvents& window) { window.OnTrayClick(*click); });
}

std::unique_ptr<QMenu> BuildPopupMenu(std::span<const app::MenuItem> items) {
    auto menu = std::make_unique<QMenu>();
    for (const app::MenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(ToQString(item.text));
        action->setData(item.commandId);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    return menu;
}

int QtTray::ShowPopupMenu(std::span<const app::MenuItem> items) {
    const std::unique_ptr<QMenu> menu = BuildPopupMenu(items);
    emit popupMenuShown(menu.get());
    const QAction* chosen = menu->exec(QCursor::pos());
    return chosen == nullptr ? 0 : chosen->data().toInt();
}

void QtTray::SetTip(std::string_view tip) {
    if (m_icon) {
        m_icon->setToolTip(ToQString(tip));
    }
}

void QtTray::ShowNotice(const app::Notice& notice) {
    if (m_icon) {
        m_icon->showMessage(ToQString(notice.title), ToQString(notice.text), QSystemTrayIcon::Warning, 15000);
    }
}

}  // namespace harukopier::shell
