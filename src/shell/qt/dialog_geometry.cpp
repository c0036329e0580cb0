#include "shell/qt/dialog_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ui/course_dialog/control_table.h"

namespace harukopier::shell::qt {
namespace {

int Round(double value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

QRect ScaledPlace(const ui::Place& place, double scale) {
    const double sx = place.unit == ui::PlaceUnit::DialogUnits ? kDluX * scale : scale;
    const double sy = place.unit == ui::PlaceUnit::DialogUnits ? kDluY * scale : scale;
    // Map both edges, as the platform maps a dialog rectangle: controls that touch
    // in the template still touch, and never overlap by a rounding pixel.
    const int left = Round(place.x * sx);
    const int top = Round(place.y * sy);
    return {left, top, Round((place.x + place.width) * sx) - left,
            Round((place.y + place.height) * sy) - top};
}

double ScaleToFit(std::span<const ui::ControlEntry> controls, std::span<const int> needed) {
    double scale = 1.0;
    for (std::size_t i = 0; i < controls.size() && i < needed.size(); ++i) {
        const int width = ScaledPlace(controls[i].place, 1.0).width();
        if (needed[i] > 0 && width > 0) {
            scale = std::max(scale, static_cast<double>(needed[i]) / width);
        }
    }
    return scale;
}

DialogLayout LayOutDialog(std::span<const ui::ControlEntry> controls, const ui::DialogTemplate& dialog,
                          double scale, QSize letterNeed) {
    DialogLayout layout;
    layout.places.reserve(controls.size());
    for (const ui::ControlEntry& control : controls) {
        layout.places.push_back(ScaledPlace(control.place, scale));
    }

    // Grow the letter field; the nearest top-row control right of it (the "コース"
    // label) moves right by as much, everything below the top row moves down.
    std::size_t fieldIndex = controls.size();
    std::size_t besideIndex = controls.size();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].id == ui::id::kCourseLetterField) {
            fieldIndex = i;
        }
    }
    if (fieldIndex == controls.size()) {
        layout.clientSize = QSize(Round(dialog.width * kDluX * scale), Round(dialog.height * kDluY * scale));
        return layout;
    }
    const QRect field = layout.places[fieldIndex];
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QRect& r = layout.places[i];
        if (controls[i].page == ui::Page::TopRow && r.left() > field.right() &&
            (besideIndex == controls.size() || r.left() < layout.places[besideIndex].left())) {
            besideIndex = i;
        }
    }
    const int growRight = std::max(0, letterNeed.width() - field.width());
    const int growDown = std::max(0, letterNeed.height() - field.height());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QRect& r = layout.places[i];
        if (i == fieldIndex) {
            r.setSize(r.size() + QSize(growRight, growDown));
        } else if (i == besideIndex) {
            r.translate(growRight, 0);
        } else if (controls[i].page != ui::Page::TopRow) {
            r.translate(0, growDown);
        }
    }
    layout.clientSize =
        QSize(Round(dialog.width * kDluX * scale), Round(dialog.height * kDluY * scale) + growDown);
    return layout;
}

}  // namespace harukopier::shell::qt
