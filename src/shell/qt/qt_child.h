#pragma once
// Widgets and Qt objects owned by their Qt parent: the parent deletes its
// children, so the pointer returned here is a view, never to be deleted.

#include <utility>

namespace harukopier::shell::qt {

// Creates a T with `args`, whose parent (among the arguments) owns it.
template <class T, class... Args>
T* MakeChild(Args&&... args) {
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the Qt parent in `args` owns the object
    return new T(std::forward<Args>(args)...);
}

}  // namespace harukopier::shell::qt
