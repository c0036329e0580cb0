#pragma once
// The real modal boxes: QMessageBox (warning or critical icon, OK or Yes/No) and
// QFileDialog for the pickers.

#include "shell/qt/modal_boxes.h"

namespace harukopier::shell::qt {

class QtModalBoxes final : public ModalBoxes {
public:
    BoxAnswer Message(QWidget* parent, const QString& caption, const QString& text, BoxButtons buttons,
                      BoxIcon icon) override;
    std::optional<QStringList> PickFiles(QWidget* parent, const QString& title) override;
    std::optional<QString> PickFolder(QWidget* parent, const QString& title) override;
};

}  // namespace harukopier::shell::qt
