// The real program killed with SIGKILL at random moments while it copies, prunes
// its history and rewrites its settings file, and started again each time, as a
// power cut or an out-of-memory kill would do to it. Course A backs up a source
// tree of some hundred files at start-up and every minute (the clock runs 60
// times faster), keeping two copies; the tree moves to a new state before every
// start, and every state is recorded. After every kill and every finished run:
// - every folder with a copy folder's name is a whole, identical copy of the
//   state its manifest names;
// - once a whole copy existed, one still exists;
// - the settings file holds every key it ever held.
// After every finished run, also: no more copies than the limit, and nothing
// else left in the destination (no `.partial`, no half-removed copy) or in the
// settings folder (no temporary file of a settings write).
//
// HARUKOPIER_CRASH_KILLS sets the number of kills (40 by default);
// HARUKOPIER_CRASH_SEED replays the random choices of an earlier run (the seed
// is printed at the start). The kill moments themselves follow the machine's
// speed, so a replay lands close to, not exactly on, the same moments.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "changing_tree.h"
#include "fakes/test_support.h"
#include "program_run.h"

namespace harukopier::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int kCountLimit = 2;
constexpr int kDefaultKills = 40;

// "Kobex" + course letter + 14 digits, nothing more.
bool IsCopyFolderName(const std::string& name) {
    if (name.size() != 20 || !name.starts_with("Kobex") || name[5] < 'A' || name[5] > 'G') {
        return false;
    }
    return std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> EntryNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every "section/key" of a settings file.
std::set<std::string> SettingsKeys(std::string text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    std::set<std::string> keys;
    std::istringstream lines(text);
    std::string line;
    std::string section;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with('[') && line.find(']') != std::string::npos) {
            section = line.substr(1, line.find(']') - 1);
        } else if (const auto equals = line.find('=');
                   equals != std::string::npos && !line.starts_with(';')) {
            keys.insert(section + "/" + line.substr(0, equals));
        }
    }
    return keys;
}

// The copy folders that the run log names: "KobexA" and 14 digits, not followed
// by more of a path (a file inside a copy, a `.partial` folder). The log's
// wording does not matter.
std::set<std::string> CopiesNamedInRunLog(const Sandbox& box) {
    std::set<std::string> names;
    const std::string log =
        testing::ReadFileBytes(box.logFile().string() + ".1") + testing::ReadFileBytes(box.logFile());
    for (std::size_t at = log.find("KobexA"); at != std::string::npos; at = log.find("KobexA", at + 1)) {
        const std::string name = log.substr(at, 20);
        const std::size_t after = at + 20;
        const bool pathGoesOn = after < log.size() && (log[after] == '.' || log[after] == '/' ||
                                                       (log[after] >= '0' && log[after] <= '9'));
        if (IsCopyFolderName(name) && !pathGoesOn) {
            names.insert(name);
        }
    }
    return names;
}

std::string LocalText(std::time_t moment) {
    std::tm fields{};
    localtime_r(&moment, &fields);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
    return std::string(text, length);
}

// A process's state letter from /proc ('T' stopped, 'Z' ended), or 0.
char ProcessState(pid_t pid) {
    const std::string stat = testing::ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

std::vector<fs::path> OpenFiles(pid_t pid) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        files.push_back(fs::read_symlink(fd.path(), ec));
    }
    return files;
}

std::uint64_t NumberFromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// Where a kill landed: told from the files the stopped program held open and
// from what the launch changed in the destination.
enum class Landing { BeforeCopy, Copy, Prune, SettingsWrite, AfterRun };

const char* LandingText(Landing landing) {
    switch (landing) {
        case Landing::BeforeCopy:
            return "start-up, before the copy";
        case Landing::Copy:
            return "copy";
        case Landing::Prune:
            return "prune";
        case Landing::SettingsWrite:
            return "settings write";
        default:
            return "after the run (idle, interval ticks)";
    }
}

class CrashRun {
public:
    CrashRun(std::uint64_t seed) : m_random(seed), m_tree(m_box / "source", seed), m_seed(seed) {
        fs::create_directories(m_box / "dest");
        const std::time_t now = std::time(nullptr);
        m_fakeBase = now - now % 60 + 3600;
        WriteSettings();
        m_heldKeys = SettingsKeys(m_box.ReadSettings());
    }

