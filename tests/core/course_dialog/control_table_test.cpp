// The dialog's published data: the control table, the list items and the forms
// of list values and source texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/path_text.h"
#include "ui/course_dialog/control_table.h"
#include "ui/course_dialog/source_text.h"

namespace harukopier::ui {
namespace {

// Id -1 stands on two rows, the source label and the course label, so a lookup by -1 can reach
// only one of them. The contract is that it yields the earlier row, the source label. Moving the
// course label ahead of it would change what FindControl returns.
TEST(ControlTable, IdsAreUniqueButForTheTwoLabelsAndMinusOneIsTheSourceLabel) {
    std::map<int, int> seen;
    for (const ControlEntry& control : CourseDialogControls()) {
        ++seen[control.id];
    }
    // 41 rows carry 40 different ids, because -1 counts twice. A control added to the dialog
    // changes this number, its page set in the next test and its row in the full listing further
    // down.
    EXPECT_EQ(CourseDialogControls().size(), 41U);
    for (const auto& [id, count] : seen) {
        EXPECT_EQ(count, id == -1 ? 2 : 1) << "id " << id;
    }
    // A failed ASSERT ends the test here, so the two lookups below do not dereference null.
    ASSERT_NE(FindControl(id::kSourceLabel), nullptr);
    EXPECT_EQ(FindControl(id::kSourceLabel)->text, "出力元");
    EXPECT_EQ(FindControl(id::kSourceLabel)->page, Page::InputOutput);
    // The second -1 row cannot be found by id, so it is reached by its position as the last row.
    EXPECT_EQ(CourseDialogControls().back().text, "コース");
    // An id that no row has gives null, not some default entry.
    EXPECT_EQ(FindControl(4711), nullptr);
}

// Compares which ids lie on each page, without regard to order. The four sets hold 12, 16, 7 and 5
// ids, which makes 40; the remaining row is the tab control, 1010, on a page of its own. The two
// -1 labels lie on different pages, so neither is lost by being put into a set.
TEST(ControlTable, PagesHoldTheirControls) {
    std::map<Page, std::set<int>> pages;
    for (const ControlEntry& control : CourseDialogControls()) {
        pages[control.page].insert(control.id);
    }
    // A page without controls makes operator[] insert an empty set, so it shows up as a mismatch
    // here.
    EXPECT_EQ(pages[Page::InputOutput],
              (std::set<int>{-1, 1012, 1013, 1014, 1015, 1016, 1046, 1047, 1048, 1049, 1050, 1051}));
    EXPECT_EQ(pages[Page::Timing], (std::set<int>{1017, 1018, 1019, 1021, 1022, 1023, 1025, 1026, 1027, 1028,
                                                  1030, 1031, 1032, 1033, 1034, 1035}));
    EXPECT_EQ(pages[Page::History], (std::set<int>{1038, 1039, 1040, 1041, 1043, 1044, 1045}));
    EXPECT_EQ(pages[Page::TopRow], (std::set<int>{-1, 1, 2, 1002, 1053}));
}

// Checks the radio groups by their members and the captions by id. The numbers that name the
// groups are free to change; who belongs together is not.
TEST(ControlTable, RadioGroupsAndCaptions) {
    std::map<int, std::vector<int>> groups;
    for (const ControlEntry& control : CourseDialogControls()) {
        // Tests both directions at once: a radio button without a group fails, and so does any
        // other kind of control that has one.
        EXPECT_EQ(control.radioGroup != 0, control.kind == ControlKind::RadioButton) << control.id;
        if (control.radioGroup != 0) {
            // Ids are appended in table order, so the expected lists also fix the order of the
            // radios within each group.
            groups[control.radioGroup].push_back(control.id);
        }
    }
    std::vector<std::vector<int>> found;
    found.reserve(groups.size());
    // Only the member lists go on from here; the group number, which is the map's key, is dropped.
    for (auto& [group, members] : groups) {
        found.push_back(members);
    }
    // The map is ordered by group number. Sorting the lists by their first ids makes the result
    // independent of it: 1021, 1027 and 1047 lead the three groups whatever their numbers are.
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

// The unit follows from the page: the top row and the tab control use dialog units, everything on
// the tab pages uses pixels. The numbers of the two kinds cannot be compared with each other, so
// moving a control between these pages needs a new place as well as a new page.
TEST(ControlTable, TopRowKeepsDialogUnitsAndPageControlsArePlacedInPixels) {
    for (const ControlEntry& control : CourseDialogControls()) {
        const bool fixed = control.page == Page::TopRow || control.page == Page::Tabs;
        EXPECT_EQ(control.place.unit, fixed ? PlaceUnit::DialogUnits : PlaceUnit::Pixels) << control.id;
    }
    const Place source = FindControl(id::kSourceList)->place;
    // Gathering the four members into a vector lets one comparison cover them, and a failure
    // prints all of them in the order x, y, width, height.
    EXPECT_EQ((std::vector<int>{source.x, source.y, source.width, source.height}),
              (std::vector<int>{30, 160, 400, 100}));
    const Place tabs = FindControl(id::kTabControl)->place;
    EXPECT_EQ((std::vector<int>{tabs.x, tabs.y, tabs.width, tabs.height}),
              (std::vector<int>{7, 48, 353, 211}));
}

// The whole template, row by row in template order (which is the tab order):
// id, kind, caption, page, place, radio group and style bits.
TEST(ControlTable, EveryControlInTemplateOrder) {
    using K = ControlKind;
    using P = Page;
    constexpr PlaceUnit dlu = PlaceUnit::DialogUnits;
    constexpr PlaceUnit px = PlaceUnit::Pixels;
    // Shared by the two large edit fields, 1012 and 1014, whose styles must stay the same.
    constexpr unsigned field = kStyleReadOnly | kStyleMultiLine | kStyleBorder | kStyleScrollBars;
    // The rows below fill these members by position, so a member added or moved here shifts the
    // meaning of every row.
    struct Row {
        int id;
        K kind;
        std::string_view text;
        P page;
        std::array<int, 4> place;
        PlaceUnit unit;
        int group;  // 0: none; equal numbers: one radio group
        unsigned style;
    };
    // Order matters beyond tabbing, because a group runs from one group-start row to the next. The
    // row after the last radio therefore carries the flag too: 1023 ends the group of 1021 and
    // 1022, 1032 ends that of 1027, 1028 and 1031, and 1050 ends that of 1047 and 1048. A control
    // inserted among them must not break these runs.
    const Row expected[] = {
        {1, K::PushButton, "保存", P::TopRow, {310, 7, 50, 20}, dlu, 0, kStyleNone},
        {2, K::PushButton, "キャンセル", P::TopRow, {310, 27, 50, 20}, dlu, 0, kStyleNone},
        {1002, K::Edit, "", P::TopRow, {25, 7, 17, 21}, dlu, 0, kStyleReadOnly | kStyleNoTabStop},
        {1010, K::TabControl, "", P::Tabs, {7, 48, 353, 211}, dlu, 0, kStyleMultiRowTabs},
        {1012, K::Edit, "", P::InputOutput, {30, 160, 400, 100}, px, 0, field},
        {1013, K::PushButton, "参照", P::InputOutput, {450, 200, 50, 30}, px, 0, kStyleNone},
        {1014, K::Edit, "", P::InputOutput, {30, 300, 400, 100}, px, 0, field},
        {1015, K::PushButton, "参照", P::InputOutput, {450, 340, 50, 30}, px, 0, kStyleNone},
        {-1, K::StaticText, "出力元", P::InputOutput, {30, 130, 100, 20}, px, 0, kStyleNone},
        {1016, K::StaticText, "出力先フォルダ", P::InputOutput, {30, 270, 160, 20}, px, 0, kStyleNone},
        {1017, K::CheckBox, "起動時", P::Timing, {20, 110, 100, 20}, px, 0, kStyleNone},
        {1019, K::DropDownList, "", P::Timing, {30, 180, 80, 20}, px, 0, kStyleNone},
        {1025, K::GroupBox, "", P::Timing, {15, 100, 200, 35}, px, 0, kStyleNone},
        {1021, K::RadioButton, "分", P::Timing, {140, 170, 50, 20}, px, 1, kStyleGroupStart},
        {1022, K::RadioButton, "時間", P::Timing, {140, 190, 50, 20}, px, 1, kStyleNone},
        {1023, K::CheckBox, "時間単位", P::Timing, {20, 140, 100, 20}, px, 0, kStyleGroupStart},
        {1018, K::GroupBox, "", P::Timing, {15, 130, 220, 135}, px, 0, kStyleNone},
        {1026, K::GroupBox, "", P::Timing, {15, 260, 400, 130}, px, 0, kStyleNone},
        {1027, K::RadioButton, "毎日", P::Timing, {30, 290, 50, 20}, px, 2, kStyleGroupStart},
        {1028, K::RadioButton, "日数おき", P::Timing, {30, 310, 80, 20}, px, 2, kStyleNone},
        {1030, K::DropDownList, "", P::Timing, {120, 310, 80, 20}, px, 0, kStyleSorted},
        {1031, K::RadioButton, "週単位", P::Timing, {30, 350, 80, 20}, px, 2, kStyleNone},
        {1032, K::DropDownList, "", P::Timing, {120, 350, 80, 20}, px, 0, kStyleSorted | kStyleGroupStart},
        {1033, K::CheckBox, "日単位", P::Timing, {20, 270, 100, 20}, px, 0, kStyleGroupStart},
        {1034, K::DropDownList, "", P::Timing, {240, 320, 80, 20}, px, 0, kStyleSorted},
        {1035, K::GroupBox, "記録時間", P::Timing, {220, 270, 130, 110}, px, 0, kStyleNone},
        {1038, K::CheckBox, "履歴回数限界", P::History, {40, 140, 100, 20}, px, 0, kStyleNone},
        {1039, K::CheckBox, "容量限界履歴", P::History, {40, 250, 100, 20}, px, 0, kStyleNone},
        {1040, K::DropDownList, "", P::History, {150, 140, 80, 20}, px, 0, kStyleSorted},
        {1044, K::StaticText, "回", P::History, {250, 145, 50, 20}, px, 0, kStyleNone},
        {1041, K::DropDownList, "", P::History, {150, 250, 80, 20}, px, 0, kStyleSorted},
        {1043, K::StaticText, "ギガ", P::History, {250, 255, 50, 20}, px, 0, kStyleNone},
        {1045,
         K::CheckBox,
         "ハードディスク残り容量\u3000１ギガで警告",
         P::History,
         {40, 380, 300, 20},
         px,
         0,
         kStyleNone},
        {1046,
         K::CheckBox,
         "出力元と同じ\u3000(出力元がフォルダの場合は一階層上)",
         P::InputOutput,
         {200, 270, 300, 20},
         px,
         0,
         kStyleNone},
        {1049, K::GroupBox, "", P::InputOutput, {130, 110, 150, 50}, px, 0, kStyleNone},
        // The files radio starts its group, so that the group is exactly the two
        // source-kind radios and not a tail of the day radios before it.
        {1047,
         K::RadioButton,
         "ファイル (複数選択可)",
         P::InputOutput,
         {140, 120, 130, 15},
         px,
         3,
         kStyleGroupStart},
        {1048, K::RadioButton, "フォルダ", P::InputOutput, {140, 140, 80, 15}, px, 3, kStyleNone},
        {1050, K::GroupBox, "", P::InputOutput, {20, 105, 510, 160}, px, 0, kStyleGroupStart},
        {1051, K::GroupBox, "", P::InputOutput, {20, 262, 510, 145}, px, 0, kStyleNone},
        {1053, K::CheckBox, "タイマ起動", P::TopRow, {257, 7, 52, 20}, dlu, 0, kStyleFlat | kStyleGroupStart},
        {-1, K::StaticText, "コース", P::TopRow, {47, 7, 34, 13}, dlu, 0, kStyleNone},
    };
    const auto controls = CourseDialogControls();
    // Stops on a different row count, since the loop indexes both tables with the same i.
    ASSERT_EQ(controls.size(), std::size(expected));
    // Group numbers are names: compare which rows share a group, not the numbers.
    std::map<int, int> groupOf;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlEntry& got = controls[i];
        const Row& want = expected[i];
        // The row number is given besides the id because id -1 alone would not tell which of its
        // two rows failed.
        SCOPED_TRACE("row " + std::to_string(i) + ", id " + std::to_string(want.id));
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.page, want.page);
        EXPECT_EQ((std::array<int, 4>{got.place.x, got.place.y, got.place.width, got.place.height}),
                  want.place);
        EXPECT_EQ(got.place.unit, want.unit);
        EXPECT_EQ(got.style, want.style);
        // Only whether there is a group is compared at this point; which rows share one is settled
        // below.
        EXPECT_EQ(got.radioGroup != 0, want.group != 0);
        if (want.group != 0) {
            // The first radio of an expected group records the table's number for it, and later
            // ones get that entry back unchanged. Row 1021 stores its number under 1, and row 1022
            // must then show the same number.
            const auto [seen, added] = groupOf.try_emplace(want.group, got.radioGroup);
            EXPECT_EQ(seen->second, got.radioGroup) << "not in the group of the radios before it";
            // The check above would still pass if two groups had the same number. This loop
            // catches that: if 1027 had the number already stored for 1021, the entry for group 1
            // would match while other is not want.group, and the test fails.
            for (const auto& [other, number] : groupOf) {
                EXPECT_TRUE(other == want.group || number != got.radioGroup)
                    << "shares a group with group " << other;
            }
        }
    }

