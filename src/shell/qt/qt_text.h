#pragma once
// UTF-8 std::string (the core's strings) to and from QString.

#include <QString>
#include <string>
#include <string_view>

namespace harukopier::shell::qt {

inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string ToUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The core separates lines with CR LF; Qt's text widgets use LF.
inline QString CrLfToLf(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
inline QString LfToCrLf(QString text) {
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

}  // namespace harukopier::shell::qt
