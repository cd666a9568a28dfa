// What the user does that ends a run: one rule for every front end, which reports what
// it saw in device pixels.
#pragma once
#include <cstdint>

// Pointer travel beyond this, across plus down in device pixels from where the pointer
// was first seen, ends a run; a hand resting on the mouse moves it a little.
constexpr int32_t pointerTravelAllowed = 4;

enum class UserInput {
    key,          // a key that is not a modifier alone
    modifierKey,  // Shift, Control, Alt, Super and the like, pressed alone
    button,       // a pointer button, also a right click
    scroll,
    touch,
    pointerAt,    // the pointer seen at a position
    focusLost,    // another window or surface took the keyboard
};

struct EndingRule {
    // A modifier alone ends the run: the Windows saver's host does so; elsewhere Alt of
    // Alt+Tab or a Shift does not end it.
    bool modifierAloneEnds;
};

struct PointerStart {
    bool known;
    double x, y;  // device pixels
};

// Whether the input ends the run; a first pointer position only becomes the start.
// (x, y) is the pointer's position for pointerAt, in device pixels of one coordinate
// space for the whole run.
bool inputEndsRun(const EndingRule& rule, PointerStart& start, UserInput input, double x = 0, double y = 0);
