/*
 * Makes Japanese the default locale and then loads and installs Qt's own translation, which needs
 * an existing application object.
 */
#include "shell/qt/japanese_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "shell/qt/qt_child.h"

namespace harukopier::shell::qt {

bool UseJapaneseTexts(QCoreApplication& application) {
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    // Owned by the application, which keeps using it until it ends.
    auto* translator = MakeChild<QTranslator>(&application);
    // Tries qtbase_ja_JP.qm and then shorter names such as qtbase_ja.qm. On failure the default
    // locale stays Japanese.
    if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace harukopier::shell::qt
