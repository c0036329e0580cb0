// Helper of bench/backup/run.sh: builds the benchmark tree and runs one backup
// of it the way the program does (settings file, run log, RunBackup), so that
// run.sh can time it beside cp -a and rsync -a.
//
//   backup_bench make-tree <folder>             10 000 files of 4 KiB in 100 folders + 16 files of 16 MiB
//   backup_bench prepare <config> <source> <destination> <flag>
//                                               writes course A (folder source) and the force flag
//   backup_bench run <config>                   one RunBackup of course A at the current time; prints
//                                               result, files copied, failures, ns spent in RunBackup,
//                                               peak resident memory (KiB), ms spent flushing the copy
//   backup_bench syncfs <folder>                ns that syncfs(2) of the folder's volume takes (the way
//                                               a copy was put on the disk before it flushed its own files)
//   backup_bench flush-tree <folder>            ns that FlushTree of the folder takes (the copy's own
//                                               files and folders, without write-back started early)

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/posix/unique_fd.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_run.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"
#include "settings/course.h"
#include "settings/keys.h"

namespace {

namespace fs = std::filesystem;
using namespace harukopier;

constexpr std::string_view kSection = settings::kCourses[0].section;

bool WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string RandomBytes(std::mt19937_64& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += sizeof(std::uint64_t)) {
        const std::uint64_t value = random();
        std::memcpy(bytes.data() + i, &value, std::min(sizeof value, size - i));
    }
    return bytes;
}

int MakeTree(const fs::path& root) {
    std::mt19937_64 random(20240305);
    for (int folder = 0; folder < 100; ++folder) {
        const fs::path sub = root / ("folder" + std::to_string(folder));
        fs::create_directories(sub);
        for (int file = 0; file < 100; ++file) {
            if (!WriteFile(sub / ("file" + std::to_string(file) + ".dat"), RandomBytes(random, 4096))) {
                return 1;
            }
        }
    }
    const fs::path large = root / "large";
    fs::create_directories(large);
    for (int file = 0; file < 16; ++file) {
        if (!WriteFile(large / ("large" + std::to_string(file) + ".bin"), RandomBytes(random, 16U << 20))) {
            return 1;
        }
    }
    return 0;
}

int Prepare(const fs::path& config, const std::string& source, const std::string& destination, int flag) {
    fs::create_directories(config);
    settings::ProfileStore store(config / "Harukopier.INI");
    namespace key = settings::key;
    const bool ok = store.SetInt(kSection, key::kSourceIsFiles, 0).ok() &&
                    store.SetInt(kSection, key::kSourceIsFolder, 1).ok() &&
                    store.SetString(kSection, key::kSource, source).ok() &&
                    store.SetString(kSection, key::kDestination, destination).ok() &&
                    store.SetInt(settings::kRootSection, settings::kForceFlagKey, flag).ok();
    return ok ? 0 : 1;
}

const char* ResultName(backup::RunResult result) {
    switch (result) {
        case backup::RunResult::Unchanged:
            return "unchanged";
        case backup::RunResult::Completed:
            return "completed";
        case backup::RunResult::CompletedWithFailures:
            return "completed-with-failures";
        default:
            return "failed";
    }
}

int Run(const fs::path& config) {
    settings::ProfileStore store(config / "Harukopier.INI");
    backup::RunLog log(config / "Harukopier.log");
    const platform::SystemClock clock;
    backup::BackupEngine engine(store, log, clock);
    backup::RunContext context;
    context.now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const auto started = std::chrono::steady_clock::now();
    const backup::RunReport report = engine.RunBackup(context, settings::kCourses[0]);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
            .count();
    long peakKib = 0;
#ifndef _WIN32
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0) {
        peakKib = usage.ru_maxrss;
    }
#endif
    // result, files copied, failures, nanoseconds inside RunBackup, the process's
    // peak resident memory in KiB, milliseconds spent putting the copy on the disk
    std::printf("%s %d %d %lld %ld %lld\n", ResultName(report.result), report.filesCopied, report.failures,
                static_cast<long long>(elapsed), peakKib, static_cast<long long>(report.flushTime.count()));
    return report.result == backup::RunResult::Completed || report.result == backup::RunResult::Unchanged ? 0
                                                                                                          : 1;
}

// Prints the nanoseconds `flush` took, or why it failed.
template <class Flush>
int TimeFlush(Flush flush) {
    const auto started = std::chrono::steady_clock::now();
    const std::string failure = flush();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
            .count();
    if (!failure.empty()) {
        (void)std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(elapsed));
    return 0;
}

int SyncVolume(const std::string& folder) {
#ifdef __linux__
    const platform::posix::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return TimeFlush([&] { return platform::LastOsError("open", folder).Describe(); });
    }
    return TimeFlush([&]() -> std::string {
        if (::syncfs(fd.get()) != 0) {
            return platform::LastOsError("syncfs", folder).Describe();
        }
        return {};
    });
#else
    (void)std::fprintf(stderr, "syncfs: Linux only (%s)\n", folder.c_str());
    return 2;
#endif
}

int FlushTree(const std::string& folder) {
    auto opened = platform::OpenFolder::Open(folder);
    if (!opened) {
        (void)std::fprintf(stderr, "%s\n", opened.error().Describe().c_str());
        return 1;
    }
    return TimeFlush([&]() -> std::string {
        if (auto flushed = platform::FlushTree(opened.value()); !flushed) {
            return flushed.error().Describe();
        }
        return {};
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "make-tree") {
        return MakeTree(args[1]);
    }
    if (args.size() == 5 && args[0] == "prepare") {
        return Prepare(args[1], args[2], args[3], std::stoi(args[4]));
    }
    if (args.size() == 2 && args[0] == "run") {
        return Run(args[1]);
    }
    if (args.size() == 2 && args[0] == "syncfs") {
        return SyncVolume(args[1]);
    }
    if (args.size() == 2 && args[0] == "flush-tree") {
        return FlushTree(args[1]);
    }
    (void)std::fprintf(
        stderr,
        "usage: backup_bench make-tree <folder> | prepare <config> <source> <destination> <flag> | "
        "run <config> | syncfs <folder> | flush-tree <folder>\n");
    return 2;
}