    // The tab control ends at 7 + 353 = 360 across and 48 + 211 = 259 down, so each size leaves 7
    // beyond it.
    EXPECT_EQ(kCourseDialogTemplate.width, 367);
    EXPECT_EQ(kCourseDialogTemplate.height, 266);
    EXPECT_EQ(kCourseDialogTemplate.fontFace, "MS Shell Dlg");
    EXPECT_EQ(kCourseDialogTemplate.fontPoints, 8);
}

// Copies the items into strings of its own, so that they can be compared with, and cut like,
// ordinary vectors.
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
    // The basis for three expectations: the whole run for the interval counts, its first 31 for
    // the day intervals and its first 20 for the start of the history counts.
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

    // The steps widen as the numbers grow: 1 to 20 singly, then tens to 100, hundreds to 1000 and
    // thousands to 10000. That is 20 + 8 + 9 + 9 = 46 items.
    auto counts = std::vector<std::string>(oneTo59.begin(), oneTo59.begin() + 20);
    for (const auto& tail :
         Numbers({30,  40,  50,  60,   70,   80,   90,   100,  200,  300,  400,  500,  600,
                  700, 800, 900, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000})) {
        counts.push_back(tail);
    }
    EXPECT_EQ(Items(id::kCountList), counts);
    EXPECT_EQ(counts.size(), 46U);
    // The capacity list is the count list without its thousands above 1000: 20 + 8 + 9 = 37 items,
    // the last of them at index 36.
    counts.resize(37);
    counts.back() = "1000";
    EXPECT_EQ(Items(id::kCapacityList), counts);
    // An id that belongs to an edit field has no items and gives an empty range.
    EXPECT_TRUE(ListItems(id::kSourceList).empty());
}

