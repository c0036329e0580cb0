#pragma once
// Maps the Windows font names that the dialog asks for ("ＭＳ P明朝", "MS Mincho",
// ...) to a font installed here. A Mincho request gets a Mincho-style face
// (IPA P明朝 from fonts-ipafont-mincho first), never a Gothic one when a Mincho
// is installed; with no Japanese serif installed it falls back to any serif.

#include <QFont>
#include <QString>
#include <QStringList>

namespace harukopier::shell::qt {

// True when the family name asks for a Mincho (serif) face.
bool IsMinchoRequest(const QString& family);

// The installed families to try for `family`, best first.
QStringList FontCandidates(const QString& family);

// A font for `family` at `pointSize`; needs a QGuiApplication.
QFont ResolveFont(const QString& family, int pointSize);

}  // namespace harukopier::shell::qt
