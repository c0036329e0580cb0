/*
 * Builds the texts of the drop-down lists and converts the weekday and hour texts to and from
 * their stored numbers. The conversions lean on item order: a weekday's stored number is its
 * position plus one, an hour's is its position. Reordering or inserting items would therefore
 * change what stored numbers mean.
 */
#include "ui/course_dialog/list_items.h"

#include <algorithm>
#include <cstddef>

namespace harukopier::ui {

namespace {

constexpr std::array<std::string_view, 7> kWeekdays{"日", "月", "火", "水", "木", "金", "土"};

// The last number is included only when the steps land on it; step must be positive or the loop
// would not end.
void AddRange(std::vector<std::string>& items, int first, int last, int step) {
    for (int n = first; n <= last; n += step) {
        items.push_back(std::to_string(n));
    }
}

std::vector<std::string> Numbers(int first, int last) {
    std::vector<std::string> items;
    AddRange(items, first, last, 1);
    return items;
}

// Steps widen with size: 1 to 20, then tens to 90, hundreds to 900 and thousands to 10000, 46
// items in all. A number between steps, such as 25, is not an item.
std::vector<std::string> CountItems() {
    std::vector<std::string> items;
    AddRange(items, 1, 20, 1);
    AddRange(items, 30, 90, 10);
    AddRange(items, 100, 900, 100);
    AddRange(items, 1000, 10000, 1000);
    return items;
}

std::vector<std::string> CapacityItems() {
    std::vector<std::string> items;
    AddRange(items, 1, 20, 1);
    AddRange(items, 30, 90, 10);
    AddRange(items, 100, 900, 100);
    items.emplace_back("1000");
    return items;
}

std::vector<std::string> WeekdayItems() {
    return {kWeekdays.begin(), kWeekdays.end()};
}

// Hours have no leading zero, so the text for nine is "9:00"; StoredHourForText needs exactly this
// spelling.
std::vector<std::string> HourItems() {
    std::vector<std::string> items;
    items.reserve(24);
    for (int hour = 0; hour < 24; ++hour) {
        items.push_back(std::to_string(hour) + ":00");
    }
    return items;
}

// Bytes outside A to Z pass unchanged, so UTF-8 text such as the weekday names is compared byte
// for byte.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view item, std::string_view prefix) {
    return item.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), item.begin(),
                      [](char a, char b) { return FoldAscii(a) == FoldAscii(b); });
}

}  // namespace

// The lists are built once, on the first call, and live as static data, so the returned spans stay
// valid after the call.
std::span<const std::string> ListItems(int listId) {
    static const std::vector<std::string> intervalCounts = Numbers(1, 59);
    static const std::vector<std::string> dayIntervals = Numbers(1, 31);
    static const std::vector<std::string> weekdays = WeekdayItems();
    static const std::vector<std::string> hours = HourItems();
    static const std::vector<std::string> counts = CountItems();
    static const std::vector<std::string> capacities = CapacityItems();
    switch (listId) {
        case id::kIntervalCountList:
            return intervalCounts;
        case id::kDayIntervalList:
            return dayIntervals;
        case id::kWeekdayList:
            return weekdays;
        case id::kHourList:
            return hours;
        case id::kCountList:
            return counts;
        case id::kCapacityList:
            return capacities;
        default:
            return {};
    }
}

// Item order decides between several matches: in the count list "3" finds "3" at index 2, not the
// later "30".
std::optional<int> FindPrefixMatch(std::span<const std::string> items, std::string_view text) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (StartsWithIgnoringCase(items[i], text)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// Stored 7 reads index 6, "土". Stored 1 takes the same fallback as numbers out of range, since
// both show "日".
std::string_view WeekdayTextForStored(int stored) {
    return (stored >= 2 && stored <= 7) ? kWeekdays[static_cast<std::size_t>(stored - 1)] : kWeekdays[0];
}

// The 0 for an unknown text differs from Sunday's 1, yet WeekdayTextForStored shows both as "日".
int StoredWeekdayForText(std::string_view text) {
    const auto it = std::find(kWeekdays.begin(), kWeekdays.end(), text);
    return it == kWeekdays.end() ? 0 : static_cast<int>(it - kWeekdays.begin()) + 1;
}

std::string HourTextForStored(int stored) {
    return std::to_string((stored >= 1 && stored <= 23) ? stored : 0) + ":00";
}

// The position is the hour itself, so an unknown text gives the same 0 as "0:00".
int StoredHourForText(std::string_view text) {
    const auto hours = ListItems(id::kHourList);
    const auto it = std::find(hours.begin(), hours.end(), text);
    return it == hours.end() ? 0 : static_cast<int>(it - hours.begin());
}

}  // namespace harukopier::ui
