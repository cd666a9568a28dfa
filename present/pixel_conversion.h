// The 8-bit frame turned into a TrueColor image through the palette, or into the
// pixels of a colormap that holds the palette, one to one or stretched to a smaller
// client, without Xlib so it is tested natively.
#pragma once
#include <cstdint>

#include "engine/saver.h"

// How the visual's image stores a pixel.
struct PixelLayout {
    int32_t bytesPerPixel;  // 2, 3 or 4 for TrueColor; 1 for the colormap's cells
    int32_t msbFirst;       // the image's byte order: most significant byte first
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t opaqueBits;  // set in every pixel: the alpha of a 32-bit visual, so it shows
};

// The palette's 256 colours (red, green, blue) as pixel values for the layout.
// False, table untouched, when the layout is not one this front end writes: 2, 3 or 4
// bytes a pixel, each mask one contiguous run of bits inside the pixel.
bool buildPixelTable(const uint8_t palette[256][3], const PixelLayout& layout, uint32_t table[256]);
// The table for a colormap whose cell i holds palette entry i: each index is its pixel.
void buildIndexPixelTable(uint32_t table[256]);

struct ImageView {
    uint8_t* data;
    int32_t stride;  // bytes from one row to the next
    int32_t width;
    int32_t height;
};

// The image rectangle that shows a frame rectangle. Image pixel (x, y) shows frame
// pixel (x * frame.width / image.width, y * frame.height / image.height), rounded down:
// nearest neighbour, which is one to one when the sizes match.
ChangedRect imageRectForFrameRect(const ChangedRect& frameRect, const FrameView& frame, const ImageView& image);
// Writes the image pixels of imageRect from the frame through the table.
void convertRect(const ChangedRect& imageRect, const FrameView& frame, const uint32_t table[256],
                 const PixelLayout& layout, const ImageView& image);
