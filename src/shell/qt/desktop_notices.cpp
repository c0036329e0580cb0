/*
 * Shows notices through the notification service on the session bus, or through the caller's
 * fallback when there is no bus or the call fails. Show sends the call without waiting; the reply
 * brings the notice's id, under which m_openOnClick keeps the file to open. A click on the notice
 * looks that id up, and the closing signal removes it.
 */
#include "shell/qt/desktop_notices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>
#include <QVariantMap>
#include <cstdio>
#include <utility>

#include "app/guarded_call.h"
#include "shell/qt/qt_child.h"
#include "shell/qt/qt_text.h"

namespace harukopier::shell::qt {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action that a click on the notice's body invokes.
const QString kDefaultAction = QStringLiteral("default");
constexpr int kShownMs = 15000;

}  // namespace

bool OpenWithDesktop(const QString& file) {
    // fromLocalFile treats the text as a path, so a "#" or "%" in a file name stays part of the
    // name.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        return true;
    }
    (void)std::fprintf(stderr, "Harukopier: %s could not be opened\n", qUtf8Printable(file));
    return false;
}

DesktopNotices::DesktopNotices(QString appName, Fallback fallback, QObject* parent)
    : QObject(parent), m_appName(std::move(appName)), m_fallback(std::move(fallback)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus no signal can arrive either, so m_connected is not set here and Show turns to
    // the fallback.
    if (!bus.isConnected()) {
        return;
    }
    m_connected = true;
    // The slot is matched by its text at run time, so its name and parameter types must agree with
    // OnActionInvoked and with the signal's arguments.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(OnClosed(uint, uint)));
}

void DesktopNotices::Show(const QString& title, const QString& text, bool warning,
                          const QString& openOnClick) {
    if (!m_connected) {
        m_fallback(title, text, warning, openOnClick);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QStringList actions;
    if (!openOnClick.isEmpty()) {
        // The service reads actions as pairs of key and label, so these two entries make one
        // action.
        actions << kDefaultAction << QStringLiteral("実行ログを開く");
    }
    QVariantMap hints;
    // The service expects urgency as a byte, hence uchar: 1 is normal and 0 is low.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(warning ? 1 : 0));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("harukopier"));
    // Notify fixes the order and types of these arguments. uint{0} replaces no earlier notice, and
    // the last value is in milliseconds, so 15000 is 15 seconds.
    call << m_appName << uint{0}
         << (warning ? QStringLiteral("dialog-warning") : QStringLiteral("dialog-information")) << title
         << text << actions << hints << kShownMs;
    auto* watcher = MakeChild<QDBusPendingCallWatcher>(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, text, warning, openOnClick](QDBusPendingCallWatcher* finished) {
                // The watcher is still emitting this signal, so it is deleted later and not here.
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    // No notification service on this desktop: the balloon by the icon.
                    app::GuardCall("通知", [&] { m_fallback(title, text, warning, openOnClick); });
                    return;
                }
                if (!openOnClick.isEmpty()) {
                    m_openOnClick[reply.value()] = openOnClick;
                }
            });
}

void DesktopNotices::OnActionInvoked(uint id, const QString& action) {
    const auto it = m_openOnClick.find(id);
    // The signal can also concern other programs' notices; their ids are not in the map and are
    // ignored.
    if (it == m_openOnClick.end() || action != kDefaultAction) {
        return;
    }
    OpenWithDesktop(it->second);
}

void DesktopNotices::OnClosed(uint id, uint /*reason*/) {
    // Erasing an id that was not kept does nothing, so notices without a file need no check.
    m_openOnClick.erase(id);
}

}  // namespace harukopier::shell::qt