    // Kills the program `kills` times, with a finished run now and then and at
    // the end. False when the harness itself could not go on (reported).
    bool Run(int kills) {
        const auto started = steady_clock::now();
        bool ok = Launch(true);  // the first run also measures how long a run takes
        while (ok && m_kills < kills) {
            ok = Launch(m_random() % 4 == 0);
        }
        ok = ok && Launch(true);
        m_elapsed = std::chrono::duration_cast<milliseconds>(steady_clock::now() - started);
        return ok;
    }

    int violationCount() const {
        int total = 0;
        for (const auto& [kind, count] : m_violations) {
            total += count;
        }
        return total;
    }

    std::string Summary() const {
        std::ostringstream text;
        text << "crash test: seed " << m_seed << " (HARUKOPIER_CRASH_SEED), source " << m_tree.fileCount()
             << " files, " << m_tree.byteCount() / 1024 << " KiB; " << m_launches << " starts, " << m_kills
             << " kills, " << m_finished << " finished runs, "
             << static_cast<double>(m_elapsed.count()) / 1000.0 << " s\n";
        for (const auto& [landing, count] : m_landings) {
            text << "  kills during " << LandingText(landing) << ": " << count << "\n";
        }
        text << "  violations: " << violationCount() << "\n";
        for (const auto& [kind, count] : m_violations) {
            text << "    " << count << " x " << kind << " (" << m_subjects.at(kind).size() << " distinct)\n";
        }
        for (const std::string& example : m_examples) {
            text << "  e.g. " << example << "\n";
        }
        return text.str();
    }

private:
    void WriteSettings() {
        std::tm base{};
        localtime_r(&m_fakeBase, &base);
        std::ostringstream ini;
        ini << "; hand-written for the crash test\n"
            << "[KobexProf A]\npage1_action=1\npage1_radi_file=0\npage1_radi_folder=1\npage1_che_onaji=0\n"
            << "page1_edi_moto=" << m_box.Utf8("source") << "\npage1_edi_saki=" << m_box.Utf8("dest") << "/\n"
            << "page2_kido_che=1\npage2_jikan_che=1\npage2_jikan_che_com=1\npage2_jikan_che_hun_radi=1\n"
            << "page2_jikan_che_jikan_radi=0\npage2_hi_che=0\npage3_kaisu_che=1\npage3_kaisu_com="
            << kCountLimit << "\nyEar=" << base.tm_year + 1900 << "\nmOn=" << base.tm_mon + 1
            << "\ndAy=" << base.tm_mday << "\nhOu=" << base.tm_hour << "\nmIn=" << base.tm_min
            << "\nsEc=" << base.tm_sec << "\n";
        for (const char letter : std::string("BCDEFG")) {
            ini << "[KobexProf " << letter << "]\npage1_action=0\npage1_radi_file=0\npage1_radi_folder=1\n"
                << "page1_edi_moto=\npage1_edi_saki=\npage2_kido_che=0\npage3_kaisu_che=1\npage3_kaisu_com="
                   "5\n";
        }
        ini << "[Kobex_root]\nflag=0\n[Notes]\nkept=by hand\n";
        m_box.WriteSettings(ini.str());
    }

    // One failed check about `subject` (a folder, a key, a start); a subject
    // that fails again at later checks counts again but is shown once.
    void Violation(const std::string& kind, const std::string& subject, const std::string& when) {
        ++m_violations[kind];
        if (m_subjects[kind].insert(subject).second && m_examples.size() < 12) {
            m_examples.push_back(kind + ": " + subject + ", " + when);
        }
    }

    // The copies in the destination; every one with a copy folder's name must
    // be whole. Returns the names.
    std::vector<std::string> CheckCopies(const std::string& when) {
        std::vector<std::string> copies;
        int whole = 0;
        for (const std::string& name : EntryNames(m_box / "dest")) {
            if (!IsCopyFolderName(name)) {
                continue;
            }
            copies.push_back(name);
            const fs::path copy = m_box / "dest" / name;
            const std::optional<int> state = ManifestState(copy);
            const std::optional<std::uint64_t> expected = state ? m_tree.Fingerprint(*state) : std::nullopt;
            if (expected && TreeFingerprint(copy) == *expected) {
                ++whole;
            } else {
                Violation("a folder with a copy folder's name is not a whole copy",
                          name + (state ? " (says state " + std::to_string(*state) + ")" : " (no manifest)"),
                          when);
            }
        }
        if (m_everWhole && whole == 0) {
            Violation("no whole copy left after one existed", when, when);
        }
        m_everWhole = m_everWhole || whole > 0;
        return copies;
    }

