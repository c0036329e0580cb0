#include "shell/qt/qt_tray.h"

#include <QAction>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QGuiApplication>
#include <QMenu>
#include <algorithm>
#include <optional>
#include <utility>

#include "shell/qt/desktop_notices.h"
#include "shell/qt/display.h"
#include "shell/qt/qt_child.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/startup_note.h"

namespace harukopier::shell::qt {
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

// Whether Qt shows the icon as a StatusNotifierItem. Qt's desktop platforms do
// so when a StatusNotifierItem host (the panel) has registered with the watcher
// at the moment the icon is made; this asks the watcher the same question.
bool ShownAsStatusNotifierItem() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (IsHeadlessPlatform(QGuiApplication::platformName()) || !bus.isConnected()) {
        return false;
    }
    QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                           QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.kde.StatusNotifierWatcher"), bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

// Makes `menu` show `items`. A menu that has the same shape already keeps its
// actions (a panel that has read the menu keeps addressing the same items).
void FillMenu(QMenu& menu, std::span<const app::MenuItem> items) {
    QList<QAction*> actions = menu.actions();
    const bool sameShape = actions.size() == static_cast<qsizetype>(items.size()) &&
                           std::equal(items.begin(), items.end(), actions.cbegin(),
                                      [](const app::MenuItem& item, const QAction* action) {
                                          return item.separator() == action->isSeparator();
                                      });
    if (!sameShape) {
        menu.clear();
        for (const app::MenuItem& item : items) {
            if (item.separator()) {
                menu.addSeparator();
            } else {
                menu.addAction(QString());
            }
        }
        actions = menu.actions();
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const app::MenuItem& item = items[i];
        QAction* action = actions[static_cast<qsizetype>(i)];
        if (item.separator()) {
            continue;
        }
        action->setText(ToQString(item.text));
        action->setData(static_cast<qsizetype>(i));
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
}

}  // namespace

std::unique_ptr<QMenu> BuildPopupMenu(std::span<const app::MenuItem> items) {
    auto menu = std::make_unique<QMenu>();
    FillMenu(*menu, items);
    return menu;
}

QtTray::QtTray(EventTarget& target, QIcon icon, std::string programName)
    : m_target(target),
      m_iconImage(std::move(icon)),
      m_programName(std::move(programName)),
      m_notices(std::make_unique<DesktopNotices>(
          ToQString(m_programName),
          [this](const QString& title, const QString& text, bool warning, const QString& openOnClick) {
              m_balloonOpens = openOnClick;
              ShowBalloon(title, text, warning);
          })) {
    connect(this, &QtTray::panelCommandChosen, this, &QtTray::OnPanelCommand, Qt::QueuedConnection);
}

QtTray::~QtTray() = default;

void QtTray::OnPanelItemChosen(const QAction* action) {
    const auto place = static_cast<std::size_t>(action->data().toLongLong());
    if (place >= m_panelCommands.size() || !m_panelCommands[place]) {
        return;
    }
    // Handed on from the event loop, not inside the panel's call: a command may open a dialog.
    m_chosenPanelCommands.push_back(*m_panelCommands[place]);
    emit panelCommandChosen();
}

void QtTray::OnPanelCommand() {
    if (m_chosenPanelCommands.empty()) {
        return;
    }
    const app::Command command = m_chosenPanelCommands.front();
    m_chosenPanelCommands.pop_front();
    m_target.Deliver("トレイアイコンのメニュー",
                     [command](app::MainWindowEvents& window) { window.OnCommand(command); });
}

void QtTray::AddTrayIcon(std::string_view tip) {
    if (m_icon) {
        return;
    }
    m_icon = MakeChild<QSystemTrayIcon>(m_iconImage, this);
    m_icon->setToolTip(ToQString(tip));
    connect(m_icon, &QSystemTrayIcon::activated, this, &QtTray::OnActivated, Qt::QueuedConnection);
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, [this] {
        if (!m_balloonOpens.isEmpty()) {
            OpenWithDesktop(m_balloonOpens);
        }
    });
    m_icon->show();
    if (ShownAsStatusNotifierItem()) {
        m_panelMenu = std::make_unique<QMenu>();
        connect(m_panelMenu.get(), &QMenu::aboutToShow, this, &QtTray::OnPanelMenuAboutToShow);
        connect(m_panelMenu.get(), &QMenu::triggered, this, &QtTray::OnPanelItemChosen);
        m_icon->setContextMenu(m_panelMenu.get());
        OnPanelMenuAboutToShow();  // a panel may read the menu before it ever opens it
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        PrintNoTrayNote(NoTrayReason::NoTrayService, m_programName);
    }
}

void QtTray::RemoveTrayIcon() {
    if (!m_icon) {
        return;  // removed already (exit, then the window's end)
    }
    m_icon->hide();
    m_icon->setContextMenu(nullptr);
    m_icon->deleteLater();
    m_icon = nullptr;
    if (m_panelMenu) {
        m_panelMenu.release()->deleteLater();
    }
}

void QtTray::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    const std::optional<app::TrayClick> click = ClickFor(reason);
    if (!click) {
        return;
    }
    m_target.Deliver("トレイアイコン",
                     [click](app::MainWindowEvents& window) { window.OnTrayClick(*click); });
}

void QtTray::OnPanelMenuAboutToShow() {
    // The panel opens the menu: the main window fills it as it fills the popup menu.
    m_fillingPanelMenu = true;
    m_target.Deliver("トレイアイコン",
                     [](app::MainWindowEvents& window) { window.OnTrayClick(app::TrayClick::Context); });
    m_fillingPanelMenu = false;
}

std::optional<app::Command> QtTray::ShowPopupMenu(std::span<const app::MenuItem> items) {
    if (m_fillingPanelMenu && m_panelMenu) {
        FillMenu(*m_panelMenu, items);
        m_panelCommands.clear();
        for (const app::MenuItem& item : items) {
            m_panelCommands.push_back(item.command);
        }
        return std::nullopt;  // the panel shows it; a chosen item comes later
    }
    const std::unique_ptr<QMenu> menu = BuildPopupMenu(items);
    emit popupMenuShown(menu.get());
    const QAction* chosen = menu->exec(QCursor::pos());
    if (chosen == nullptr) {
        return std::nullopt;
    }
    const auto place = static_cast<std::size_t>(chosen->data().toLongLong());
    return place < items.size() ? items[place].command : std::nullopt;
}

void QtTray::SetTip(std::string_view tip) {
    if (m_icon) {
        m_icon->setToolTip(ToQString(tip));
    }
}

void QtTray::ShowNotice(const app::Notice& notice) {
    if (m_icon) {
        m_notices->Show(ToQString(notice.title), ToQString(notice.text),
                        notice.icon == app::NoticeIcon::Warning, ToQString(notice.openOnClick));
    }
}

void QtTray::ShowBalloon(const QString& title, const QString& text, bool warning) {
    if (m_icon) {
        m_icon->showMessage(title, text, warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information,
                            15000);
    }
}

}  // namespace harukopier::shell::qt
