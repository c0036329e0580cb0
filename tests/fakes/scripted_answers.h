#pragma once
// The answers a test scripts for the message boxes of a fake that stands in for
// the user: taken in order, one per box that takes one.

#include <deque>

#include "ui/interfaces/message_boxes.h"

namespace harukopier::testing {

// The next answer of `script`, taken from its front; `unscripted` when none is left.
inline ui::BoxAnswer TakeAnswer(std::deque<ui::BoxAnswer>& script, ui::BoxAnswer unscripted) {
    if (script.empty()) {
        return unscripted;
    }
    const ui::BoxAnswer answer = script.front();
    script.pop_front();
    return answer;
}

}  // namespace harukopier::testing
