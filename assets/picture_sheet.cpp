// Unpacks the stored sheet once per run; ticks read the pixels directly.
#include "assets/picture_sheet.h"

#include "assets/lzss_decode.h"
#include "assets/sheet_layout.h"

const uint8_t* pictureSheet = nullptr;

int unpackSheet()
{
    uint8_t* block = lzssDecode(packedImageFromBytes(packedSheetRecord), nullptr);
    pictureSheet = block ? block + sheetHeaderBytes : nullptr;
    return block != nullptr;
}
