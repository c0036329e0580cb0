/*
 * Follows handles through owners to show that each is closed once, or not at all after Release().
 * Fake integer handles count their closes in a global map, so a double close shows as a count of 2
 * and a leak as a missing key. The last tests repeat the idea with real system handles and ask the
 * system whether they are still open.
 */
#include "platform/unique_handle.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include "fakes/test_support.h"
#include "platform/win32/unique_handle.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/unique_fd.h"
#endif

namespace harukopier::platform {
namespace {

// Handles are small numbers; closing one records it, and a close of 13 fails.
std::map<int, int> g_closes;

// Zero is the empty value. Close() counts before it answers, so the failing 13 is recorded too.
struct CountingTraits {
    using Value = int;
    static Value Invalid() noexcept { return 0; }
    static bool IsValid(Value value) noexcept { return value != 0; }
    static bool Close(Value value) noexcept {
        ++g_closes[value];
        return value != 13;
    }
};
using Counted = UniqueHandle<CountingTraits>;

class UniqueHandleTest : public ::testing::Test {
protected:
    // The map outlives each test, so counts from an earlier one would spoil the exact comparisons.
    void SetUp() override { g_closes.clear(); }
};

TEST_F(UniqueHandleTest, EveryHandleIsClosedExactlyOnceWhateverPathItTakes) {
    {
        Counted first(1);
        Counted moved(std::move(first));  // construction by move
        Counted assigned(2);
        assigned = std::move(moved);  // 2 closed, 1 taken over
        // Through the alias both sides are one object; closing the old value before taking the new
        // one would lose handle 1.
        Counted& same = assigned;
        assigned = std::move(same);  // self-assignment keeps 1 open
        Counted reset(3);
        reset.Reset(4);  // 3 closed
        Counted empty;
        empty.Reset();  // nothing to close
        EXPECT_TRUE(assigned.valid());
        EXPECT_EQ(assigned.get(), 1);
        EXPECT_EQ(g_closes, (std::map<int, int>{{2, 1}, {3, 1}}));
    }
    // The moved-from owners add no second close, and the missing key 0 shows that the empty value
    // was never closed.
    EXPECT_EQ(g_closes, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

TEST_F(UniqueHandleTest, CloseReportsTheOsAnswerAndLeavesTheOwnerEmpty) {
    Counted good(5);
    EXPECT_TRUE(good.Close());
    EXPECT_FALSE(good.valid());
    EXPECT_TRUE(good.Close()) << "an empty owner has nothing to fail";

    Counted bad(13);
    EXPECT_FALSE(bad.Close());
    EXPECT_FALSE(bad.valid());
    // A count of 1 for 5 shows that the second Close() did not reach the traits.
    EXPECT_EQ(g_closes, (std::map<int, int>{{5, 1}, {13, 1}}));
}

TEST_F(UniqueHandleTest, ReleaseGivesTheHandleUpWithoutClosingIt) {
    {
        Counted owner(6);
        EXPECT_EQ(owner.Release(), 6);
        EXPECT_FALSE(owner.valid());
    }
    EXPECT_TRUE(g_closes.empty());
}

#ifdef _WIN32

TEST(RealHandles, KernelAndSearchHandlesAreClosedByTheirOwners) {
    HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    { const win32::UniqueHandle event(raw); }
    DWORD flags = 0;
    EXPECT_FALSE(::GetHandleInformation(raw, &flags)) << "the event handle is still open";

    testing::TempDir dir;
    WIN32_FIND_DATAW data{};
    win32::UniqueFindHandle search(::FindFirstFileW((dir.path() / L"*").c_str(), &data));
    ASSERT_TRUE(search.valid());
    EXPECT_TRUE(search.Close());
    // A failed search returns this value rather than null, and both owners must treat it as empty.
    EXPECT_FALSE(win32::UniqueFindHandle(INVALID_HANDLE_VALUE).valid());
    EXPECT_FALSE(win32::UniqueHandle(INVALID_HANDLE_VALUE).valid());
}

#else

// Only EBADF means closed; another fcntl error still counts as open.
bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

TEST(RealHandles, FileDescriptorsAreClosedByTheirOwners) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    { const posix::UniqueFd reader(ends[0]); }
    EXPECT_FALSE(IsOpen(ends[0]));

    posix::UniqueFd writer(ends[1]);
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(IsOpen(ends[1]));
    EXPECT_FALSE(posix::UniqueFd(-1).valid());
}

#endif

}  // namespace
}  // namespace harukopier::platform
