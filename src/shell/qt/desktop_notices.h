#pragma once
// Desktop notifications through the freedesktop.org notification service on the
// session bus (what GNOME, KDE Plasma, Xfce and most desktops show), with a
// "default" action, so that a click on a notice reaches the program: the notice's
// file (the run log) then opens with the desktop's default program. Where no
// notification service answers, the caller's fallback shows the notice instead
// (Qt's own balloon beside the tray icon).

#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QDBusPendingCallWatcher;

namespace harukopier::shell::qt {

// Opens a local file with the desktop's default program (xdg-open on most
// desktops); false when that could not be started.
bool OpenWithDesktop(const QString& file);

class DesktopNotices final : public QObject {
    Q_OBJECT
public:
    // What to show when the notification service does not answer.
    using Fallback = std::function<void(const QString& title, const QString& text, bool warning,
                                        const QString& openOnClick)>;

    explicit DesktopNotices(QString appName, Fallback fallback, QObject* parent = nullptr);

    // Shows a notice; a click on it opens `openOnClick` (none when empty).
    void Show(const QString& title, const QString& text, bool warning, const QString& openOnClick);

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    QString m_appName;
    Fallback m_fallback;
    bool m_connected = false;
    std::map<uint, QString> m_openOnClick;  // by notification id, until it closes
};

}  // namespace harukopier::shell::qt
