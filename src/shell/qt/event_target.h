#pragma once
// Where the front end's events go: the main window's handlers once TrayProgram has
// connected them, nowhere before and after. Every delivery runs inside the slot
// barrier, so nothing the core throws reaches Qt's event loop.

#include <functional>

#include "app/front_end.h"
#include "app/guarded_call.h"

namespace harukopier::shell::qt {

class EventTarget {
public:
    void Connect(app::MainWindowEvents* window) { m_window = window; }
    bool connected() const { return m_window != nullptr; }

    // Calls `handler` with the connected window; nothing when none is connected.
    void Deliver(const char* what, const std::function<void(app::MainWindowEvents&)>& handler) {
        app::MainWindowEvents* window = m_window;
        if (window != nullptr) {
            app::GuardCall(what, [&] { handler(*window); });
        }
    }

private:
    app::MainWindowEvents* m_window = nullptr;
};

}  // namespace harukopier::shell::qt
