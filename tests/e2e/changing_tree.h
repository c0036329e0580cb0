#pragma once
// A source folder tree that moves from state to state, as a user's work does.
// Each state writes its number into a manifest file at the top of the tree, so
// any copy of the tree names the state it was made from, and the tree's
// fingerprint is kept per state, so a copy can be checked against the exact
// state it claims to be.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace harukopier::e2e {

// The manifest's name at the top of the tree; it holds "state <n>".
inline constexpr const char* kManifestName = "state.txt";

// A fingerprint of a whole tree: every relative path with its kind, every
// file's bytes, every link's target; empty folders count too.
std::uint64_t TreeFingerprint(const std::filesystem::path& root);

// The state a tree's manifest names, or nullopt when it has none that reads.
std::optional<int> ManifestState(const std::filesystem::path& root);

class ChangingTree {
public:
    ChangingTree(std::filesystem::path root, std::uint64_t seed);

    // Moves the tree to its next state and returns the state's number: the
    // first call builds the tree, every later one rewrites, adds and deletes a
    // few files. The files written get the time `fileTime` (seconds since the
    // epoch); give every state a later one, so that no state can look
    // unchanged to a program that compares times.
    int NextState(std::int64_t fileTime);

    // The fingerprint state `state` had, or nullopt for a state never made.
    std::optional<std::uint64_t> Fingerprint(int state) const;

    std::size_t fileCount() const { return m_files.size(); }
    std::uintmax_t byteCount() const;

private:
    void Build();
    void Change();
    void WriteFile(const std::filesystem::path& relative, std::size_t size);
    std::size_t RandomSize();

    std::filesystem::path m_root;
    std::mt19937_64 m_random;
    std::vector<std::filesystem::path> m_files;  // relative paths of the data files
    std::vector<std::filesystem::path> m_folders;
    std::map<int, std::uint64_t> m_fingerprints;
    int m_state = 0;
    std::int64_t m_fileTime = 0;
};

}  // namespace harukopier::e2e
