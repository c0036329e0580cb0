#pragma once
// The program's own icon, drawn in code: a spring-pink tile with two stacked
// sheets (a copy) and a small clock (on a schedule). Drawing needs no font, so
// it works before any window exists and in the icon-writing tool.

#include <QIcon>
#include <QImage>

namespace harukopier::shell::qt {

// The icon at `size` × `size` pixels, transparent outside the tile.
QImage DrawProgramIcon(int size);

// The icon in the usual sizes (16 to 256), for the tray, windows and boxes.
// Needs a QGuiApplication.
QIcon ProgramIcon();

}  // namespace harukopier::shell::qt
