/*
 * Maps every control's place to pixels first, then makes room for the course letter by shifting
 * the mapped rectangles. The growth is worked out in pixels after the mapping, so the mapper needs
 * to know nothing of the letter's font. The places stay in table order throughout, and the steps
 * rely on that to match a rectangle to its control by index.
 */
#include "ui/course_dialog/dialog_layout.h"

#include <algorithm>
#include <cstddef>

namespace harukopier::ui {

namespace {

// Room around the letter inside its field, across and down.
constexpr int kLetterMarginX = 12;
constexpr int kLetterMarginY = 8;

void Move(PixelRect& rect, int across, int down) {
    rect = {rect.left + across, rect.top + down, rect.right + across, rect.bottom + down};
}

}  // namespace

PixelSize CourseLetterRoom(int widestGlyph, int lineHeight) {
    return {widestGlyph + kLetterMarginX, lineHeight + kLetterMarginY};
}

CourseDialogLayout LayOutCourseDialog(std::span<const ControlEntry> controls, const DialogTemplate& dialog,
                                      const PlaceMapper& toPixels, PixelSize letterRoom) {
    CourseDialogLayout layout;
    layout.places.reserve(controls.size());
    for (const ControlEntry& control : controls) {
        layout.places.push_back(toPixels(control.place));
    }
    const PixelRect whole = toPixels({0, 0, dialog.width, dialog.height, PlaceUnit::DialogUnits});
    layout.clientSize = {whole.width(), whole.height()};

    const auto isField = [](const ControlEntry& control) { return control.id == id::kCourseLetterField; };
    const auto fieldAt = std::find_if(controls.begin(), controls.end(), isField);
    // A table without the letter field keeps its plainly mapped places and size.
    if (fieldAt == controls.end()) {
        return layout;
    }
    const auto fieldIndex = static_cast<std::size_t>(fieldAt - controls.begin());
    const PixelRect field = layout.places[fieldIndex];
    // The nearest top-row control right of the field.
    std::size_t besideIndex = controls.size();
    // An index of controls.size() means none found yet; if it stays so, no control is moved
    // sideways below. On equal left edges the earlier table entry wins.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const PixelRect& place = layout.places[i];
        if (controls[i].page == Page::TopRow && place.left >= field.right &&
            (besideIndex == controls.size() || place.left < layout.places[besideIndex].left)) {
            besideIndex = i;
        }
    }
    // A field 40 wide with room for 72 grows by 32; one already 80 wide grows by 0, so the field
    // never shrinks.
    const int growRight = std::max(0, letterRoom.width - field.width());
    const int growDown = std::max(0, letterRoom.height - field.height());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        PixelRect& place = layout.places[i];
        if (i == fieldIndex) {
            place.right += growRight;
            place.bottom += growDown;
        } else if (i == besideIndex) {
            Move(place, growRight, 0);
        } else if (controls[i].page != Page::TopRow) {
            Move(place, 0, growDown);
        }
    }
    layout.clientSize.height += growDown;
    return layout;
}

}  // namespace harukopier::ui
