#pragma once
// The modal boxes that the Qt front end shows: message boxes and the two pickers,
// each on top of a given window. The core's MessageBoxes requests (of the main
// window and of the course dialog) end here, and so do the dialog's pickers.
// Windows and handlers take this interface so tests can answer in their place;
// QtModalBoxes shows the real ones.

#include <QString>
#include <QStringList>
#include <optional>

#include "ui/interfaces/message_boxes.h"

class QWidget;

namespace harukopier::shell::qt {

using ui::BoxAnswer;
using ui::BoxButtons;
using ui::BoxIcon;

class ModalBoxes {
public:
    virtual ~ModalBoxes() = default;

    // A modal box captioned `caption`. A Yes/No box closed without a choice
    // answers No.
    virtual BoxAnswer Message(QWidget* parent, const QString& caption, const QString& text,
                              BoxButtons buttons, BoxIcon icon) = 0;

    // Several existing files; nullopt when cancelled.
    virtual std::optional<QStringList> PickFiles(QWidget* parent, const QString& title) = 0;

    // One folder, without a trailing separator (except "/"); nullopt when cancelled.
    virtual std::optional<QString> PickFolder(QWidget* parent, const QString& title) = 0;
};

}  // namespace harukopier::shell::qt