    void CheckSettingsKeys(const std::string& when) {
        const std::set<std::string> keys = SettingsKeys(m_box.ReadSettings());
        for (const std::string& key : m_heldKeys) {
            if (!keys.contains(key)) {
                Violation("the settings file lost a key", key, when);
            }
        }
        m_heldKeys.insert(keys.begin(), keys.end());
    }

    void CheckAfterFinishedRun(int state, const std::string& runCopy, const std::string& when) {
        const std::vector<std::string> copies = CheckCopies(when);
        CheckSettingsKeys(when);
        if (copies.size() > static_cast<std::size_t>(kCountLimit)) {
            Violation("more copies than the limit after a finished run", std::to_string(copies.size()), when);
        }
        if (ManifestState(m_box / "dest" / runCopy) != state) {
            Violation("the finished run did not copy the state it started with", runCopy, when);
        }
        for (const std::string& name : EntryNames(m_box / "dest")) {
            if (!IsCopyFolderName(name)) {
                Violation("a leftover in the destination after a finished run", name, when);
            }
        }
        for (const std::string& name : EntryNames(m_box.settingsFile().parent_path())) {
            // The course's own state beside the settings, replaced whole like them.
            if (name == "Harukopier.A.state") {
                if (testing::ReadFileBytes(m_box.settingsFile().parent_path() / name)
                        .rfind("# Harukopier", 0) != 0) {
                    Violation("a state file that is not whole after a finished run", name, when);
                }
                continue;
            }
            if (name != "Harukopier.INI" && name != "Harukopier.log" && name != "Harukopier.log.1") {
                Violation("a leftover in the settings folder after a finished run", name, when);
            }
        }
    }

    Landing StopAndKill(RunningProgram& program, const std::vector<std::string>& destBefore) {
        // Stopped first, so that its open files and the destination show one moment.
        program.Signal(SIGSTOP);
        const bool stopped = WaitUntil([&] {
            const char state = ProcessState(program.pid());
            return state == 'T' || state == 't' || state == 'Z' || state == '\0';
        });
        const std::vector<fs::path> open = stopped ? OpenFiles(program.pid()) : std::vector<fs::path>();
        program.Signal(SIGKILL);
        if (!program.WaitForExit().has_value()) {
            ADD_FAILURE() << "the program did not end after SIGKILL";
        }

        const fs::path settingsFolder = m_box.settingsFile().parent_path();
        bool inSettingsWrite = false;
        bool inCopy = false;
        for (const fs::path& file : open) {
            const std::string name = file.filename().string();
            inSettingsWrite |= file.parent_path() == settingsFolder && name != "Harukopier.INI" &&
                               !name.starts_with("Harukopier.log");
            inCopy |= file.string().find(".partial/") != std::string::npos;
        }
        bool madeCopy = false;
        bool removing = false;
        int copies = 0;
        for (const std::string& name : EntryNames(m_box / "dest")) {
            const bool isNew = !std::binary_search(destBefore.begin(), destBefore.end(), name);
            copies += IsCopyFolderName(name) ? 1 : 0;
            // A new name that starts with an older copy's is that copy on its way out.
            const bool oldCopyRenamed =
                isNew && !IsCopyFolderName(name) &&
                std::any_of(destBefore.begin(), destBefore.end(),
                            [&](const auto& old) { return IsCopyFolderName(old) && name.starts_with(old); });
            inCopy |= isNew && !oldCopyRenamed && name.ends_with(".partial");
            madeCopy |= isNew && IsCopyFolderName(name);
            removing |= oldCopyRenamed || (isNew && !IsCopyFolderName(name) && !name.ends_with(".partial"));
        }
        if (inSettingsWrite) {
            return Landing::SettingsWrite;
        }
        if (inCopy) {
            return Landing::Copy;
        }
        if (!madeCopy) {
            return Landing::BeforeCopy;
        }
        return removing || copies > kCountLimit ? Landing::Prune : Landing::AfterRun;
    }

