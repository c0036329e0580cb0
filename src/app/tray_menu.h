#pragma once
// The tray icon's popup menu, built afresh at each opening.

#include <vector>

#include "app/front_end.h"
#include "settings/profile_store.h"

namespace harukopier::app {

// The items in their order: the seven courses (checked when page1_action reads 1
// now), a separator, back up now, version information, a separator, exit.
std::vector<MenuItem> BuildTrayMenu(const settings::ProfileStore& store);

}  // namespace harukopier::app
