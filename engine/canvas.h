// The 8-bit indexed canvas: its size rule, buffers, background and the cell blit.
#pragma once
#include <cstdint>

struct Saver;
struct ScratchHeap;

// The most pitch × height bytes a canvas buffer may take: every pixel offset then fits a
// signed 32-bit number and every block request a 32-bit size, with room to spare for a
// front end's own header. A client area beyond it, such as a virtual screen of many
// large monitors, fails creation.
constexpr uint32_t largestCanvasBytes = 0x7FFF0000u;

struct Canvas {
    int32_t width;
    int32_t height;
    int32_t clientWidth;
    int32_t clientHeight;
    int32_t stretched;
    // Bytes from one row to the next: width rounded up to 4, because the platforms read
    // 8-bit bitmap rows on 4-byte boundaries.
    int32_t pitch;
    uint8_t* framePixels;
    uint8_t* background;
    // The background is this one index but for the logo's rectangle, so most of it can
    // be restored without reading it.
    uint8_t fill;
    int32_t logoLeft, logoTop, logoRight, logoBottom;  // all zero without the logo
};

// The size rule: the client area, or a stretched 640 by 480 when either side is short.
void sizeCanvasForClient(Canvas& canvas, int32_t clientWidth, int32_t clientHeight);
// True when the sized canvas's buffers stay within largestCanvasBytes; the blocks are
// refused otherwise.
bool canvasFitsBlocks(const Canvas& canvas);
// The product's 256 colours as red, green, blue from a stored table of four bytes an
// entry, entry 255 forced black.
void paletteFromTable(const uint8_t* table, uint8_t palette[256][3]);
// Takes the frame from the heap; false when no block could be had.
bool allocFrame(Canvas& canvas, ScratchHeap& heap);
// The fill and, when the logo is on, the centred logo, from the sheet's pixels; false
// when no block could be had.
bool paintBackground(Canvas& canvas, ScratchHeap& heap, const uint8_t* sheet, uint32_t showLogo);
// Copies one 160 by 105 sheet cell into the frame at (px, py); index 0 is transparent.
void blitCell(Saver& saver, int32_t bandRow, int32_t column, int32_t px, int32_t py);
// One tick's picture: background, then every actor in index order.
void composeFrame(Saver& saver);
