// An animated, looping GIF of pictures in one palette, written with giflib: the first
// frame whole, each later one only the rectangle that changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/picture.h"

struct GifFileType;

class GifWriter {
public:
    // Closes a file still open, as when a run ends early.
    ~GifWriter();
    // Each call answers false with message saying why when the file cannot be written.
    bool open(const std::string& path, int delayCs, int32_t width, int32_t height, const uint8_t palette[256][3],
              std::string& message);
    // The first frame is whole; later ones hold only the rectangle that changed, with
    // unchanged pixels as index 0. No frame can show index 0 itself (it is the cells'
    // transparent key and absent from the logo), so it is free to mean "unchanged".
    bool addFrame(const Picture& picture, std::string& message);
    bool close(std::string& message);

private:
    GifFileType* gif_ = nullptr;
    std::string path_;
    int delayCs_ = 2;
    std::vector<uint8_t> previous_;  // the picture so far, as a viewer shows it
    std::vector<uint8_t> line_;
};
