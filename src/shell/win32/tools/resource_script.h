#pragma once
// The resource script of the tray menu (MENU) and the course dialog (DIALOGEX),
// written from the core's menu entries and the dialog's control table. The tool
// that writes it runs on the build machine, so this part of the Win32 front end
// includes no <windows.h>: styles and classes are written by name for the
// resource compiler, which reads them from its own headers.

#include <string>

#include "ui/course_dialog/control_table.h"

namespace harukopier::shell::win32 {

// The pixel place of a page control in dialog units of the template's font (base
// units 6 x 13 pixels), each of x, y, width and height rounded to the nearest unit.
ui::Place DialogUnitsForPixels(const ui::Place& place);

// MENU HK_IDR_TRAY_MENU: one popup with the tray menu's items and their command ids.
std::string TrayMenuScript();

// DIALOGEX HK_IDD_COURSE_DIALOG: every control of the table in template order.
std::string CourseDialogScript();

}  // namespace harukopier::shell::win32
