#pragma once
// What a file or OS operation did: success, or an error carrying the OS reason.

#include <string>
#include <utility>
#include <variant>

namespace harukopier::platform {

struct OsError {
    int code = 0;           // errno on POSIX, GetLastError() on Windows
    std::string reason;     // the OS's own text for the code, UTF-8
    std::string operation;  // what was attempted: "copy", "create folder", ...
    std::string path;       // the path concerned, UTF-8 (may be empty)

    // One line for logs and message boxes: "copy /a/b: Permission denied (13)".
    std::string Describe() const;

    // True when the error says that the file or folder does not exist
    // (ENOENT; ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND).
    bool IsNotFound() const;
};

// Builds an OsError from the calling thread's last OS error (errno / GetLastError).
OsError LastOsError(std::string operation, std::string path);
// Builds an OsError from an explicit code of the same kind.
OsError OsErrorFromCode(int code, std::string operation, std::string path);

class [[nodiscard]] Status {
public:
    Status() = default;                                                   // success
    Status(OsError error) : m_error(std::move(error)), m_failed(true) {}  // NOLINT: implicit by design

    static Status Ok() { return {}; }
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const OsError& error() const { return m_error; }

private:
    OsError m_error;
    bool m_failed = false;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}        // NOLINT: implicit by design
    Result(OsError error) : m_value(std::move(error)) {}  // NOLINT: implicit by design

    bool ok() const { return std::holds_alternative<T>(m_value); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(m_value); }
    T& value() & { return std::get<T>(m_value); }
    T&& value() && { return std::get<T>(std::move(m_value)); }
    const OsError& error() const { return std::get<OsError>(m_value); }
    Status status() const { return ok() ? Status::Ok() : Status(error()); }

private:
    std::variant<T, OsError> m_value;
};

}  // namespace harukopier::platform
