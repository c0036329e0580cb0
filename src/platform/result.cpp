/*
 * Joins an error's parts into one line, dropping separators beside empty parts: code 5 alone gives
 * "unknown error (5)".
 */
#include "platform/result.h"

namespace harukopier::platform {

std::string OsError::Describe() const {
    std::string text = operation;
    if (!path.empty()) {
        text += text.empty() ? "" : " ";
        text += path;
    }
    if (!text.empty()) {
        text += ": ";
    }
    text += reason.empty() ? std::string("unknown error") : reason;
    text += " (" + std::to_string(code) + ")";
    return text;
}

}  // namespace harukopier::platform
