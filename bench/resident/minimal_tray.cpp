// The peer of the resident benchmark: the least a Qt program with a tray icon
// costs while it waits (an icon, a tool tip, a one-item menu, the event loop).

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0xD9, 0x4F, 0x86));
    QSystemTrayIcon tray{QIcon(pixmap)};
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    tray.setContextMenu(&menu);
    tray.setToolTip(QStringLiteral("minimal"));
    tray.show();
    return QApplication::exec();
}
