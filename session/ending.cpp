// What the user does that ends a run.
#include "session/ending.h"

#include <cmath>

bool inputEndsRun(const EndingRule& rule, PointerStart& start, UserInput input, double x, double y)
{
    switch (input) {
    case UserInput::modifierKey:
        return rule.modifierAloneEnds;
    case UserInput::pointerAt:
        if (!start.known) {
            start = PointerStart{true, x, y};
            return false;
        }
        // The start stays put, so slow drift adds up too. Two across and two down make 4 and don't
        // end the run; three and two do.
        return std::fabs(x - start.x) + std::fabs(y - start.y) > pointerTravelAllowed;
    case UserInput::key:
    case UserInput::button:
    case UserInput::scroll:
    case UserInput::touch:
    case UserInput::focusLost:
        return true;
    }
    // Reached only by a value outside the enumerators, which ends the run.
    return true;
}
