#pragma once
// Owner of a POSIX file descriptor: closed exactly once.

#include <unistd.h>

#include "platform/unique_handle.h"

namespace harukopier::platform::posix {

struct FdTraits {
    using Value = int;
    static Value Invalid() noexcept { return -1; }
    static bool IsValid(Value fd) noexcept { return fd >= 0; }
    static bool Close(Value fd) noexcept { return ::close(fd) == 0; }
};

using UniqueFd = UniqueHandle<FdTraits>;

}  // namespace harukopier::platform::posix
