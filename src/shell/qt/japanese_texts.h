#pragma once
// The program speaks Japanese whatever the locale: Qt's own texts (the standard
// dialogs' labels and buttons) come from Qt's Japanese translation.

class QCoreApplication;

namespace harukopier::shell::qt {

// Installs Qt's Japanese translation into `application` and makes Japanese the
// default locale of its widgets. False when the translation is not installed:
// Qt's own texts then stay in English.
bool UseJapaneseTexts(QCoreApplication& application);

}  // namespace harukopier::shell::qt
