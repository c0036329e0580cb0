#pragma once
// Whether a test volume could be had, and what a test does when it could not.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace harukopier::testing {

// Why a volume could not be had.
struct VolumeUnavailable {
    enum class Lack {
        Setup,   // not root, or a tool or device missing: skipped, or failed when volumes are required
        Kernel,  // the running kernel lacks the file system, which nothing we install can give:
                 // always skipped
        Fault,   // everything was there and it still did not work: always fails
    };
    Lack lack = Lack::Setup;
    std::string reason;
};

// True when HARUKOPIER_REQUIRE_VOLUMES=1: a volume that cannot be had then fails
// the test instead of skipping it (`make test-linux` sets it when run as root,
// so that CI never skips these tests silently).
bool VolumesRequired();

// A volume, or why there is none.
template <class Volume>
class Made {
public:
    Made(std::unique_ptr<Volume> volume) : m_volume(std::move(volume)) {}  // NOLINT: implicit by design
    Made(VolumeUnavailable why) : m_why(std::move(why)) {}                 // NOLINT: implicit by design

    explicit operator bool() const { return m_volume != nullptr; }
    Volume* operator->() const { return m_volume.get(); }
    Volume& operator*() const { return *m_volume; }
    const VolumeUnavailable& why() const { return m_why; }
    // Unmounts and removes the volume now.
    void Reset() { m_volume.reset(); }

private:
    std::unique_ptr<Volume> m_volume;
    VolumeUnavailable m_why;
};

}  // namespace harukopier::testing

namespace harukopier::testing {
// Whether a test without its volume fails rather than skips.
bool MustFailWithout(const VolumeUnavailable& why);
}  // namespace harukopier::testing

// In a test body or SetUp: when `made` holds no volume, skips the test with the
// reason, or fails it (a fault, or volumes required).
#define HARUKOPIER_ASSERT_VOLUME(made)                                  \
    do {                                                                \
        if (!(made)) {                                                  \
            if (::harukopier::testing::MustFailWithout((made).why())) { \
                FAIL() << "no test volume: " << (made).why().reason;    \
            }                                                           \
            GTEST_SKIP() << "no test volume: " << (made).why().reason;  \
        }                                                               \
    } while (false)