TEST(ListItems, PrefixMatchTakesTheFirstItemBeginningWithTheText) {
    const std::vector<std::string> letters{"Abc", "abd", "x"};
    // A listId other than 0 takes the dialog's own list and leaves items unused; 0 takes the items
    // given in the row.
    struct Case {
        int listId;
        std::vector<std::string> items;
        std::string text;
        std::optional<int> expected;
    };
    // The item must begin with the text, not the text with the item. For "200" the items "2" at
    // index 1 and "20" at 19 are too short, so the match is at 28. "1000" stands at 36, ahead of
    // "10000", and "1:" passes over "10:00" because of its colon. Case is ignored, as "ABD" finds
    // "abd". An empty text begins every item and gives 0, but with no items there is no match.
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
    // Stored weekdays run from 1 for 日 to 7 for 土, one more than the index in the list. Numbers
    // outside that range, such as 0, -1 and 8, show as 日.
    const std::pair<int, std::string_view> weekdays[] = {{1, "日"}, {0, "日"}, {-1, "日"}, {8, "日"},
                                                         {2, "月"}, {4, "水"}, {7, "土"}};
    for (const auto& [stored, text] : weekdays) {
        EXPECT_EQ(WeekdayTextForStored(stored), text) << stored;
    }
    // The way back needs the whole text: 日曜 is not taken for 日. Unknown text gives 0, which lies
    // outside 1 to 7 and so differs from every real weekday, though it is shown as 日 again.
    const std::pair<std::string_view, int> weekdayNumbers[] = {
        {"日", 1}, {"月", 2}, {"土", 7}, {"", 0}, {"日曜", 0}};
    for (const auto& [text, stored] : weekdayNumbers) {
        EXPECT_EQ(StoredWeekdayForText(text), stored) << text;
    }
    // Hours are stored as they read, 0 to 23; 24 and -5 fall back to "0:00".
    const std::pair<int, std::string_view> hours[] = {{0, "0:00"},  {1, "1:00"},  {23, "23:00"},
                                                      {24, "0:00"}, {-5, "0:00"}, {12, "12:00"}};
    for (const auto& [stored, text] : hours) {
        EXPECT_EQ(HourTextForStored(stored), text) << stored;
    }
    // The text must be a full list item, so "23" without its minutes gives 0. Unlike with
    // weekdays, 0 is also a valid result here: a caller cannot tell unknown text from midnight.
    const std::pair<std::string_view, int> hourNumbers[] = {{"0:00", 0}, {"1:00", 1}, {"23:00", 23},
                                                            {"", 0},     {"23", 0},   {"24:00", 0}};
    for (const auto& [text, stored] : hourNumbers) {
        EXPECT_EQ(StoredHourForText(text), stored) << text;
    }
}

