/*
 * Answers by mode; only Poll can yield false.
 */
#include "platform/file_change_watch.h"

namespace harukopier::platform {

bool FileChangeWatch::MayHaveChanged() {
    switch (m_mode) {
        case Mode::Watching:
            return Poll();
        case Mode::NotStarted:
            Start();
            // True even once watching: changes made before the watch began went unseen.
            return true;
        case Mode::Unavailable:
            return true;
    }
    return true;
}

}  // namespace harukopier::platform
