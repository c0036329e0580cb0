#pragma once
// The version box: the program's icon, one line of text and an OK button, laid
// out as the 235 × 55 dialog-unit template places them. OK, Esc and the close box
// close it; it changes nothing.

#include <QDialog>
#include <QString>

namespace harukopier::shell::qt {

class AboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(const QString& text, QWidget* parent = nullptr);
};

}  // namespace harukopier::shell::qt
