#pragma once
// The settings file that the benchmarks read: all seven courses saved once
// (interval and day reference times, the 23 profile keys, the recorded source
// time) and the root section, with Japanese paths in some courses.

#include <string>
#include <vector>

#include "settings/profile_store.h"

namespace harukopier::bench {

struct BenchRead {
    std::string section;
    std::string key;
    bool asInt;  // read with GetInt, else GetString
};

// The writes that produce the file, in save order.
std::vector<settings::ProfileWrite> SevenCourseWrites();

// Every key of the file, read as its readers read it (ints and texts).
std::vector<BenchRead> SevenCourseReads();

}  // namespace harukopier::bench
