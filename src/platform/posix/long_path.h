#pragma once
// A path as the *at calls take it, of any length. A path shorter than the
// kernel's limit for one call (PATH_MAX) is used as it is. A longer one (a
// deep tree under a destination with a long name) is reached through its
// folders: each piece of it, shorter than the limit, is opened relative to
// the folder before, and the call gets the last folder and the rest. So every
// path operation of the program works on paths of any length, at no cost for
// the usual ones.

#include <fcntl.h>

#include <string>
#include <string_view>

#include "unique_fd.h"

namespace harukopier::platform::posix {

class PathAt {
public:
    explicit PathAt(std::string_view path);
    PathAt(const PathAt&) = delete;
    PathAt& operator=(const PathAt&) = delete;

    // errno of a folder on the way that could not be opened; 0 when the path can be used.
    int error() const { return m_error; }
    // The folder the name is relative to (AT_FDCWD for a short path) and the name.
    int folder() const { return m_folder.valid() ? m_folder.get() : AT_FDCWD; }
    const char* name() const { return m_rest.c_str(); }

private:
    UniqueFd m_folder;
    std::string m_rest;
    int m_error = 0;
};

}  // namespace harukopier::platform::posix
