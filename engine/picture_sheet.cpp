// Unpacks the stored sheet once per run; ticks read the pixels directly.
#include "engine/picture_sheet.h"

#include "assets/lzss_decode.h"
#include "assets/packed_image.h"
#include "assets/sheet_layout.h"

bool unpackSheet(PictureSheet& sheet)
{
    const PackedImage image = packedImageFromBytes(packedSheetRecord);
    auto* block = static_cast<uint8_t*>(scratchAlloc(sheet.heap, image.unpackedLength));
    if (!block) {
        releaseSheet(sheet);
        return false;
    }
    lzssDecode(image, block);
    sheet.pixels = block + sheetHeaderBytes;
    return true;
}

void releaseSheet(PictureSheet& sheet)
{
    destroyScratchHeap(sheet.heap);
    sheet.pixels = nullptr;
}
