// Windows benchmark: the settings store against the platform's private-profile
// functions (GetPrivateProfileStringA / GetPrivateProfileIntA) reading the same
// file of seven courses. Checks that both give identical results, then times
// every key of the file read again and again, and prints the ratio.
// Plain std::chrono timing: it runs under Wine, without Google Benchmark.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "settings/profile_store.h"
#include "seven_courses.h"

namespace {

namespace fs = std::filesystem;
using harukopier::bench::BenchRead;
using Clock = std::chrono::steady_clock;

// Smallest ratio of their time to ours that prints "met". It decides only that word: a lower ratio
// still ends with exit code 0.
constexpr double kGoal = 20.0;

// Sized by a first call that converts nothing. The length -1 makes Windows count the terminating
// null too, so a path of 20 single-byte characters gives 21, and the resize at the end drops that
// null again. If the conversion fails, size is 0, the string starts with one byte and ends up
// empty.
std::string AnsiPath(const fs::path& path) {
    const std::wstring& wide = path.native();
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), size, nullptr, nullptr);
    ansi.resize(ansi.size() - 1);
    return ansi;
}

std::string TheirString(const BenchRead& read, const std::string& file) {
    std::vector<char> buffer(4096);
    // The default is empty, as in the GetString calls this is compared with. The returned length
    // leaves out the terminating null, so the string is built from it without searching the
    // buffer; a value beyond 4095 bytes would arrive cut.
    const DWORD length = ::GetPrivateProfileStringA(read.section.c_str(), read.key.c_str(), "", buffer.data(),
                                                    static_cast<DWORD>(buffer.size()), file.c_str());
    return std::string(buffer.data(), length);
}

int TheirInt(const BenchRead& read, const std::string& file) {
    // The function returns a UINT; the cast turns the default for a missing key back into -1,
    // which is what GetInt is given in the comparison.
    return static_cast<int>(
        ::GetPrivateProfileIntA(read.section.c_str(), read.key.c_str(), -1, file.c_str()));
}

// Our text in the ANSI code page, as the A functions return it.
std::string AsAnsi(const std::string& utf8) {
    // Code page 932 is the Windows form of Shift-JIS. Text that can't be converted becomes a
    // marker, so it shows up as a mismatch instead of stopping the run.
    if (::GetACP() == 932) {
        auto bytes = harukopier::platform::Utf8ToShiftJis(utf8);
        return bytes.ok() ? bytes.value() : "(not Shift-JIS)";
    }
    // With another code page the UTF-8 bytes stay as they are: ASCII values can still match, while
    // Japanese ones may differ, which the hint after the comparison explains.
    return utf8;
}

// Nanoseconds per read: whole passes over all keys until at least `budget` has gone by.
template <class ReadAll>
double NanosecondsPerRead(ReadAll readAll, std::size_t readsPerPass, std::chrono::milliseconds budget) {
    readAll();  // warm up: first parse, file cache
    long long passes = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    // The clock is read once per pass, not per read, so its own cost hardly counts. At least three
    // passes run even if the first one uses up the budget.
    do {
        readAll();
        ++passes;
        elapsed = Clock::now() - start;
    } while (elapsed < budget || passes < 3);
    const double ns =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    // For example, 10 passes over 200 keys in 2 ms are 2,000,000 ns / 2000 reads = 1000 ns per
    // read.
    return ns / static_cast<double>(passes * static_cast<long long>(readsPerPass));
}

}  // namespace

int main() {
    std::error_code ec;
    // The process id keeps the folders of runs at the same time apart. The error_code overloads
    // report failures in ec instead of throwing.
    const fs::path folder =
        fs::temp_directory_path(ec) / ("harukopier-bench-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(folder, ec);
    const fs::path file = folder / "Harukopier.INI";
    const std::string ansiFile = AnsiPath(file);

    harukopier::settings::ProfileStore store(file);
    if (auto status = store.WriteBatch(harukopier::bench::SevenCourseWrites()); !status.ok()) {
        std::printf("cannot write the settings file: %s\n", status.error().Describe().c_str());
        return 1;
    }
    const auto reads = harukopier::bench::SevenCourseReads();
    std::printf("settings file: %s (%ju bytes, %zu keys, ANSI code page %u)\n", ansiFile.c_str(),
                static_cast<std::uintmax_t>(fs::file_size(file, ec)), reads.size(), ::GetACP());

    // Identical results first.
    int mismatches = 0;
    for (const auto& read : reads) {
        if (read.asInt) {
            // Both sides get the same default of -1, so a key that only one of them finds counts
            // as a mismatch unless its stored value is -1.
            const int ours = store.GetInt(read.section, read.key, -1);
            const int theirs = TheirInt(read, ansiFile);
            if (ours != theirs) {
                std::printf("MISMATCH [%s] %s: ours %d, theirs %d\n", read.section.c_str(), read.key.c_str(),
                            ours, theirs);
                ++mismatches;
            }
        } else {
            // Only the comparison converts to the ANSI code page; the timed passes below call
            // GetString alone, so the conversion isn't charged to the store.
            const std::string ours = AsAnsi(store.GetString(read.section, read.key, ""));
            const std::string theirs = TheirString(read, ansiFile);
            if (ours != theirs) {
                std::printf("MISMATCH [%s] %s: ours '%s', theirs '%s'\n", read.section.c_str(),
                            read.key.c_str(), ours.c_str(), theirs.c_str());
                ++mismatches;
            }
        }
    }
    // Timing starts only after all results agree, so a ratio is never printed for readers that
    // return different values.
    if (mismatches != 0) {
        std::printf("%d of %zu results differ%s\n", mismatches, reads.size(),
                    ::GetACP() == 932 ? "" : " (the ANSI code page is not 932: run with LANG=ja_JP.UTF-8)");
        fs::remove_all(folder, ec);
        return 1;
    }
    std::printf("identical results for all %zu keys\n", reads.size());

    // Writing each pass's sum to a volatile keeps the compiler from dropping reads whose results
    // nothing else uses.
    volatile long long sink = 0;
    const double ours = NanosecondsPerRead(
        [&] {
            long long sum = 0;
            for (const auto& read : reads) {
                sum += read.asInt
                           ? store.GetInt(read.section, read.key, 0)
                           : static_cast<long long>(store.GetString(read.section, read.key, "").size());
            }
            sink = sink + sum;
        },
        reads.size(), std::chrono::milliseconds(1500));
    // Same keys, same order and same budget as for the store; text again adds its length, so both
    // sides must produce the whole string.
    const double theirs = NanosecondsPerRead(
        [&] {
            long long sum = 0;
            for (const auto& read : reads) {
                sum += read.asInt ? TheirInt(read, ansiFile)
                                  : static_cast<long long>(TheirString(read, ansiFile).size());
            }
            sink = sink + sum;
        },
        reads.size(), std::chrono::milliseconds(1500));

    // Above 1 means the store is faster: 2000 ns against 50 ns gives 40, which meets a goal of 20.
    const double ratio = theirs / ours;
    std::printf("ProfileStore:                 %10.0f ns per read\n", ours);
    std::printf("GetPrivateProfile{String,Int}A: %8.0f ns per read\n", theirs);
    std::printf("ratio: ProfileStore is %.1fx faster (goal >= %.0fx: %s)\n", ratio, kGoal,
                ratio >= kGoal ? "met" : "NOT met");
    fs::remove_all(folder, ec);
    return 0;
}
