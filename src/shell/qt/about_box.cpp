/*
 * Builds the whole version box in its constructor. The widgets are made first, then one scale is
 * worked out from the font and the text, and each place of the template passes through Dlu with
 * that scale. The size is fixed at the end, so the fit holds for the text given at construction.
 */
#include "shell/qt/about_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "shell/qt/dialog_geometry.h"
#include "shell/qt/japanese_fonts.h"
#include "shell/qt/program_icon.h"
#include "shell/qt/qt_child.h"

namespace harukopier::shell::qt {
namespace {

// The template: icon 14,14 (20 × 20), text 40,10 (119 × 8), OK 178,7 (50 × 16),
// all in dialog units of a 235 × 55 box.
QRect Dlu(int x, int y, int w, int h, double scale) {
    return ScaledPlace({x, y, w, h, ui::PlaceUnit::DialogUnits}, scale);
}

}  // namespace

AboutBox::AboutBox(const QString& text, QWidget* parent) : QDialog(parent) {
    // Set before the measuring below, which reads this font back through font().
    setFont(ResolveFont(QStringLiteral("MS UI Gothic"), QApplication::font().pointSize()));
    setWindowTitle(QString());
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* icon = MakeChild<QLabel>(this);
    auto* label = MakeChild<QLabel>(text, this);
    label->setTextFormat(Qt::PlainText);  // no prefix processing
    auto* ok = MakeChild<QPushButton>(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setObjectName(QStringLiteral("ok"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // One scale for the whole box, large enough for the text and the button's caption.
    const QFontMetrics metrics(font());
    // The largest ratio wins and 1.0 keeps the box from shrinking. If 119 * kDluX came to 200
    // pixels, a text 296 pixels wide would give (296 + 4) / 200 = 1.5.
    const double scale = std::max(
        {1.0, (metrics.horizontalAdvance(text) + 4) / (119 * kDluX), (metrics.height() + 2) / (8 * kDluY)});
    const QRect iconPlace = Dlu(14, 14, 20, 20, scale);
    // The scaled place need not be square, so the shorter side keeps the icon square and inside
    // it.
    const int iconSide = std::min(iconPlace.width(), iconPlace.height());
    icon->setPixmap(ProgramIcon().pixmap(iconSide, iconSide));
    icon->setGeometry(QRect(iconPlace.topLeft(), QSize(iconSide, iconSide)));
    label->setGeometry(Dlu(40, 10, 119, 8, scale));
    ok->setGeometry(Dlu(178, 7, 50, 16, scale));
    setFixedSize(Dlu(0, 0, 235, 55, scale).size());
}

}  // namespace harukopier::shell::qt
