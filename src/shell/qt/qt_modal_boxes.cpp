#include "shell/qt/qt_modal_boxes.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "shell/qt/program_icon.h"

namespace harukopier::shell {

BoxAnswer QtModalBoxes::Message(QWidget* parent, const QString& caption, const QString& text,
                                BoxButtons buttons, BoxIcon icon) {
    QMessageBox box(icon == BoxIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning, caption, text,
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowIcon(ProgramIcon());
    if (buttons == BoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int chosen = box.exec();
    if (buttons == BoxButtons::Ok) {
        return BoxAnswer::Ok;
    }
    return chosen == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

std::optional<QStringList> QtModalBoxes::PickFiles(QWidget* parent, const QString& title) {
    QStringList files = QFileDialog::getOpenFileNames(parent, title);
    if (files.isEmpty()) {
        return std::nullopt;
    }
    for (QString& file : files) {
        file = QDir::toNativeSeparators(file);
    }
    return files;
}

std::optional<QString> QtModalBoxes::PickFolder(QWidget* parent, const QString& title) {
    const QString folder =
        QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    QString path = QDir::toNativeSeparators(folder);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

}  // namespace harukopier::shell
