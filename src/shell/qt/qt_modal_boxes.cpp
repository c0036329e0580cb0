/*
 * Shows modal message boxes and file or folder pickers, each blocking its caller in a nested event
 * loop until the user answers. A message box reduces whatever way it was closed to a BoxAnswer.
 * The pickers return nullopt when nothing was chosen, otherwise paths with the platform's own
 * separators. Nothing is remembered between calls.
 */
#include "shell/qt/qt_modal_boxes.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "shell/qt/program_icon.h"

namespace harukopier::shell::qt {

namespace {

// Qt's own file dialog rather than the desktop's: it speaks the program's
// Japanese (from Qt's translation) on every desktop and in every locale.
constexpr QFileDialog::Options kPickerOptions = QFileDialog::DontUseNativeDialog;

}  // namespace

BoxAnswer QtModalBoxes::Message(QWidget* parent, const QString& caption, const QString& text,
                                BoxButtons buttons, BoxIcon icon) {
    QMessageBox box(icon == BoxIcon::Stop ? QMessageBox::Critical : QMessageBox::Warning, caption, text,
                    QMessageBox::NoButton, parent);
    // Qt would otherwise guess the format, and a text that looks like HTML would be rendered as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowIcon(ProgramIcon());
    // The program's boxes say はい / いいえ / OK whatever the locale and whether or
    // not Qt's translation is installed.
    if (buttons == BoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // button() finds a button only once setStandardButtons has created it, so the labels come
        // second.
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
        box.setDefaultButton(QMessageBox::Yes);
        // Escape and the window's close button count as No.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    }
    const int chosen = box.exec();
    // With OK as the sole button, every way of closing the box means the same, so `chosen` is not
    // looked at.
    if (buttons == BoxButtons::Ok) {
        return BoxAnswer::Ok;
    }
    return chosen == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

std::optional<QStringList> QtModalBoxes::PickFiles(QWidget* parent, const QString& title) {
    QStringList files =
        QFileDialog::getOpenFileNames(parent, title, QString(), QString(), nullptr, kPickerOptions);
    if (files.isEmpty()) {
        return std::nullopt;
    }
    for (QString& file : files) {
        file = QDir::toNativeSeparators(file);
    }
    return files;
}

std::optional<QString> QtModalBoxes::PickFolder(QWidget* parent, const QString& title) {
    const QString folder = QFileDialog::getExistingDirectory(parent, title, QString(),
                                                             kPickerOptions | QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    QString path = QDir::toNativeSeparators(folder);
    // The size test keeps the root folder: "/data/" becomes "/data", but "/" stays as it is.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

}  // namespace harukopier::shell::qt
