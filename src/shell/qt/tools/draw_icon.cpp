// Writes the program icon as <folder>/harukopier-<size>.png for each size given
// (default 16 32 48 64 128 256), and all of them together as
// <folder>/harukopier.ico (PNG images inside an icon directory, as Windows reads
// them). The desktop entry, the package and the Windows resources use these.

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "shell/qt/program_icon.h"

namespace {

void AppendLittleEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

// An .ico file: a 6-byte header, a 16-byte entry per image, then the PNG images.
bool WriteIco(const QString& file, const std::vector<QByteArray>& pngs, const std::vector<int>& sizes) {
    QByteArray out;
    AppendLittleEndian(out, 0, 2);  // reserved
    AppendLittleEndian(out, 1, 2);  // type: icon
    AppendLittleEndian(out, static_cast<quint32>(pngs.size()), 2);
    quint32 offset = 6 + 16 * static_cast<quint32>(pngs.size());
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        const quint32 side = sizes[i] >= 256 ? 0 : static_cast<quint32>(sizes[i]);  // 0 means 256
        AppendLittleEndian(out, side, 1);
        AppendLittleEndian(out, side, 1);
        AppendLittleEndian(out, 0, 1);   // no palette
        AppendLittleEndian(out, 0, 1);   // reserved
        AppendLittleEndian(out, 1, 2);   // colour planes
        AppendLittleEndian(out, 32, 2);  // bits per pixel
        AppendLittleEndian(out, static_cast<quint32>(pngs[i].size()), 4);
        AppendLittleEndian(out, offset, 4);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs) {
        out.append(png);
    }
    QFile ico(file);
    return ico.open(QIODevice::WriteOnly) && ico.write(out) == out.size();
}

}  // namespace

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
    QStringList sizes = args.mid(2);
    if (sizes.isEmpty()) {
        sizes = {QStringLiteral("16"), QStringLiteral("32"),  QStringLiteral("48"),
                 QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256")};
    }
    std::vector<QByteArray> pngs;
    std::vector<int> icoSizes;
    for (const QString& text : sizes) {
        const int size = text.toInt();
        const QString file = folder.filePath(QStringLiteral("harukopier-%1.png").arg(size));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (size <= 0 || !harukopier::shell::DrawProgramIcon(size).save(&buffer, "PNG")) {
            (void)std::fprintf(stderr, "cannot draw the %d-pixel icon\n", size);
            return 1;
        }
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size()) {
            (void)std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        if (size <= 256) {
            pngs.push_back(png);
            icoSizes.push_back(size);
        }
    }
    const QString ico = folder.filePath(QStringLiteral("harukopier.ico"));
    if (!WriteIco(ico, pngs, icoSizes)) {
        (void)std::fprintf(stderr, "cannot write %s\n", qPrintable(ico));
        return 1;
    }
    return 0;
}
