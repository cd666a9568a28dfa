// The kind-to-band tables; the replay band sits between seven and BAR in the sheet.
#include "assets/sheet_layout.h"

const int32_t kindBandRow[pictureKindCount] = {480, 900, 1005, 1215, 1320, 1425, 1530, 1110, 1635, 1740, 1845, 1950};
const int32_t crestBandRow[4] = {480, 585, 690, 795};
