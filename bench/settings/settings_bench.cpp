// Reads from the settings store when the file has not changed, against the
// same reads from a store that has to read and parse the file every time (what
// a store without its parsed copy would cost).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "settings/profile_store.h"
#include "seven_courses.h"

namespace {

namespace fs = std::filesystem;
using harukopier::settings::ProfileStore;

// A settings file with the seven courses in a folder of its own, removed at exit.
class BenchFile {
public:
    BenchFile() {
        m_folder = fs::temp_directory_path() / ("harukopier-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_folder);
        m_file = m_folder / "Harukopier.INI";
        ProfileStore store(m_file);
        if (!store.WriteBatch(harukopier::bench::SevenCourseWrites()).ok()) {
            (void)std::fprintf(stderr, "cannot write %s\n", m_file.string().c_str());
            std::abort();
        }
    }
    ~BenchFile() {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    BenchFile(const BenchFile&) = delete;
    BenchFile& operator=(const BenchFile&) = delete;

    const fs::path& file() const { return m_file; }

private:
    fs::path m_folder;
    fs::path m_file;
};

const BenchFile& File() {
    static const BenchFile file;
    return file;
}

void BM_GetInt(benchmark::State& state) {
    const ProfileStore store(File().file());
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetInt("KobexProf G", "page2_hi_che_hi_com", 0));
    }
}
BENCHMARK(BM_GetInt);

void BM_GetString_Japanese(benchmark::State& state) {
    const ProfileStore store(File().file());
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetString("KobexProf G", "page1_edi_moto", ""));
    }
}
BENCHMARK(BM_GetString_Japanese);

void BM_GetString_Ascii(benchmark::State& state) {
    const ProfileStore store(File().file());
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetString("KobexProf F", "page1_edi_saki", ""));
    }
}
BENCHMARK(BM_GetString_Ascii);

// Every key of the file once per iteration; the rate is per read.
void BM_EveryKeyOfSevenCourses(benchmark::State& state) {
    const ProfileStore store(File().file());
    const auto reads = harukopier::bench::SevenCourseReads();
    for (auto _ : state) {
        for (const auto& read : reads) {
            if (read.asInt) {
                benchmark::DoNotOptimize(store.GetInt(read.section, read.key, 0));
            } else {
                benchmark::DoNotOptimize(store.GetString(read.section, read.key, ""));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(reads.size()));
}
BENCHMARK(BM_EveryKeyOfSevenCourses);

// Peer: the same single read when the file has to be read and parsed again.
void BM_GetInt_ParsedEveryTime(benchmark::State& state) {
    for (auto _ : state) {
        const ProfileStore store(File().file());
        benchmark::DoNotOptimize(store.GetInt("KobexProf G", "page2_hi_che_hi_com", 0));
    }
}
BENCHMARK(BM_GetInt_ParsedEveryTime);

}  // namespace

BENCHMARK_MAIN();
