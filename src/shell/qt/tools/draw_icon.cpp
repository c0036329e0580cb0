// Writes the program icon as <folder>/harukopier-<size>.png for each size given
// (default 16 32 48 64 128 256), for the desktop entry and the package. The
// Windows icon is written by resources/tools/write_windows_icon.cpp.

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "shell/qt/program_icon.h"

// Exits with 2 for a missing folder argument, 1 for the first failure and 0 when all icons are
// written. A failure ends the run at once, and icons written before it stay in the folder.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        (void)std::fprintf(stderr, "usage: harukopier_draw_icon <folder> [size ...]\n");
        return 2;
    }
    const QDir folder(args.at(1));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        (void)std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    // Skips the program name and the folder; with no sizes given the list is empty.
    QStringList sizes = args.mid(2);
    if (sizes.isEmpty()) {
        sizes = {QStringLiteral("16"), QStringLiteral("32"),  QStringLiteral("48"),
                 QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256")};
    }
    for (const QString& text : sizes) {
        // toInt gives 0 for text that is not a number, so "abc" is refused by the same size check
        // as "-5", before anything is drawn.
        const int size = text.toInt();
        const QString file = folder.filePath(QStringLiteral("harukopier-%1.png").arg(size));
        // Encoded in memory first, so an icon that cannot be drawn leaves no empty file behind.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (size <= 0 || !harukopier::shell::qt::DrawProgramIcon(size).save(&buffer, "PNG")) {
            (void)std::fprintf(stderr, "cannot draw the %d-pixel icon\n", size);
            return 1;
        }
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size()) {
            (void)std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
