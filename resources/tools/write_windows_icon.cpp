// Writes the program's Windows icon (resource 142): the icon that the Qt program
// draws, at 16, 20, 24, 32, 48 and 256 pixels, in one .ico file. The small sizes
// are 32-bit bitmaps with an alpha channel and a transparency mask, which every
// Windows loader and the resource compiler handle; the 256-pixel image is PNG,
// as Windows expects for that size.
//
// usage: harukopier_write_windows_icon <file.ico>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "shell/qt/program_icon.h"

namespace {

constexpr std::array<int, 6> kSizes = {16, 20, 24, 32, 48, 256};
constexpr int kPngFrom = 256;  // sizes from here on are stored as PNG

void AppendLittleEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

// A bottom-up 32-bit DIB as icons hold it: the header gives twice the height
// (colour rows, then the one-bit mask rows), pixels in BGRA with straight alpha,
// and a mask bit set where the pixel is fully transparent.
QByteArray IconBitmap(const QImage& drawn) {
    const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    const int side = image.width();
    const int maskStride = ((side + 31) / 32) * 4;  // mask rows are padded to 32 bits
    const auto colourBytes = static_cast<quint32>(side * side * 4);
    const auto maskBytes = static_cast<quint32>(maskStride * side);
    QByteArray out;
    AppendLittleEndian(out, 40, 4);  // BITMAPINFOHEADER size
    AppendLittleEndian(out, static_cast<quint32>(side), 4);
    AppendLittleEndian(out, static_cast<quint32>(2 * side), 4);
    AppendLittleEndian(out, 1, 2);   // planes
    AppendLittleEndian(out, 32, 2);  // bits per pixel
    AppendLittleEndian(out, 0, 4);   // no compression
    AppendLittleEndian(out, colourBytes + maskBytes, 4);
    AppendLittleEndian(out, 0, 4 * 4);  // resolution and palette: unused
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) {
            const QRgb pixel = image.pixel(x, y);
            out.append(static_cast<char>(qBlue(pixel)));
            out.append(static_cast<char>(qGreen(pixel)));
            out.append(static_cast<char>(qRed(pixel)));
            out.append(static_cast<char>(qAlpha(pixel)));
        }
    }
    for (int y = side - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < side; ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) {
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.append(row);
    }
    return out;
}

QByteArray IconPng(const QImage& drawn) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!drawn.save(&buffer, "PNG")) {
        return {};
    }
    return png;
}

// An .ico file: a 6-byte header, a 16-byte entry per image, then the images.
QByteArray IcoFile(const std::vector<QByteArray>& images) {
    QByteArray out;
    AppendLittleEndian(out, 0, 2);  // reserved
    AppendLittleEndian(out, 1, 2);  // type: icon
    AppendLittleEndian(out, static_cast<quint32>(images.size()), 2);
    auto offset = static_cast<quint32>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = kSizes.at(i);
        const quint32 side = size >= 256 ? 0 : static_cast<quint32>(size);  // 0 means 256
        AppendLittleEndian(out, side, 1);
        AppendLittleEndian(out, side, 1);
        AppendLittleEndian(out, 0, 1);   // no palette
        AppendLittleEndian(out, 0, 1);   // reserved
        AppendLittleEndian(out, 1, 2);   // colour planes
        AppendLittleEndian(out, 32, 2);  // bits per pixel
        AppendLittleEndian(out, static_cast<quint32>(images[i].size()), 4);
        AppendLittleEndian(out, offset, 4);
        offset += static_cast<quint32>(images[i].size());
    }
    for (const QByteArray& image : images) {
        out.append(image);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        (void)std::fprintf(stderr, "usage: harukopier_write_windows_icon <file.ico>\n");
        return 2;
    }
    std::vector<QByteArray> images;
    for (const int size : kSizes) {
        const QImage drawn = harukopier::shell::qt::DrawProgramIcon(size);
        QByteArray image = size >= kPngFrom ? IconPng(drawn) : IconBitmap(drawn);
        if (drawn.isNull() || image.isEmpty()) {
            (void)std::fprintf(stderr, "cannot draw the %d-pixel icon\n", size);
            return 1;
        }
        images.push_back(std::move(image));
    }
    const QByteArray ico = IcoFile(images);
    QFile out(args.at(1));
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size() || !out.flush()) {
        (void)std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(args.at(1)),
                           qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
