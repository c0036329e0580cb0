/*
 * Builds a source tree on disk, alters it step by step and records a hash of the whole tree after
 * each step. NextState drives it: the state number and file time are set first, Build or Change
 * then writes the data files, the manifest follows, and the fingerprint comes last. One seeded
 * generator makes all choices, so an added or moved draw alters everything that follows for the
 * same seed.
 */
#include "changing_tree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

#include "fakes/test_support.h"

namespace harukopier::e2e {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kInitialFiles = 700;

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    // splitmix64's finaliser over the running hash: order matters, collisions are unlikely.
    std::uint64_t z = hash ^ (value + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// std::hash promises equal results only within one run of a program, so fingerprints may be
// compared in the process that made them but not stored for a later one.
std::uint64_t HashText(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

// Sets access and modification time alike, to a whole second.
void SetFileSecond(const fs::path& file, std::int64_t second) {
    const timespec times[2] = {{second, 0}, {second, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

// Times are left out, so a copy with other dates still matches. A missing root gives 0.
std::uint64_t TreeFingerprint(const fs::path& root) {
    std::vector<std::pair<std::string, fs::file_type>> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        entries.emplace_back(fs::relative(it->path(), root, ec).generic_string(),
                             it->symlink_status(ec).type());
    }
    if (ec) {
        return 0;  // a tree that cannot be read whole matches no state
    }
    // Directory iteration has no fixed order, and Mix depends on order; without the sort, equal
    // trees could hash differently.
    std::sort(entries.begin(), entries.end());
    std::uint64_t hash = Mix(0, entries.size());
    for (const auto& [relative, type] : entries) {
        hash = Mix(Mix(hash, HashText(relative)), static_cast<std::uint64_t>(type));
        const fs::path path = root / relative;
        if (type == fs::file_type::regular) {
            hash = Mix(hash, HashText(testing::ReadFileBytes(path)));
        } else if (type == fs::file_type::symlink) {
            // Hashes the link's own text, so a link copied as a regular file does not match.
            hash = Mix(hash, HashText(fs::read_symlink(path, ec).string()));
        }
    }
    return hash;
}

// "state 12" gives 12; a missing file, another first word or no number gives nullopt.
std::optional<int> ManifestState(const fs::path& root) {
    std::ifstream in(root / kManifestName);
    std::string word;
    int state = 0;
    if (in >> word >> state && word == "state") {
        return state;
    }
    return std::nullopt;
}

ChangingTree::ChangingTree(fs::path root, std::uint64_t seed) : m_root(std::move(root)), m_random(seed) {}

int ChangingTree::NextState(std::int64_t fileTime) {
    ++m_state;
    m_fileTime = fileTime;
    if (m_state == 1) {
        Build();
    } else {
        Change();
    }
    // Written before the fingerprint is taken, so the number is part of it and the manifest is
    // covered by the check.
    testing::WriteFileBytes(m_root / kManifestName, "state " + std::to_string(m_state) + "\n");
    SetFileSecond(m_root / kManifestName, m_fileTime);
    m_fingerprints[m_state] = TreeFingerprint(m_root);
    return m_state;
}

std::optional<std::uint64_t> ChangingTree::Fingerprint(int state) const {
    const auto found = m_fingerprints.find(state);
    if (found == m_fingerprints.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::uintmax_t ChangingTree::byteCount() const {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const fs::path& file : m_files) {
        total += fs::file_size(m_root / file, ec);
    }
    return total;
}

std::size_t ChangingTree::RandomSize() {
    // Mostly small documents, now and then a photo-sized file.
    if (m_random() % 40 == 0) {
        return 100000 + m_random() % 400000;
    }
    // Gives 200 to 12199 bytes; the rare large size is 100000 to 499999.
    return 200 + m_random() % 12000;
}

void ChangingTree::WriteFile(const fs::path& relative, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(m_random() & 0xFF);
    }
    testing::WriteFileBytes(m_root / relative, bytes);
    // Must follow the write, which would itself set the current time.
    SetFileSecond(m_root / relative, m_fileTime);
}

// The empty name is the root, so files land at the top too. The link's target is relative to the
// root, where the link lies.
void ChangingTree::Build() {
    for (const char* folder : {"", "書類", "書類/2026年度", "写真", "写真/桜", "src", "src/core", "src/ui",
                               "mail", "mail/inbox", "mail/sent", "notes", "music", "music/live"}) {
        m_folders.emplace_back(folder);
        fs::create_directories(m_root / folder);
    }
    // Kept out of m_folders, so no file or folder is ever placed in it and it stays empty.
    fs::create_directories(m_root / "empty");
    for (std::size_t i = 0; i < kInitialFiles; ++i) {
        const fs::path& folder = m_folders[m_random() % m_folders.size()];
        const std::string name =
            (i % 7 == 0 ? "メモ" : "f") + std::to_string(i) + (i % 3 == 0 ? ".txt" : ".dat");
        m_files.push_back(folder / name);
        WriteFile(m_files.back(), RandomSize());
    }
    // A link inside the tree, to a file that stays: copied as a link.
    fs::create_symlink(m_files.front(), m_root / "latest");
}

// Rewrites two to six times, possibly the same file twice, then adds one to three files and
// deletes up to two, so the count moves by -1 to +3.
void ChangingTree::Change() {
    const std::size_t rewrites = 2 + m_random() % 5;
    for (std::size_t i = 0; i < rewrites; ++i) {
        WriteFile(m_files[m_random() % m_files.size()], RandomSize());
    }
    // Comes before the additions, so the new folder can receive files at once; it may also stay
    // empty.
    if (m_random() % 5 == 0) {
        m_folders.push_back(m_folders[m_random() % m_folders.size()] / ("new" + std::to_string(m_state)));
        fs::create_directories(m_root / m_folders.back());
    }
    const std::size_t additions = 1 + m_random() % 3;
    for (std::size_t i = 0; i < additions; ++i) {
        const fs::path& folder = m_folders[m_random() % m_folders.size()];
        // State 5 adds "s5-0.dat" and so on; the state number keeps a deleted name from returning.
        m_files.push_back(folder / ("s" + std::to_string(m_state) + "-" + std::to_string(i) + ".dat"));
        WriteFile(m_files.back(), RandomSize());
    }
    const std::size_t deletions = m_random() % 3;
    // The size check also keeps the modulus below from being zero; with 700 files the victim's
    // index is 1 to 699.
    for (std::size_t i = 0; i < deletions && m_files.size() > 1; ++i) {
        // The first file is the link's target and stays.
        const std::size_t victim = 1 + m_random() % (m_files.size() - 1);
        fs::remove(m_root / m_files[victim]);
        m_files.erase(std::next(m_files.begin(), static_cast<std::ptrdiff_t>(victim)));
    }
}

}  // namespace harukopier::e2e
