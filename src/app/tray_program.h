#pragma once
// TrayProgram: the program's start-up and end. One copy per user session; the
// settings file is found (and hidden where the platform has such an attribute);
// the main window runs until its loop ends; then the guard is released.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "app/front_end.h"
#include "platform/clock.h"
#include "platform/result.h"
#include "platform/settings_location.h"

namespace harukopier::app {

struct AppSetup {
    // The application title: the executable's name without extension. It names
    // the settings file and captions every message box.
    std::string programName;
    // The single-instance guard.
    std::string guardName = "harbor_lights";
    // Where the guard's lock file goes when the platform has no runtime folder
    // (empty: the system's temporary folder).
    std::filesystem::path guardFallbackFolder;
    // Finds (and creates) the settings folder for the program name.
    std::function<platform::Result<platform::SettingsLocation>(std::string_view)> locateSettings =
        platform::LocateSettings;
};

class TrayProgram {
public:
    TrayProgram(FrontEnd frontEnd, const platform::Clock& clock, AppSetup setup);

    // Runs the program and returns its exit code: 0 also when another copy runs
    // (this one ends at once, touching nothing); 1 when the settings folder cannot
    // be found or made (the reason is shown in a box).
    int Run();

private:
    FrontEnd m_frontEnd;
    const platform::Clock& m_clock;
    AppSetup m_setup;
};

}  // namespace harukopier::app
