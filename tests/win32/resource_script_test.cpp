// The resource script of the tray menu and the course dialog, as the tool that
// runs at build time writes it. The dialog's controls are checked in the real
// dialog under Wine; here the unit conversion and the menu's ids and texts.

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "app/tray_menu.h"
#include "shell/win32/menu_commands.h"
#include "shell/win32/tools/resource_script.h"

namespace harukopier::shell::win32 {
namespace {

// Pixels for the 8-point font to dialog units (6 x 13 pixels for 4 x 8 units),
// each rounded to the nearest unit, a half upward.
TEST(ResourceScriptTest, PixelPlacesBecomeTheNearestDialogUnits) {
    struct Case {
        std::array<int, 4> pixels;
        std::array<int, 4> units;
    };
    const Case cases[] = {
        {{30, 160, 400, 100}, {20, 98, 267, 62}},  // 266.67 across, 61.5 down: both up
        {{15, 100, 200, 35}, {10, 62, 133, 22}},   // 7.5 across, 21.54 down
        {{140, 120, 130, 15}, {93, 74, 87, 9}},    // 93.33 across, 9.23 down: both down
        {{1, 1, 1, 1}, {1, 1, 1, 1}},              // 0.67 and 0.62: up
    };
    for (const Case& c : cases) {
        const ui::Place place =
            DialogUnitsForPixels({c.pixels[0], c.pixels[1], c.pixels[2], c.pixels[3], ui::PlaceUnit::Pixels});
        EXPECT_EQ((std::array<int, 4>{place.x, place.y, place.width, place.height}), c.units)
            << c.pixels[0] << "," << c.pixels[1] << "," << c.pixels[2] << "," << c.pixels[3];
        EXPECT_EQ(place.unit, ui::PlaceUnit::DialogUnits);
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The menu's ids are the ones the program maps back to the core's commands, and
// its items are the core's, separators included, in the core's order.
TEST(ResourceScriptTest, TheTrayMenuHasTheCoresItemsWithTheirIds) {
    const std::vector<std::string> expected{
        "HK_IDR_TRAY_MENU MENU",
        "BEGIN",
        "    POPUP \"MENU\"",
        "    BEGIN",
        "        MENUITEM \"A\u3000コース\", 32780",
        "        MENUITEM \"B\u3000コース\", 32781",
        "        MENUITEM \"C\u3000コース\", 32782",
        "        MENUITEM \"D\u3000コース\", 32783",
        "        MENUITEM \"E\u3000コース\", 32788",
        "        MENUITEM \"F\u3000コース\", 32789",
        "        MENUITEM \"G\u3000コース\", 32790",
        "        MENUITEM SEPARATOR",
        "        MENUITEM \"今すぐバックアップ\u3000!!\", 32792",
        "        MENUITEM \"バージョン情報\", 32778",
        "        MENUITEM SEPARATOR",
        "        MENUITEM \"終了\", 32779",
        "    END",
        "END",
    };
    EXPECT_EQ(Lines(TrayMenuScript()), expected);
    for (const app::TrayMenuEntry& entry : app::kTrayMenuEntries) {
        if (entry.command) {
            EXPECT_EQ(CoreCommand(MenuCommandId(*entry.command)), entry.command) << entry.text;
        }
    }
}

// Each control is one statement, in the table's order (the tab order), with its id.
TEST(ResourceScriptTest, TheDialogHasOneStatementPerControlInTableOrder) {
    const std::vector<std::string> lines = Lines(CourseDialogScript());
    ASSERT_GE(lines.size(), 5U);
    EXPECT_EQ(lines[0], "HK_IDD_COURSE_DIALOG DIALOGEX 0, 0, 367, 266");
    EXPECT_EQ(lines[3], "FONT 8, \"MS Shell Dlg\", 0, 0, 0x1");
    const auto controls = ui::CourseDialogControls();
    ASSERT_EQ(lines.size(), controls.size() + 6);  // header, BEGIN, the controls, END
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const std::string& line = lines[i + 5];
        EXPECT_NE(line.find(" " + std::to_string(controls[i].id) + ","), std::string::npos) << line;
        EXPECT_NE(line.find(std::string(controls[i].text)), std::string::npos) << line;
    }
    EXPECT_EQ(lines.back(), "END");
}

}  // namespace
}  // namespace harukopier::shell::win32
