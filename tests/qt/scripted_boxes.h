#pragma once
// Modal boxes that answer from a script instead of waiting for a user, and
// remember what they were asked. Unscripted questions answer Yes, OK boxes Ok,
// pickers cancel.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "shell/qt/modal_boxes.h"

namespace harukopier::qttest {

struct AskedBox {
    QString caption;
    QString text;
    shell::qt::BoxButtons buttons;
    shell::qt::BoxIcon icon;
};

class ScriptedBoxes final : public shell::qt::ModalBoxes {
public:
    shell::qt::BoxAnswer Message(QWidget* /*parent*/, const QString& caption, const QString& text,
                                 shell::qt::BoxButtons buttons, shell::qt::BoxIcon icon) override {
        asked.push_back({caption, text, buttons, icon});
        if (whileAsked) {
            whileAsked();
        }
        if (buttons == shell::qt::BoxButtons::Ok) {
            return shell::qt::BoxAnswer::Ok;
        }
        if (answers.empty()) {
            return shell::qt::BoxAnswer::Yes;
        }
        const shell::qt::BoxAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::optional<QStringList> PickFiles(QWidget* /*parent*/, const QString& title) override {
        pickerTitles.push_back(title);
        return std::exchange(nextFiles, std::nullopt);
    }

    std::optional<QString> PickFolder(QWidget* /*parent*/, const QString& title) override {
        pickerTitles.push_back(title);
        return std::exchange(nextFolder, std::nullopt);
    }

    QStringList askedTexts() const {
        QStringList texts;
        for (const AskedBox& box : asked) {
            texts.push_back(box.text);
        }
        return texts;
    }

    std::function<void()> whileAsked;          // runs inside every message box, as its loop would
    std::deque<shell::qt::BoxAnswer> answers;  // for Yes/No boxes, in order
    std::vector<AskedBox> asked;
    std::optional<QStringList> nextFiles;
    std::optional<QString> nextFolder;
    QStringList pickerTitles;
};

}  // namespace harukopier::qttest
