#pragma once
// Answers the modal windows (message boxes, pickers) that a window of this
// thread opens: a second thread waits for a dialog-class window owned by the
// watched window, notes its caption and text, and presses the next button of
// the script. The window's own modal loop then ends as if a user had clicked.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace harukopier::win32test {

struct AnsweredWindow {
    std::wstring caption;
    std::wstring text;  // a message box's text; empty for other dialogs
    int pressed = 0;    // the button id the answerer pressed
};

class ModalAnswerer {
public:
    // `owner` is the window whose boxes are answered; `answers` are button ids
    // (IDYES, IDNO, IDOK, IDCANCEL) used in turn, one per window.
    explicit ModalAnswerer(HWND owner, std::deque<int> answers = {})
        : m_owner(owner), m_answers(std::move(answers)), m_thread([this] { Run(); }) {}
    ~ModalAnswerer() {
        m_stop = true;
        m_thread.join();
    }
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    void Add(int answer) {
        const std::scoped_lock lock(m_mutex);
        m_answers.push_back(answer);
    }
    std::vector<AnsweredWindow> answered() const {
        const std::scoped_lock lock(m_mutex);
        return m_answered;
    }
    std::vector<std::wstring> texts() const {
        std::vector<std::wstring> all;
        for (const AnsweredWindow& window : answered()) {
            all.push_back(window.text);
        }
        return all;
    }

private:
    static std::wstring TextOf(HWND window) {
        std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
        text.resize(
            static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    // A visible dialog-class window owned by the watched window, other than itself.
    HWND FindOwnedDialog() const {
        HWND window = nullptr;
        while ((window = ::FindWindowExW(nullptr, window, L"#32770", nullptr)) != nullptr) {
            if (window != m_owner && ::GetWindow(window, GW_OWNER) == m_owner && ::IsWindowVisible(window)) {
                return window;
            }
        }
        return nullptr;
    }

    void Run() {
        using namespace std::chrono_literals;
        HWND last = nullptr;
        while (!m_stop) {
            HWND box = FindOwnedDialog();
            if (box == nullptr || box == last) {
                std::this_thread::sleep_for(20ms);
                continue;
            }
            AnsweredWindow seen;
            seen.caption = TextOf(box);
            // A message box's text is its static with id 0xFFFF.
            if (HWND text = ::GetDlgItem(box, 0xFFFF)) {
                seen.text = TextOf(text);
            }
            {
                const std::scoped_lock lock(m_mutex);
                if (!m_answers.empty()) {
                    seen.pressed = m_answers.front();
                    m_answers.pop_front();
                } else {
                    seen.pressed = ::GetDlgItem(box, IDYES) != nullptr ? IDYES : IDOK;
                }
                m_answered.push_back(seen);
            }
            last = box;
            ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(seen.pressed, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(box, seen.pressed)));
        }
    }

    HWND m_owner;
    mutable std::mutex m_mutex;
    std::deque<int> m_answers;
    std::vector<AnsweredWindow> m_answered;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace harukopier::win32test
