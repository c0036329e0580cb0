/*
 * Checks that InstanceGuard::Acquire grants a name to one holder at a time and that the hold ends
 * with the guard object or its process. The tests take a guard, mostly ask for the same name again
 * while it lives, and read the answer from state(). The fixture points XDG_RUNTIME_DIR at one
 * temporary folder and hands Acquire another as fallback, so the lock file tests can tell which
 * was used. Windows adds a hand-made mutex; other systems add lock files and a forked child.
 */
#include "platform/instance_guard.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <random>
#include <string>

#include "fakes/test_support.h"

namespace harukopier::platform {
namespace {

namespace fs = std::filesystem;

// Each test uses its own guard name and runtime folder, so tests running in
// parallel (and a real copy of the program) never meet.
class InstanceGuardTest : public ::testing::Test {
protected:
    static std::string UniqueName() { return "harukopier-test-" + std::to_string(std::random_device{}()); }

    testing::TempDir m_runtime;
    testing::TempDir m_fallback;
    // Members are built in declaration order, and this initializer reads m_runtime, so m_runtime
    // must stay above it.
    testing::ScopedEnvironmentVariable m_env{"XDG_RUNTIME_DIR", m_runtime.Utf8().c_str()};
    std::string m_name = UniqueName();
};

TEST_F(InstanceGuardTest, SecondCopyFindsTheGuardHeldUntilTheFirstEnds) {
    {
        const auto first = InstanceGuard::Acquire(m_name, m_fallback.path());
        ASSERT_EQ(first.state(), GuardState::Acquired);
        EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback.path()).state(), GuardState::HeldElsewhere);
        // Asking twice shows that a refused attempt, destroyed at the end of its statement, does
        // not release the hold of first.
        EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback.path()).state(), GuardState::HeldElsewhere);
    }
    const auto next = InstanceGuard::Acquire(m_name, m_fallback.path());
    EXPECT_EQ(next.state(), GuardState::Acquired);
}

TEST_F(InstanceGuardTest, MovedGuardStillHolds) {
    auto first = InstanceGuard::Acquire(m_name, m_fallback.path());
    ASSERT_EQ(first.state(), GuardState::Acquired);
    {
        // The hold must travel with the move: moved dies at the inner brace while first is still
        // in scope, so the last Acquire succeeds only if first kept nothing.
        InstanceGuard moved = std::move(first);
        EXPECT_EQ(moved.state(), GuardState::Acquired);
        EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback.path()).state(), GuardState::HeldElsewhere);
    }
    EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback.path()).state(), GuardState::Acquired);
}

TEST_F(InstanceGuardTest, DifferentNamesDoNotMeet) {
    const auto first = InstanceGuard::Acquire(m_name, m_fallback.path());
    const auto other = InstanceGuard::Acquire(m_name + "-other", m_fallback.path());
    EXPECT_EQ(first.state(), GuardState::Acquired);
    EXPECT_EQ(other.state(), GuardState::Acquired);
}

#ifdef _WIN32
// A copy that runs as administrator makes the mutex with a default security that
// grants the user's own rights nothing: a second copy cannot open it, and must
// still see that a copy runs, or two schedulers would share one settings file.
TEST_F(InstanceGuardTest, AGuardThatCannotBeOpenedIsHeldElsewhere) {
    ACL emptyAcl{};
    ASSERT_TRUE(::InitializeAcl(&emptyAcl, sizeof(emptyAcl), ACL_REVISION));
    SECURITY_DESCRIPTOR descriptor{};
    ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    // A DACL that is present but has no entries grants nothing, while a null DACL would let
    // everyone in.
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, &emptyAcl, FALSE));  // nobody may open it
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
    const std::wstring name(m_name.begin(), m_name.end());
    HANDLE elevated = ::CreateMutexW(&attributes, TRUE, name.c_str());
    ASSERT_NE(elevated, nullptr);
    ::SetLastError(ERROR_SUCCESS);
    // Proves the setup before the guard is asked: a plain open must fail with access denied, not
    // succeed on an existing mutex.
    HANDLE opened = ::CreateMutexW(nullptr, TRUE, name.c_str());
    const DWORD error = ::GetLastError();
    if (opened != nullptr) {
        ::CloseHandle(opened);
    }
    ASSERT_EQ(opened, nullptr) << "the mutex could be opened after all";
    ASSERT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));

    EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback.path()).state(), GuardState::HeldElsewhere);
    ::CloseHandle(elevated);
    // The only handle is closed now, so Windows has destroyed the mutex and the name is free.
    EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback.path()).state(), GuardState::Acquired);
}
#else
TEST_F(InstanceGuardTest, LockFileLivesInTheRuntimeFolder) {
    const auto guard = InstanceGuard::Acquire(m_name, m_fallback.path());
    ASSERT_EQ(guard.state(), GuardState::Acquired);
    EXPECT_TRUE(fs::exists(m_runtime / (m_name + ".lock")));
    EXPECT_TRUE(fs::is_empty(m_fallback.path()));
}

TEST_F(InstanceGuardTest, FallbackFolderServesWithoutAUsableRuntimeFolder) {
    // The cast gives all four elements one type; a bare nullptr beside string literals would not
    // compile as a list.
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run", "/nonexistent/run"}) {
        testing::ScopedEnvironmentVariable env("XDG_RUNTIME_DIR", runtime);
        {
            const auto guard = InstanceGuard::Acquire(m_name, m_fallback.path());
            ASSERT_EQ(guard.state(), GuardState::Acquired) << (runtime ? runtime : "(unset)");
            EXPECT_TRUE(fs::exists(m_fallback / (m_name + ".lock")));
            EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback.path()).state(), GuardState::HeldElsewhere);
        }
        EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback.path()).state(), GuardState::Acquired);
    }
}

TEST_F(InstanceGuardTest, NoFolderForTheLockMeansUnavailable) {
    testing::ScopedEnvironmentVariable env("XDG_RUNTIME_DIR", nullptr);
    // With no runtime folder and a missing fallback, the answer must differ from HeldElsewhere, as
    // no other copy is running.
    EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback / "missing").state(), GuardState::Unavailable);
}

// Another process holds the guard until it dies, even without cleaning up.
TEST_F(InstanceGuardTest, KernelReleasesTheGuardOfAKilledProcess) {
    // The child sends one byte after its Acquire, so the parent cannot try the name first.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        const auto guard = InstanceGuard::Acquire(m_name, m_fallback.path());
        const char state = guard.state() == GuardState::Acquired ? 'A' : 'x';
        (void)!::write(ready[1], &state, 1);
        ::pause();  // killed by the parent while holding the guard
        ::_exit(0);
    }
    ::close(ready[1]);
    char state = 0;
    // The parent has closed its write end, so a child that dies early makes read return 0 instead
    // of blocking forever.
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(state, 'A');
    EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback.path()).state(), GuardState::HeldElsewhere);

    ::kill(child, SIGKILL);
    int status = 0;
    // kill() does not wait for the death; reaping the child first ensures its descriptors are
    // closed before the name is tried again.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(InstanceGuard::Acquire(m_name, m_fallback.path()).state(), GuardState::Acquired);
}
#endif

}  // namespace
}  // namespace harukopier::platform
