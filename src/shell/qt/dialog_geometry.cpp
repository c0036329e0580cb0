/*
 * Turns the control table's places into pixel rectangles at one common scale. ScaleToFit measures
 * each place at scale 1 and takes the largest growth that a caption needs. LayOutDialog then binds
 * its scale to ScaledPlace, hands that to the toolkit-free layout as the mapper, and converts the
 * result to Qt types.
 */
#include "shell/qt/dialog_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ui/course_dialog/dialog_layout.h"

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
    // A place at x 1, 3 dialog units wide, at scale 1 maps to edges 2 and 6, so its width is 4.
    // Rounding 4.5 by itself would give 5 and cover the first pixel of a neighbour at x 4.
    return {left, top, Round((place.x + place.width) * sx) - left,
            Round((place.y + place.height) * sy) - top};
}

double ScaleToFit(std::span<const ui::ControlEntry> controls, std::span<const int> needed) {
    double scale = 1.0;
    for (std::size_t i = 0; i < controls.size() && i < needed.size(); ++i) {
        const int width = ScaledPlace(controls[i].place, 1.0).width();
        if (needed[i] > 0 && width > 0) {
            // A caption that needs 90 pixels in a 60 pixel place raises the scale to 1.5.
            scale = std::max(scale, static_cast<double>(needed[i]) / width);
        }
    }
    return scale;
}

DialogLayout LayOutDialog(std::span<const ui::ControlEntry> controls, const ui::DialogTemplate& dialog,
                          double scale, QSize letterNeed) {
    const auto toPixels = [scale](const ui::Place& place) {
        const QRect rect = ScaledPlace(place, scale);
        // QRect::right() is left + width - 1, so the far edges are summed here instead.
        return ui::PixelRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    };
    const ui::CourseDialogLayout laid =
        ui::LayOutCourseDialog(controls, dialog, toPixels, {letterNeed.width(), letterNeed.height()});
    DialogLayout layout;
    layout.places.reserve(laid.places.size());
    for (const ui::PixelRect& place : laid.places) {
        layout.places.emplace_back(place.left, place.top, place.width(), place.height());
    }
    layout.clientSize = QSize(laid.clientSize.width, laid.clientSize.height);
    return layout;
}

}  // namespace harukopier::shell::qt
