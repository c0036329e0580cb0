#pragma once
// The items of the dialog's six drop-down lists, and how the weekday and hour
// lists turn into the numbers stored for them.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/course_dialog/control_ids.h"

namespace harukopier::ui {

// The six lists in the order the dialog fills them.
inline constexpr std::array<int, 6> kListIds{id::kIntervalCountList, id::kDayIntervalList, id::kWeekdayList,
                                             id::kHourList,          id::kCountList,       id::kCapacityList};

// The items of one of the six lists, in the order they are added; empty for any other id.
std::span<const std::string> ListItems(int listId);

// The first item that begins with `text`, comparing ASCII letters without regard
// to case; nullopt when no item does. An empty text begins every item.
std::optional<int> FindPrefixMatch(std::span<const std::string> items, std::string_view text);

// "日" .. "土" for 1 .. 7 (Sunday = 1); any other stored number shows "日".
std::string_view WeekdayTextForStored(int stored);
// 1 .. 7 for a text equal to "日" .. "土"; 0 for anything else.
int StoredWeekdayForText(std::string_view text);

// "0:00" .. "23:00" for 0 .. 23; any other stored number shows "0:00".
std::string HourTextForStored(int stored);
// 0 .. 23 for a text equal to "0:00" .. "23:00"; 0 for anything else.
int StoredHourForText(std::string_view text);

}  // namespace harukopier::ui
