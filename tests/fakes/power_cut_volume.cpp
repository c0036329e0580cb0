/*
 * Runs a Python FUSE layer as a child process over a backing folder and controls it in two ways: a
 * signal goes out, and lines of text come back over a pipe. Make prepares the folder and hands
 * over to Start, which spawns the layer and waits for "ready" before the volume may be used.
 * PowerCut then signals the layer, reads its answer and detaches the mount, so it succeeds at most
 * once per volume. The destructor cleans up after any stage, including a Start that failed
 * halfway.
 */
#include "fakes/power_cut_volume.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <system_error>
#include <variant>

#include "fakes/program_runner.h"
#include "fakes/test_support.h"

namespace harukopier::testing {

namespace fs = std::filesystem;
using Lack = VolumeUnavailable::Lack;
using platform::OsErrorFromCode;
using platform::posix::UniqueFd;

namespace {

// Debian's own interpreter: python3-fusepy is installed for it, not for one
// that a version manager may put first in PATH.
constexpr const char* kPython = "/usr/bin/python3";
// Exit status that Start turns into Lack::Setup instead of Lack::Fault; it has to stay equal to
// the one the script uses.
constexpr int kLayerLacksFusepy = 3;
constexpr auto kLayerAnswerTime = std::chrono::seconds(20);

fs::path LayerScript() {
    return fs::path(HARUKOPIER_TEST_TOOLS_DIR) / "power_cut_fs.py";
}

}  // namespace

Made<PowerCutVolume> PowerCutVolume::Make(const fs::path& folder) {
    if (::access(kPython, X_OK) != 0) {
        return VolumeUnavailable{Lack::Setup, std::string(kPython) + " is missing (Debian package python3)"};
    }
    // The flag is true because the layer is a FUSE mount; ScratchVolume passes UsesFuse() in the
    // same place.
    auto prepared = PrepareVolumeFolder(folder, true);
    if (auto* why = std::get_if<VolumeUnavailable>(&prepared)) {
        return std::move(*why);
    }
    auto volume = std::make_unique<PowerCutVolume>(Key{}, fs::canonical(folder),
                                                   std::move(std::get<OwnerLock>(prepared)));
    // Returning here destroys the volume, and its destructor unmounts and ends whatever Start had
    // already brought up.
    if (auto why = volume->Start()) {
        return *why;
    }
    return volume;
}

PowerCutVolume::PowerCutVolume(Key, fs::path folder, OwnerLock lock)
    : m_folder(std::move(folder)),
      m_backing(m_folder / "disk"),
      m_mountPoint(m_folder / "mnt"),
      m_log(m_folder / "power_cut_fs.log"),
      m_lock(std::move(lock)) {}

std::optional<VolumeUnavailable> PowerCutVolume::Start() {
    std::error_code ec;
    // create_directory also returns false when the folder exists already, so leftovers of an
    // earlier run count as a failure.
    if (!fs::create_directory(m_backing, ec) || !fs::create_directory(m_mountPoint, ec)) {
        return VolumeUnavailable{Lack::Fault, "cannot create the layer's folders in " + m_folder.string()};
    }
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return VolumeUnavailable{Lack::Fault, platform::LastOsError("pipe", "").Describe()};
    }
    m_fromLayer.Reset(pipeEnds[0]);
    UniqueFd toTest(pipeEnds[1]);
    UniqueFd log(::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    m_layer = SpawnProgram({kPython, LayerScript().string(), m_backing.string(), m_mountPoint.string(),
                            "--fsname", "harukopier-volume"},
                           {.stdoutFd = toTest.get(), .stderrFd = log.get(), .endWithParent = true});
    // SpawnProgram gives -errno here, so the sign is turned back for the message. The negative
    // value also keeps the destructor from waiting for a child.
    if (m_layer < 0) {
        return VolumeUnavailable{Lack::Fault, OsErrorFromCode(-m_layer, "fork", "").Describe()};
    }
    toTest.Reset();  // so that the pipe ends when the layer does

    auto line = ReadLine(kLayerAnswerTime);
    if (!line || line.value() != "ready") {
        // A layer that has just closed its pipe may not have exited yet; the short wait collects
        // its status, which tells a missing package from a fault.
        const int status = WaitForChild(m_layer, std::chrono::seconds(1));
        if (status != kStillRunning) {
            // The child is reaped, and its pid may be given to another process, so the destructor
            // must not signal it.
            m_layer = -1;
        }
        const Lack lack = status == kLayerLacksFusepy ? Lack::Setup : Lack::Fault;
        return VolumeUnavailable{lack, "the power-cut layer did not start: " + LayerLog()};
    }
    m_mounted = true;
    if (!IsMountPoint(m_mountPoint)) {
        return VolumeUnavailable{Lack::Fault,
                                 m_mountPoint.string() + " is not in the mount table after mounting"};
    }
    return std::nullopt;
}

// Bytes after the newline stay in m_pending for the next call: after reading "ready\ncu" it
// returns "ready" and keeps "cu". The deadline is set once, so a line that arrives in pieces gets
// no extra time.
platform::Result<std::string> PowerCutVolume::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const auto end = m_pending.find('\n'); end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so 0.4 ms left counts as zero. This check also keeps a
        // negative timeout, which means forever, from poll.
        if (left.count() <= 0) {
            return OsErrorFromCode(ETIMEDOUT, "wait for the power-cut layer", m_mountPoint.string());
        }
        pollfd wait{m_fromLayer.get(), POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return platform::LastOsError("poll", "");
        }
        char buffer[256];
        // Not only POLLIN: poll also reports a hang-up unasked, and read then returns 0. After a
        // timeout or EINTR revents is still 0, and the loop goes back to the deadline.
        if (wait.revents != 0) {
            const ssize_t got = ::read(m_fromLayer.get(), buffer, sizeof buffer);
            if (got == 0) {
                return OsErrorFromCode(EPIPE, "read from the power-cut layer (it ended)",
                                       m_mountPoint.string());
            }
            if (got > 0) {
                m_pending.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
}

std::string PowerCutVolume::LayerLog() const {
    return ReadFileBytes(m_log);
}

platform::Result<std::uint64_t> PowerCutVolume::PowerCut() {
    if (!m_mounted || m_layer < 0) {
        return OsErrorFromCode(ENOTCONN, "power cut", m_mountPoint.string());
    }
    if (::kill(m_layer, SIGUSR1) != 0) {
        return platform::LastOsError("power cut", m_mountPoint.string());
    }
    auto line = ReadLine(kLayerAnswerTime);
    if (!line) {
        return line.error();
    }
    std::uint64_t filesThatLostData = 0;
    std::istringstream answer(line.value());
    std::string word;
    // "cut 3" yields 3; "cut" without a number or any other first word ends in EPROTO.
    if (!(answer >> word >> filesThatLostData) || word != "cut") {
        return OsErrorFromCode(EPROTO, "power cut: unexpected answer \"" + line.value() + "\"",
                               m_mountPoint.string());
    }
    // Only after the answer: unmounting before the cut would let the layer write the data that the
    // cut has to drop.
    auto unmounted = UnmountLazilyIfBusy(m_mountPoint);
    if (!unmounted) {
        return unmounted.error();
    }
    m_mounted = false;
    return filesThatLostData;
}

PowerCutVolume::~PowerCutVolume() {
    // The mount table is asked too, because Start may have given up waiting for "ready" while the
    // layer was mounting.
    if (m_mounted || IsMountPoint(m_mountPoint)) {
        // Without a cut the layer writes what it holds before it ends, as a disk does.
        if (auto unmounted = UnmountLazilyIfBusy(m_mountPoint); !unmounted) {
            (void)std::fprintf(stderr, "power-cut volume: %s\n", unmounted.error().Describe().c_str());
        }
    }
    // The layer should end by itself after the unmount. It gets 10 s for that, then 5 s after
    // SIGTERM and 5 s after SIGKILL.
    if (m_layer > 0) {
        int status = WaitForChild(m_layer, std::chrono::seconds(10));
        for (const int signal : {SIGTERM, SIGKILL}) {
            if (status != kStillRunning) {
                break;
            }
            ::kill(m_layer, signal);
            status = WaitForChild(m_layer, std::chrono::seconds(5));
        }
    }
    std::error_code ec;
    if (!IsMountPoint(m_mountPoint)) {
        fs::remove(m_mountPoint, ec);
    }
}

}  // namespace harukopier::testing
