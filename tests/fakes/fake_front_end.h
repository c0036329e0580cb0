#pragma once
// A front end without a window system: records every call in order, keeps the
// armed timers, and lets a test script the answers of boxes and menus and what
// happens while a modal window is open or a folder copy hands events on.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/front_end.h"
#include "fakes/fake_timers.h"
#include "fakes/scripted_answers.h"

namespace harukopier::testing {

class FakeFrontEnd final : public schedule::TimerService,
                           public backup::EventPump,
                           public app::MessageBoxes,
                           public app::TrayIcon,
                           public app::ModalWindows,
                           public app::EventLoop {
public:
    app::FrontEnd frontEnd() { return {*this, *this, *this, *this, *this, *this}; }

    // --- what happened -------------------------------------------------------
    std::vector<std::string> calls;                 // "arm A interval 60000", "kill A day", "box ...", ...
    std::map<schedule::TimerId, int> armed;         // timer id -> period
    std::vector<app::MessageBoxRequest> boxes;      // every box, in order
    std::vector<std::vector<app::MenuItem>> menus;  // every popup menu, in order
    std::vector<app::Notice> notices;
    std::vector<std::string> tips;    // every tip set after the icon was added
    std::vector<char> courseDialogs;  // letters, in the order opened
    std::vector<char> raised;
    std::vector<std::string> versionBoxes;
    bool trayIconShown = false;
    bool quitRequested = false;
    int pumps = 0;
    int openBoxes = 0;
    int deepestBoxes = 0;
    app::MainWindowEvents* window = nullptr;

    // --- scripts ---------------------------------------------------------------
    std::deque<app::BoxAnswer> boxAnswers;  // default: Ok / Yes
    std::function<void(const app::MessageBoxRequest&)> whileBoxOpen;
    std::deque<app::Command> menuChoices;  // none left: closed without a choice
    std::function<void()> whileMenuOpen;
    std::function<void(char)> whileCourseDialogOpen;
    std::function<void()> onPump;
    std::function<void()> loopScript;  // what the main loop delivers

    // Qt delivers no tick of a timer inside that timer's own handler: such a tick
    // is held, and the timer, overdue by then, ticks once as soon as the handler
    // returns. With false, every tick is delivered, nested in its own handler or not.
    bool holdNestedTicks = true;
    int heldTicks = 0;  // ticks held because their timer's handler was running

    // Delivers a tick of an armed timer to the connected window.
    void Fire(schedule::TimerId id) {
        if (armed.count(id) == 0 || window == nullptr) {
            return;
        }
        if (holdNestedTicks &&
            std::find(m_runningTimers.begin(), m_runningTimers.end(), id) != m_runningTimers.end()) {
            ++heldTicks;
            m_overdue.push_back(id);
            return;
        }
        m_runningTimers.push_back(id);
        window->OnTimer(id);
        m_runningTimers.pop_back();
        if (std::erase(m_overdue, id) != 0) {
            calls.push_back("overdue tick " + TimerText(id));
            Fire(id);
        }
    }
    bool IsArmed(schedule::TimerId id) const { return armed.count(id) != 0; }
    int CountCalls(std::string_view prefix) const {
        int n = 0;
        for (const std::string& call : calls) {
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    // --- TimerService ---------------------------------------------------------
    void Arm(schedule::TimerId id, int periodMs) override {
        armed[id] = periodMs;
        calls.push_back("arm " + TimerText(id) + " " + std::to_string(periodMs));
    }
    void Kill(schedule::TimerId id) override {
        armed.erase(id);
        calls.push_back("kill " + TimerText(id));
    }

    // --- EventPump ----------------------------------------------------------------
    void PumpOne() override {
        ++pumps;
        if (onPump) {
            onPump();
        }
    }

    // --- MessageBoxes -----------------------------------------------------------
    app::BoxAnswer ShowMessageBox(const app::MessageBoxRequest& request) override {
        boxes.push_back(request);
        calls.push_back("box " + request.text);
        ++openBoxes;
        deepestBoxes = std::max(deepestBoxes, openBoxes);
        if (whileBoxOpen) {
            whileBoxOpen(request);
        }
        --openBoxes;
        return TakeAnswer(
            boxAnswers, request.buttons == app::BoxButtons::YesNo ? app::BoxAnswer::Yes : app::BoxAnswer::Ok);
    }

    // --- TrayIcon -----------------------------------------------------------------
    void AddTrayIcon(std::string_view tip) override {
        trayIconShown = true;
        calls.push_back("tray add " + std::string(tip));
    }
    void RemoveTrayIcon() override {
        trayIconShown = false;
        calls.push_back("tray remove");
    }
    std::optional<app::Command> ShowPopupMenu(std::span<const app::MenuItem> items) override {
        menus.emplace_back(items.begin(), items.end());
        calls.push_back("menu");
        if (whileMenuOpen) {
            whileMenuOpen();
        }
        if (menuChoices.empty()) {
            return std::nullopt;
        }
        const app::Command choice = menuChoices.front();
        menuChoices.pop_front();
        return choice;
    }
    void ShowNotice(const app::Notice& notice) override {
        notices.push_back(notice);
        calls.push_back(std::string("notice ") + notice.courseLetter);
    }
    void SetTip(std::string_view tip) override { tips.emplace_back(tip); }

    // --- ModalWindows -----------------------------------------------------------
    void RunCourseDialog(char courseLetter, settings::ProfileStore& /*store*/,
                         app::ModalBoxWatch& watch) override {
        courseDialogs.push_back(courseLetter);
        calls.push_back(std::string("course dialog ") + courseLetter);
        m_dialogWatches.push_back(&watch);
        if (whileCourseDialogOpen) {
            whileCourseDialogOpen(courseLetter);
        }
        m_dialogWatches.pop_back();
        calls.push_back(std::string("course dialog closed ") + courseLetter);
    }
    // A box of the innermost open course dialog (a question, a message, a picker),
    // announced as the real front ends announce it; `whileOpen` runs inside it.
    void DialogBox(const std::function<void()>& whileOpen) {
        ASSERT_FALSE(m_dialogWatches.empty()) << "no course dialog is open";
        app::ModalBoxWatch& watch = *m_dialogWatches.back();
        calls.push_back("dialog box");
        watch.BoxOpened();
        ++openBoxes;
        deepestBoxes = std::max(deepestBoxes, openBoxes);
        whileOpen();
        --openBoxes;
        watch.BoxClosed();
        calls.push_back("dialog box closed");
    }
    void RaiseCourseDialog(char courseLetter) override {
        raised.push_back(courseLetter);
        calls.push_back(std::string("raise ") + courseLetter);
    }
    void RunVersionBox(std::string_view text) override {
        versionBoxes.emplace_back(text);
        calls.push_back("version box");
    }

    // --- EventLoop ----------------------------------------------------------------
    void Connect(app::MainWindowEvents* target) override {
        window = target;
        calls.push_back(target ? "connect" : "disconnect");
    }
    void RunEventLoop() override {
        calls.push_back("loop");
        if (!quitRequested && loopScript) {
            loopScript();
        }
        calls.push_back("loop ended");
    }
    void RequestQuit() override {
        quitRequested = true;
        calls.push_back("quit");
    }

private:
    std::vector<schedule::TimerId> m_runningTimers;    // timers whose handler runs, outermost first
    std::vector<schedule::TimerId> m_overdue;          // timers that ticked inside their own handler
    std::vector<app::ModalBoxWatch*> m_dialogWatches;  // of the open course dialogs, outermost first
};

}  // namespace harukopier::testing
