/*
 * Paints the icon in layers on a fixed grid: tile, back sheet, front sheet, clock. Later shapes
 * cover earlier ones, so the order of the calls is part of the picture. A single scale on the
 * painter maps the grid to pixels, which lets the drawing functions ignore the requested size.
 */
#include "shell/qt/program_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>
#include <cmath>

namespace harukopier::shell::qt {
namespace {

// Every shape is given on a 64-unit grid and scaled to the requested size.
constexpr double kGrid = 64.0;

void DrawTile(QPainter& p) {
    QLinearGradient fill(0, 0, 0, kGrid);
    fill.setColorAt(0.0, QColor(0xF8, 0xA5, 0xC2));  // cherry blossom
    fill.setColorAt(1.0, QColor(0xD9, 0x4F, 0x86));
    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, 60, 60), 13, 13);
    p.fillPath(tile, fill);
    p.setPen(QPen(QColor(0xA8, 0x2E, 0x62), 1.5));
    p.drawPath(tile);
}

// Draws a sheet whose top right corner is cut off by 8 units, then its text lines.
void DrawSheet(QPainter& p, const QRectF& r, const QColor& paper) {
    QPainterPath sheet;
    const double fold = 8;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x6B, 0x1D, 0x40), 1.6));
    p.setBrush(paper);
    p.drawPath(sheet);
    p.setPen(QPen(QColor(0xC9, 0x8A, 0xA6), 2.0, Qt::SolidLine, Qt::RoundCap));
    // A height of 33 gives ceil(17 / 6) = 3 lines, at 12, 18 and 24 units below the top. Rounding
    // up this way keeps the last line more than 4 units above the bottom edge; a height of 16 or
    // less gives no lines.
    const int lines = static_cast<int>(std::ceil((r.height() - 16) / 6.0));
    for (int i = 0; i < lines; ++i) {
        const double y = r.top() + 12 + 6.0 * i;
        p.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 6, y));
    }
}

void DrawClock(QPainter& p) {
    const QPointF centre(45, 45);
    p.setPen(QPen(QColor(0x1F, 0x5E, 0x3B), 2.2));
    p.setBrush(QColor(0xE6, 0xF7, 0xE0));
    // Spans 32 to 58 on both axes, so it overlaps the front sheet's lower right corner and stays
    // inside the tile, which ends at 62.
    p.drawEllipse(centre, 13, 13);
    p.setPen(QPen(QColor(0x1F, 0x5E, 0x3B), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(0, -8.5));
    p.drawLine(centre, centre + QPointF(6.5, 2.5));
}

}  // namespace

QImage DrawProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    DrawTile(p);
    DrawSheet(p, QRectF(11, 8, 26, 33), QColor(0xFF, 0xF4, 0xF8));
    DrawSheet(p, QRectF(19, 15, 26, 33), Qt::white);
    DrawClock(p);
    p.end();
    return image;
}

QIcon ProgramIcon() {
    QIcon icon;
    constexpr std::array<int, 7> kSizes{16, 22, 24, 32, 48, 64, 256};
    for (const int size : kSizes) {
        // Each size is painted anew instead of shrunk from a large one; at 16 pixels the scale is
        // 0.25, and the tile's 1.5 unit outline becomes 0.375 pixel wide.
        icon.addPixmap(QPixmap::fromImage(DrawProgramIcon(size)));
    }
    return icon;
}

}  // namespace harukopier::shell::qt
