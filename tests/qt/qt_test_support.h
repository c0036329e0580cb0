#pragma once
// Helpers for the Qt tests: clicking a control of the course dialog as a user
// does, and acting on a modal window once its nested event loop runs.

#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace harukopier::qttest {

// A left click in the middle of the widget.
inline void Click(QWidget* widget) {
    QVERIFY(widget != nullptr);
    QVERIFY2(widget->isVisible(), "a user can click only what is shown");
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// A click on tab `index` of the tab widget, as a user selects a page.
inline void ClickTab(QTabWidget* tabs, int index) {
    QVERIFY(tabs != nullptr);
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

// Runs `action` on the first active modal or popup widget of type T once one
// shows up (polling from the event loop, so it works inside exec()); gives up
// after `timeoutMs`. `done` turns true when the action ran.
template <class T>
void WhenShown(std::function<void(T*)> action, bool* done = nullptr, int timeoutMs = 20000) {
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action, done, timeoutMs] {
        QWidget* candidate = QApplication::activePopupWidget();
        if (qobject_cast<T*>(candidate) == nullptr) {
            candidate = QApplication::activeModalWidget();
        }
        if (T* widget = qobject_cast<T*>(candidate); widget != nullptr && widget->isVisible()) {
            timer->stop();
            timer->deleteLater();
            if (done != nullptr) {
                *done = true;
            }
            action(widget);
            return;
        }
        *waited += 20;
        if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

}  // namespace harukopier::qttest