    // One start of the program on a new state of the source: either until its
    // run is logged and then ended in order, or killed at a random moment.
    bool Launch(bool finish) {
        // Every start begins an hour of program time later, so copy folder names
        // never meet. The changed files are dated a second before the start by
        // the program's clock: new to it, and never in its future.
        const std::time_t programStart = m_fakeBase + static_cast<std::time_t>(m_launches) * 3600;
        const int state = m_tree.NextState(programStart - 1);
        const std::vector<std::string> destBefore = EntryNames(m_box / "dest");
        const std::set<std::string> loggedBefore = CopiesNamedInRunLog(m_box);
        const FakeTime time{LocalText(programStart), 60};
        ++m_launches;
        RunningProgram program(m_box, time, m_box / "stderr.txt");
        if (!program.started()) {
            ADD_FAILURE() << "the program could not be started";
            return false;
        }
        const auto started = steady_clock::now();
        const std::string when = "state " + std::to_string(state) + ", start " + std::to_string(m_launches);

        if (finish) {
            // The newest copy folder the log names that it did not name before:
            // this start's copy has the latest time of all.
            const auto loggedCopy = [&] {
                std::string newest;
                for (const std::string& name : CopiesNamedInRunLog(m_box)) {
                    if (!loggedBefore.contains(name)) {
                        newest = std::max(newest, name);
                    }
                }
                return newest;
            };
            WaitUntil([&] { return !loggedCopy().empty() || !program.running(); });
            if (loggedCopy().empty()) {
                ADD_FAILURE() << "no run was logged for " << when
                              << (program.running() ? "" : "; the program ended");
                return false;
            }
            m_horizon = std::chrono::duration_cast<milliseconds>(steady_clock::now() - started) * 5 / 4;
            // A run that is under way when the signal comes is finished first.
            program.Signal(SIGTERM);
            const std::optional<int> status = program.WaitForExit();
            if (status != 0) {
                Violation("the program did not end in order after SIGTERM", when, when);
            }
            const std::string runCopy = loggedCopy();
            ++m_finished;
            CheckAfterFinishedRun(state, runCopy, "after the finished run of " + when);
            return true;
        }

        const milliseconds delay(m_random() % static_cast<std::uint64_t>(m_horizon.count() + 1));
        std::this_thread::sleep_for(delay);
        if (!program.running()) {
            Violation("the program ended by itself", when, when);
            return true;
        }
        const Landing landing = StopAndKill(program, destBefore);
        ++m_kills;
        ++m_landings[landing];
        CheckCopies("after kill " + std::to_string(m_kills) + " (" + when + ", " +
                    std::to_string(delay.count()) + " ms, during " + LandingText(landing) + ")");
        CheckSettingsKeys("after kill " + std::to_string(m_kills) + " (" + when + ")");
        return true;
    }

    Sandbox m_box;
    std::mt19937_64 m_random;
    ChangingTree m_tree;
    std::uint64_t m_seed;
    std::time_t m_fakeBase = 0;
    std::set<std::string> m_heldKeys;
    bool m_everWhole = false;
    milliseconds m_horizon{1000};
    milliseconds m_elapsed{0};
    int m_launches = 0;
    int m_kills = 0;
    int m_finished = 0;
    std::map<Landing, int> m_landings;
    std::map<std::string, int> m_violations;
    std::map<std::string, std::set<std::string>> m_subjects;
    std::vector<std::string> m_examples;
};

TEST(CrashTest, KilledAtRandomMomentsItKeepsWholeCopiesAndEverySettingsKey) {
    if (LibFaketime().empty()) {
        GTEST_SKIP() << "libfaketime is not installed";
    }
    const std::uint64_t seed = NumberFromEnvironment("HARUKOPIER_CRASH_SEED", std::random_device{}());
    const auto kills = static_cast<int>(NumberFromEnvironment("HARUKOPIER_CRASH_KILLS", kDefaultKills));
    std::cout << "crash test: seed " << seed << ", " << kills << " kills" << std::endl;

    CrashRun run(seed);
    const bool completed = run.Run(kills);
    std::cout << run.Summary() << std::flush;
    ASSERT_TRUE(completed) << run.Summary();
    EXPECT_EQ(run.violationCount(), 0) << run.Summary();
}

}  // namespace
}  // namespace harukopier::e2e
