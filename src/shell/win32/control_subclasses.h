#pragma once
// Two controls of the course dialog that behave other than their classes do: the
// tab control, which lies above the page's controls in the z-order (its place in
// the tab order) and must not paint over them, and the big course letter, a
// read-only edit that the mouse must not focus or select.

#include <windows.h>

namespace harukopier::shell::win32 {

// The tab control paints around the shown controls that lie below it in the
// z-order (the page's controls); their frames are drawn again after it.
void PaintAroundLowerSiblings(HWND tabs);

// The control takes no focus and no selection from the mouse, and shows the arrow.
void IgnoreMouse(HWND control);

}  // namespace harukopier::shell::win32
