// What must hold of the running engine after every tick: the actors' state and the
// composed frame. Shared by the soak tool and the tests.
#pragma once
#include <string>

#include "engine/saver.h"

// Empty when every actor is inside the canvas with a speed from the table, an enabled
// kind, a crest variant of 0 to 3 and trail slots inside the canvas (kept at the
// creation position while the trail is off, holding the drawn position while it is on);
// otherwise what broke first.
std::string brokenActorInvariant(const Saver& saver);
// Empty when no pixel of the composed frame holds index 0 (the cells' transparent key).
std::string brokenFrameInvariant(const Saver& saver);
