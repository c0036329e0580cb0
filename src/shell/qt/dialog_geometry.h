#pragma once
// Where the course dialog's controls go on this screen.
//
// The control table gives places for an 8-point Windows dialog font: the top row
// and the tab control in dialog units (1 unit = 1.5 px across, 1.625 px down for
// that font), the page controls in pixels. Here every place is multiplied by one
// scale, chosen so that every caption fits its control in the font in use; one
// scale for all keeps the controls where they are relative to each other.
// The letter field's growth is the toolkit-free layout's (dialog_layout.h).

#include <QRect>
#include <QSize>
#include <span>
#include <vector>

#include "ui/course_dialog/control_table.h"

namespace harukopier::shell::qt {

// Pixels per dialog unit of the Windows template font, across and down.
inline constexpr double kDluX = 1.5;
inline constexpr double kDluY = 1.625;

// The place of one control at `scale`, before the letter field's growth.
QRect ScaledPlace(const ui::Place& place, double scale);

// The smallest scale (at least 1) at which each control's needed width fits its
// place; `needed[i]` is the width that control i's caption needs (0: no caption).
double ScaleToFit(std::span<const ui::ControlEntry> controls, std::span<const int> needed);

struct DialogLayout {
    std::vector<QRect> places;  // one per control, in table order
    QSize clientSize;
};

// Places for every control at `scale`, with the letter field grown to at least
// `letterNeed` (its size from the table when smaller): the toolkit-free layout
// with ScaledPlace as its mapper.
DialogLayout LayOutDialog(std::span<const ui::ControlEntry> controls, const ui::DialogTemplate& dialog,
                          double scale, QSize letterNeed);

}  // namespace harukopier::shell::qt
