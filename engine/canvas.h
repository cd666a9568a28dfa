// The 8-bit indexed canvas: its size rule, buffers, background and the cell blit.
#pragma once
#include <cstdint>

#include "assets/palette_table.h"

// Laid out as the platform's LOGPALETTE with 256 entries of red, green, blue, flags.
struct PaletteRecord {
    uint16_t version;
    uint16_t entryCount;
    uint8_t entries[256][4];
};

constexpr uint32_t frameHeaderBytes = 1064;  // 40-byte bitmap header and 256 RGBQUADs
// The most pitch × height bytes a canvas buffer may take: every pixel offset then fits a
// signed 32-bit number and every block request (with the header) a 32-bit size. A client
// area beyond it, such as a virtual screen of many large monitors, fails creation.
constexpr uint32_t largestCanvasBytes = 0x7FFF0000u;

struct Canvas {
    int32_t width;
    int32_t height;
    int32_t clientWidth;
    int32_t clientHeight;
    int32_t stretched;
    // Bytes from one row to the next: width rounded up to 4, because the platform
    // reads 8-bit bitmap rows on 4-byte boundaries.
    int32_t pitch;
    PaletteRecord* paletteRecord;
    void* palette;  // the logical palette object made from paletteRecord
    uint8_t* frameBlock;
    uint8_t* framePixels;
    uint8_t* background;
};

extern Canvas canvas;

// The size rule: the client area, or a stretched 640 by 480 when either side is short.
void sizeCanvasForClient(int32_t clientWidth, int32_t clientHeight);
// 1 when the sized canvas's buffers stay within largestCanvasBytes; the blocks are
// refused otherwise.
int canvasFitsBlocks();
// Takes the palette record from the scratch heap and fills it from the stored table,
// entry 255 forced black. Returns 0 when no block could be had.
int buildPaletteRecord(const uint8_t* table = paletteTable);
// Takes the frame block (header, colour table, pixels); returns 0 when none could be had.
int allocFrameBlock();
// Fills the bitmap header that the platform completes.
void fillFrameHeader(uint8_t* header40);
// Overwrites the block's colour table with the palette record, blue-green-red.
void fillColourTable();
// The fill and, when enabled, the centred logo. Returns 0 when no block could be had.
int paintBackground();
// Copies one 160 by 105 sheet cell into the frame at (px, py); index 0 is transparent.
void blitCell(int32_t bandRow, int32_t column, int32_t px, int32_t py);
// One tick's picture: background, then every actor in index order.
void composeFrame();
