/*
 * Decides whether a missing test volume fails or skips the test, from the kind of lack and one
 * environment variable.
 */
#include "fakes/volume_availability.h"

#include <cstdlib>
#include <string_view>

namespace harukopier::testing {

bool VolumesRequired() {
    const char* value = std::getenv("HARUKOPIER_REQUIRE_VOLUMES");
    return value != nullptr && std::string_view(value) == "1";
}

bool MustFailWithout(const VolumeUnavailable& why) {
    switch (why.lack) {
        case VolumeUnavailable::Lack::Fault:
            return true;
        case VolumeUnavailable::Lack::Setup:
            return VolumesRequired();
        case VolumeUnavailable::Lack::Kernel:
            return false;
    }
    // Reached only for a value outside the enumerators, which counts as a failure.
    return true;
}

}  // namespace harukopier::testing
