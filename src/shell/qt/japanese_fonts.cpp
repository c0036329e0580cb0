/*
 * Finds an installed font for a requested Windows family. The name decides between Mincho and
 * Gothic, that choice selects the list of substitutes, and the first installed candidate wins; a
 * generic family is the last resort.
 */
#include "shell/qt/japanese_fonts.h"

#include <QFontDatabase>

namespace harukopier::shell::qt {
namespace {

// Proportional faces first: the requested "ＭＳ P明朝" is proportional.
const QStringList kMinchoFamilies{
    QStringLiteral("IPAPMincho"),       QStringLiteral("IPAMincho"),    QStringLiteral("Noto Serif CJK JP"),
    QStringLiteral("Noto Serif JP"),    QStringLiteral("TakaoPMincho"), QStringLiteral("TakaoMincho"),
    QStringLiteral("Source Han Serif"),
};

const QStringList kGothicFamilies{
    QStringLiteral("IPAPGothic"),   QStringLiteral("IPAGothic"),    QStringLiteral("Noto Sans CJK JP"),
    QStringLiteral("Noto Sans JP"), QStringLiteral("TakaoPGothic"), QStringLiteral("VL PGothic"),
};

}  // namespace

// "ＭＳ P明朝" matches by its Japanese characters and "MS Mincho" by the Latin word in any case; "ＭＳ
// Pゴシック" matches nothing here and so counts as Gothic.
bool IsMinchoRequest(const QString& family) {
    return family.contains(QStringLiteral("明朝")) ||
           family.contains(QStringLiteral("Mincho"), Qt::CaseInsensitive) ||
           family.contains(QStringLiteral("Serif"), Qt::CaseInsensitive);
}

QStringList FontCandidates(const QString& family) {
    // The requested family comes first, so a machine that has it uses it unchanged.
    QStringList candidates{family};
    candidates += IsMinchoRequest(family) ? kMinchoFamilies : kGothicFamilies;
    return candidates;
}

QFont ResolveFont(const QString& family, int pointSize) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& candidate : FontCandidates(family)) {
        if (installed.contains(candidate, Qt::CaseInsensitive)) {
            return QFont(candidate, pointSize);
        }
    }
    // fontconfig resolves the generic names to the best face it has.
    const bool mincho = IsMinchoRequest(family);
    QFont font(mincho ? QStringLiteral("serif") : QStringLiteral("sans-serif"), pointSize);
    // The hint tells Qt which style to look for if the generic name itself finds no match.
    font.setStyleHint(mincho ? QFont::Serif : QFont::SansSerif);
    return font;
}

}  // namespace harukopier::shell::qt
