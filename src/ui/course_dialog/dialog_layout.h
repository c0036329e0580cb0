#pragma once
// Where the course dialog's controls go, for any toolkit: the control table's
// places mapped to pixels by the front end's own mapper (the platform's dialog
// units on Windows, one scale on Qt), then the course letter's field grown to fit
// its letter.
//
// The letter field shows one letter in a large font, far taller than its place;
// the field grows to fit it, the top-row control beside it (the "コース" label)
// moves right by as much, and everything below the top row moves down by the
// extra height, as does the dialog's bottom edge.

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "ui/course_dialog/control_table.h"

namespace harukopier::ui {

// A rectangle in pixels of the dialog's client area; right and bottom are outside it.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The letters whose widest glyph sets the letter field's width.
inline constexpr std::string_view kCourseLetterGlyphs = "ABCDEFGW";

// The room the letter needs in its field: the widest of kCourseLetterGlyphs and the
// font's line height, with a margin around them.
PixelSize CourseLetterRoom(int widestGlyph, int lineHeight);

// A place of the table (or of the dialog's template size) in pixels.
using PlaceMapper = std::function<PixelRect(const Place&)>;

struct CourseDialogLayout {
    std::vector<PixelRect> places;  // one per control, in table order
    PixelSize clientSize;
};

// Places for every control, with the letter field grown to at least `letterRoom`
// (its mapped size when that is smaller).
CourseDialogLayout LayOutCourseDialog(std::span<const ControlEntry> controls, const DialogTemplate& dialog,
                                      const PlaceMapper& toPixels, PixelSize letterRoom);

}  // namespace harukopier::ui