TEST(SourceText, LinesAndStoredFormRoundTrip) {
    // Building the paths from the platform's separator keeps the same expectations valid on each
    // system.
    const char sep = platform::kPathSeparator;
    const std::string a = std::string(1, sep) + "data" + sep + "a.txt";
    const std::string b = std::string(1, sep) + "data" + sep + "b.txt";
    // The dialog text holds one path per line, parted by "\r\n"; the stored form parts them by
    // four question marks. A single path has no separator in either form.
    EXPECT_EQ(SourceFromStored(a + "????" + b), a + "\r\n" + b);
    EXPECT_EQ(SourceFromStored(a), a);
    EXPECT_EQ(SourceFromStored(""), "");
    // Order and duplicates survive: the second a is written out again and not merged with the
    // first.
    EXPECT_EQ(StoredFromSource(a + "\r\n" + b + "\r\n" + a), a + "????" + b + "????" + a);
    EXPECT_EQ(StoredFromSource(SourceFromStored(a + "????" + b)), a + "????" + b);

    // Only the first line counts, so the path under "other" has no influence. The result keeps its
    // closing separator.
    EXPECT_EQ(SourceFolderOf(a + "\r\n" + std::string(1, sep) + "other" + sep + "c.txt"),
              std::string(1, sep) + "data" + sep);
    // The last part is cut off whether it names a file or a folder, so a folder gives its parent.
    EXPECT_EQ(SourceFolderOf(std::string(1, sep) + "data" + sep + "docs"),
              std::string(1, sep) + "data" + sep);
    // The root has nothing above it and gives itself. Text without any separator, like empty text,
    // gives an empty folder.
    EXPECT_EQ(SourceFolderOf(std::string(1, sep)), std::string(1, sep));
    EXPECT_EQ(SourceFolderOf("relative"), "");
    EXPECT_EQ(SourceFolderOf(""), "");
}

}  // namespace
}  // namespace harukopier::ui
