// The dialog's published data: the control table, the list items and the forms
// of list values and source texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/path_text.h"
#include "ui/course_dialog/control_ids.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/list_items.h"
#include "ui/course_dialog/source_text.h"

namespace harukopier::ui {
namespace {

TEST(ControlTable, IdsAreUniqueButForTheTwoLabelsAndMinusOneIsTheSourceLabel) {
    std::map<int, int> seen;
    for (const ControlEntry& control : CourseDialogControls()) {
        ++seen[control.id];
    }
    EXPECT_EQ(CourseDialogControls().size(), 41U);
    for (const auto& [id, count] : seen) {
        EXPECT_EQ(count, id == -1 ? 2 : 1) << "id " << id;
    }
    ASSERT_NE(FindControl(id::kSourceLabel), nullptr);
    EXPECT_EQ(FindControl(id::kSourceLabel)->text, "出力元");
    EXPECT_EQ(FindControl(id::kSourceLabel)->page, Page::InputOutput);
    EXPECT_EQ(CourseDialogControls().back().text, "コース");
    EXPECT_EQ(FindControl(4711), nullptr);
}

TEST(ControlTable, PagesHoldTheirControls) {
    std::map<Page, std::set<int>> pages;
    for (const ControlEntry& control : CourseDialogControls()) {
        pages[control.page].insert(control.id);
    }
    EXPECT_EQ(pages[Page::InputOutput],
              (std::set<int>{-1, 1012, 1013, 1014, 1015, 1016, 1046, 1047, 1048, 1049, 1050, 1051}));
    EXPECT_EQ(pages[Page::Timing], (std::set<int>{1017, 1018, 1019, 1021, 1022, 1023, 1025, 1026, 1027, 1028,
                                                  1030, 1031, 1032, 1033, 1034, 1035}));
    EXPECT_EQ(pages[Page::History], (std::set<int>{1038, 1040, 1044}));
    EXPECT_EQ(pages[Page::NeverShown], (std::set<int>{1039, 1041, 1043, 1045}));
    EXPECT_EQ(pages[Page::TopRow], (std::set<int>{-1, 1, 2, 1002, 1053}));
}

TEST(ControlTable, RadioGroupsAndCaptions) {
    std::map<int, std::vector<int>> groups;
    for (const ControlEntry& control : CourseDialogControls()) {
        EXPECT_EQ(control.radioGroup != 0, control.kind == ControlKind::RadioButton) << control.id;
        if (control.radioGroup != 0) {
            groups[control.radioGroup].push_back(control.id);
        }
    }
    std::vector<std::vector<int>> found;
    found.reserve(groups.size());
    for (auto& [group, members] : groups) {
        found.push_back(members);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::vector<int>>{{1021, 1022}, {1027, 1028, 1031}, {1047, 1048}}));

