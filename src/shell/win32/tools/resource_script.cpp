/*
 * Writes resource-compiler text for the tray menu and the course dialog from the tables that the
 * core keeps. Each control becomes one statement line: StatementFor picks the keyword, StylesFor
 * the styles, and ControlLine puts them in the order the compiler expects, with pixel places
 * turned into dialog units. Nothing is stored between calls, so the same tables give the same
 * text.
 */
#include "shell/win32/tools/resource_script.h"

#include <string_view>
#include <vector>

#include "app/tray_menu.h"
#include "shell/win32/menu_commands.h"

namespace harukopier::shell::win32 {

namespace {

// Base units of the template's 8-point font, in pixels: 4 dialog units across, 8 down.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

// Adding half the denominator before the truncating division rounds to the nearest: 28 / 6 gives
// (28 + 3) / 6 = 5, where plain division gives 4. This holds for numerators that are not negative.
int RoundedDivision(int numerator, int denominator) {
    return (numerator + denominator / 2) / denominator;
}

// A string as the resource compiler reads it: in quotes, a quote doubled.
std::string Quoted(std::string_view text) {
    // The text a"b comes out as "a""b". Backslashes pass through unchanged, so the compiler reads
    // them as escapes.
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

// Two parts give "ES_READONLY | WS_BORDER"; no parts give an empty string.
std::string Joined(const std::vector<std::string_view>& parts) {
    std::string joined;
    for (const std::string_view part : parts) {
        joined += (joined.empty() ? "" : " | ") + std::string(part);
    }
    return joined;
}

bool Has(const ui::ControlEntry& control, unsigned style) {
    return (control.style & style) != 0;
}

// The statement's keyword, and whether it takes a caption before its id.
struct Statement {
    std::string_view keyword;
    // EDITTEXT and COMBOBOX have no caption field, and a string written there would be a syntax
    // error.
    bool captioned;
};

Statement StatementFor(const ui::ControlEntry& control) {
    switch (control.kind) {
        case ui::ControlKind::PushButton:
            // The default button is the one that Enter presses.
            return {control.id == ui::id::kSaveButton ? "DEFPUSHBUTTON" : "PUSHBUTTON", true};
        case ui::ControlKind::Edit:
            return {"EDITTEXT", false};
        case ui::ControlKind::TabControl:
            // Tab controls have no keyword of their own, so they take the generic CONTROL, which
            // also needs a window class.
            return {"CONTROL", true};
        case ui::ControlKind::StaticText:
            return {"LTEXT", true};
        case ui::ControlKind::CheckBox:
            return {"AUTOCHECKBOX", true};
        case ui::ControlKind::RadioButton:
            return {"AUTORADIOBUTTON", true};
        case ui::ControlKind::GroupBox:
            return {"GROUPBOX", true};
        case ui::ControlKind::DropDownList:
            return {"COMBOBOX", false};
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return {"CONTROL", true};
}

// The styles beyond the statement's own defaults.
std::vector<std::string_view> StylesFor(const ui::ControlEntry& control) {
    std::vector<std::string_view> styles;
    const bool button =
        control.kind == ui::ControlKind::CheckBox || control.kind == ui::ControlKind::RadioButton;
    switch (control.kind) {
        case ui::ControlKind::Edit:
            if (Has(control, ui::kStyleMultiLine)) {
                styles.push_back("ES_MULTILINE");
            }
            if (Has(control, ui::kStyleReadOnly)) {
                styles.push_back("ES_READONLY");
            }
            if (Has(control, ui::kStyleMultiLine)) {
                styles.insert(styles.end(), {"ES_AUTOHSCROLL", "ES_AUTOVSCROLL"});
            }
            // EDITTEXT has a border unless told otherwise, so leaving the style out is not enough;
            // it has to be taken off with NOT.
            styles.push_back(Has(control, ui::kStyleBorder) ? "WS_BORDER" : "NOT WS_BORDER");
            if (Has(control, ui::kStyleScrollBars)) {
                styles.insert(styles.end(), {"WS_VSCROLL", "WS_HSCROLL"});
            }
            break;
        case ui::ControlKind::TabControl:
            if (Has(control, ui::kStyleMultiRowTabs)) {
                styles.push_back("TCS_MULTILINE");
            }
            styles.push_back("WS_TABSTOP");
            break;
        case ui::ControlKind::DropDownList:
            styles.insert(styles.end(), {"CBS_DROPDOWNLIST", "WS_VSCROLL", "WS_TABSTOP"});
            if (Has(control, ui::kStyleSorted)) {
                styles.push_back("CBS_SORT");
            }
            break;
        default:
            break;
    }
    if (Has(control, ui::kStyleFlat)) {
        styles.push_back("BS_FLAT");
    }
    if (Has(control, ui::kStyleGroupStart)) {
        styles.push_back("WS_GROUP");
        // Puts a tab stop on the first check box or radio button of a group. Other kinds that
        // start a group get WS_GROUP alone.
        if (button) {
            styles.push_back("WS_TABSTOP");
        }
    }
    if (Has(control, ui::kStyleNoTabStop)) {
        styles.push_back("NOT WS_TABSTOP");
    }
    // May be empty, for example for static text without flags. A tab control's list has at least
    // WS_TABSTOP.
    return styles;
}

std::string ControlLine(const ui::ControlEntry& control) {
    const Statement statement = StatementFor(control);
    // A drop-down list's template height covers its open list too.
    ui::Place pixels = control.place;
    // Added before the conversion, so that the closed height and the open list are scaled and
    // rounded as one sum.
    if (control.kind == ui::ControlKind::DropDownList) {
        pixels.height += ui::kOpenListHeight;
    }
    // Places already in dialog units pass unchanged; converting them again would shrink them.
    const ui::Place place = pixels.unit == ui::PlaceUnit::Pixels ? DialogUnitsForPixels(pixels) : pixels;
    std::string line = "    " + std::string(statement.keyword) + " ";
    if (statement.captioned) {
        line += Quoted(control.text) + ", ";
    }
    line += std::to_string(control.id) + ", ";
    // CONTROL wants class and styles before the position, while the other statements take their
    // styles last. StylesFor is never empty here, so no blank field can arise.
    if (control.kind == ui::ControlKind::TabControl) {
        line += "WC_TABCONTROLW, " + Joined(StylesFor(control)) + ", ";
    }
    line += std::to_string(place.x) + ", " + std::to_string(place.y) + ", " + std::to_string(place.width) +
            ", " + std::to_string(place.height);
    if (control.kind != ui::ControlKind::TabControl) {
        const std::vector<std::string_view> styles = StylesFor(control);
        // Without styles the comma has to go as well.
        if (!styles.empty()) {
            line += ", " + Joined(styles);
        }
    }
    return line + "\n";
}

}  // namespace

ui::Place DialogUnitsForPixels(const ui::Place& place) {
    // Four units span kBaseX pixels across and eight span kBaseY down. A size of 75 by 23 pixels
    // gives 303 / 6 = 50 by 190 / 13 = 14. The unit of the input is not checked, so the caller
    // does that.
    return {RoundedDivision(place.x * 4, kBaseX), RoundedDivision(place.y * 8, kBaseY),
            RoundedDivision(place.width * 4, kBaseX), RoundedDivision(place.height * 8, kBaseY),
            ui::PlaceUnit::DialogUnits};
}

std::string TrayMenuScript() {
    // The items sit inside one popup because a menu resource loads as a menu bar, while a tracked
    // menu has to be a popup.
    std::string script = "HK_IDR_TRAY_MENU MENU\nBEGIN\n    POPUP \"MENU\"\n    BEGIN\n";
    for (const app::TrayMenuEntry& entry : app::kTrayMenuEntries) {
        // An entry without a command becomes a separator. The id depends on the command, not on
        // the position, so entries can be reordered without changing their ids.
        script += entry.command ? "        MENUITEM " + Quoted(entry.text) + ", " +
                                      std::to_string(MenuCommandId(*entry.command)) + "\n"
                                : std::string("        MENUITEM SEPARATOR\n");
    }
    return script + "    END\nEND\n";
}

std::string CourseDialogScript() {
    const ui::DialogTemplate& dialog = ui::kCourseDialogTemplate;
    // Width and height are written as they stand, and DIALOGEX reads them as dialog units.
    std::string script = "HK_IDD_COURSE_DIALOG DIALOGEX 0, 0, " + std::to_string(dialog.width) + ", " +
                         std::to_string(dialog.height) + "\n";
    script += "STYLE DS_SHELLFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU\n";
    script += "CAPTION \"\"\n";
    script += "FONT " + std::to_string(dialog.fontPoints) + ", " + Quoted(dialog.fontFace) + ", 0, 0, 0x1\n";
    script += "BEGIN\n";
    // The table's order matters: it sets the tab order, and a WS_GROUP control's group runs up to
    // the next control with that style.
    for (const ui::ControlEntry& control : ui::CourseDialogControls()) {
        script += ControlLine(control);
    }
    return script + "END\n";
}

}  // namespace harukopier::shell::win32