    const std::map<int, std::string> captions{
        {1, "保存"},
        {2, "キャンセル"},
        {1013, "参照"},
        {1015, "参照"},
        {1016, "出力先フォルダ"},
        {1017, "起動時"},
        {1021, "分"},
        {1022, "時間"},
        {1023, "時間単位"},
        {1027, "毎日"},
        {1028, "日数おき"},
        {1031, "週単位"},
        {1033, "日単位"},
        {1035, "記録時間"},
        {1038, "履歴回数限界"},
        {1039, "容量限界履歴"},
        {1043, "ギガ"},
        {1044, "回"},
        {1045, "ハードディスク残り容量\u3000１ギガで警告"},
        {1046, "出力元と同じ\u3000(出力元がフォルダの場合は一階層上)"},
        {1047, "ファイル (複数選択可)"},
        {1048, "フォルダ"},
        {1053, "タイマ起動"},
    };
    for (const auto& [id, caption] : captions) {
        ASSERT_NE(FindControl(id), nullptr) << id;
        EXPECT_EQ(FindControl(id)->text, caption) << id;
    }
}

TEST(ControlTable, TopRowKeepsDialogUnitsAndPageControlsArePlacedInPixels) {
    for (const ControlEntry& control : CourseDialogControls()) {
        const bool fixed = control.page == Page::TopRow || control.page == Page::Tabs;
        EXPECT_EQ(control.place.unit, fixed ? PlaceUnit::DialogUnits : PlaceUnit::Pixels) << control.id;
    }
    const Place source = FindControl(id::kSourceList)->place;
    EXPECT_EQ((std::vector<int>{source.x, source.y, source.width, source.height}),
              (std::vector<int>{30, 160, 400, 100}));
    const Place tabs = FindControl(id::kTabControl)->place;
    EXPECT_EQ((std::vector<int>{tabs.x, tabs.y, tabs.width, tabs.height}),
              (std::vector<int>{7, 48, 353, 211}));
}

std::vector<std::string> Items(int listId) {
    const auto items = ListItems(listId);
    return {items.begin(), items.end()};
}

std::vector<std::string> Numbers(std::initializer_list<int> values) {
    std::vector<std::string> texts;
    for (const int value : values) {
        texts.push_back(std::to_string(value));
    }
    return texts;
}

TEST(ListItems, EachListHoldsItsItemsInOrder) {
    std::vector<std::string> oneTo59;
    for (int n = 1; n <= 59; ++n) {
        oneTo59.push_back(std::to_string(n));
    }
    EXPECT_EQ(Items(id::kIntervalCountList), oneTo59);
    EXPECT_EQ(Items(id::kDayIntervalList), std::vector<std::string>(oneTo59.begin(), oneTo59.begin() + 31));
    EXPECT_EQ(Items(id::kWeekdayList), (std::vector<std::string>{"日", "月", "火", "水", "木", "金", "土"}));
    const auto hours = Items(id::kHourList);
    ASSERT_EQ(hours.size(), 24U);
    EXPECT_EQ(hours.front(), "0:00");
    EXPECT_EQ(hours[9], "9:00");
    EXPECT_EQ(hours.back(), "23:00");

    auto counts = std::vector<std::string>(oneTo59.begin(), oneTo59.begin() + 20);
    for (const auto& tail :
         Numbers({30,  40,  50,  60,   70,   80,   90,   100,  200,  300,  400,  500,  600,
                  700, 800, 900, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000})) {
        counts.push_back(tail);
    }
    EXPECT_EQ(Items(id::kCountList), counts);
    EXPECT_EQ(counts.size(), 46U);
    counts.resize(37);
    counts.back() = "1000";
    EXPECT_EQ(Items(id::kCapacityList), counts);
    EXPECT_TRUE(ListItems(id::kSourceList).empty());
}

TEST(ListItems, PrefixMatchTakesTheFirstItemBeginningWithTheText) {
    const std::vector<std::string> letters{"Abc", "abd", "x"};
    struct Case {
        int listId;
        std::vector<std::string> items;
        std::string text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {id::kCountList, {}, "200", 28},  // "200", not "2" or "20"
        {id::kCountList, {}, "2", 1},
        {id::kCountList, {}, "25", std::nullopt},
        {id::kCountList, {}, "1000", 36},
        {id::kHourList, {}, "23", 23},
        {id::kHourList, {}, "1:", 1},
        {id::kWeekdayList, {}, "土", 6},
        {0, letters, "ab", 0},
        {0, letters, "ABD", 1},
        {0, letters, "abe", std::nullopt},
        {0, letters, "", 0},
        {0, {}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto items = c.listId != 0 ? Items(c.listId) : c.items;
        EXPECT_EQ(FindPrefixMatch(items, c.text), c.expected) << c.listId << " '" << c.text << "'";
    }
}

TEST(ListItems, WeekdayAndHourTextsAndTheirStoredNumbers) {
    const std::pair<int, std::string_view> weekdays[] = {{1, "日"}, {0, "日"}, {-1, "日"}, {8, "日"},
                                                         {2, "月"}, {4, "水"}, {7, "土"}};
    for (const auto& [stored, text] : weekdays) {
        EXPECT_EQ(WeekdayTextForStored(stored), text) << stored;
    }
    const std::pair<std::string_view, int> weekdayNumbers[] = {
        {"日", 1}, {"月", 2}, {"土", 7}, {"", 0}, {"日曜", 0}};
    for (const auto& [text, stored] : weekdayNumbers) {
        EXPECT_EQ(StoredWeekdayForText(text), stored) << text;
    }
    const std::pair<int, std::string_view> hours[] = {{0, "0:00"},  {1, "1:00"},  {23, "23:00"},
                                                      {24, "0:00"}, {-5, "0:00"}, {12, "12:00"}};
    for (const auto& [stored, text] : hours) {
        EXPECT_EQ(HourTextForStored(stored), text) << stored;
    }
    const std::pair<std::string_view, int> hourNumbers[] = {{"0:00", 0}, {"1:00", 1}, {"23:00", 23},
                                                            {"", 0},     {"23", 0},   {"24:00", 0}};
    for (const auto& [text, stored] : hourNumbers) {
        EXPECT_EQ(StoredHourForText(text), stored) << text;
    }
}

TEST(SourceText, LinesAndStoredFormRoundTrip) {
    const char sep = platform::kPathSeparator;
    const std::string a = std::string(1, sep) + "data" + sep + "a.txt";
    const std::string b = std::string(1, sep) + "data" + sep + "b.txt";
    EXPECT_EQ(SourceFromStored(a + "????" + b), a + "\r\n" + b);
    EXPECT_EQ(SourceFromStored(a), a);
    EXPECT_EQ(SourceFromStored(""), "");
    EXPECT_EQ(StoredFromSource(a + "\r\n" + b + "\r\n" + a), a + "????" + b + "????" + a);
    EXPECT_EQ(StoredFromSource(SourceFromStored(a + "????" + b)), a + "????" + b);

    EXPECT_EQ(SourceFolderOf(a + "\r\n" + std::string(1, sep) + "other" + sep + "c.txt"),
              std::string(1, sep) + "data" + sep);
    EXPECT_EQ(SourceFolderOf(std::string(1, sep) + "data" + sep + "docs"),
              std::string(1, sep) + "data" + sep);
    EXPECT_EQ(SourceFolderOf(std::string(1, sep)), std::string(1, sep));
    EXPECT_EQ(SourceFolderOf("relative"), "");
    EXPECT_EQ(SourceFolderOf(""), "");
}

}  // namespace
}  // namespace harukopier::ui
