// An animated, looping GIF of pictures in one palette, written with giflib.
#include "tools/render/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
bool failed(std::string& message, const std::string& why)
{
    message = why;
    return false;
}
}  // namespace

GifWriter::~GifWriter()
{
    std::string ignored;
    if (gif_)
        close(ignored);
}

bool GifWriter::open(const std::string& path, int delayCs, int32_t width, int32_t height, const uint8_t palette[256][3],
                     std::string& message)
{
    path_ = path;
    delayCs_ = delayCs;
    // Opened here rather than by giflib, which would create the file owner-only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        return failed(message, path + ": " + std::strerror(errno));
    int error = 0;
    gif_ = EGifOpenFileHandle(fd, &error);
    if (!gif_) {
        ::close(fd);
        return failed(message, path + ": " + GifErrorString(error));
    }
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (!map)
        return failed(message, "out of memory");
    for (int k = 0; k < 256; ++k) {
        map->Colors[k].Red = palette[k][0];
        map->Colors[k].Green = palette[k][1];
        map->Colors[k].Blue = palette[k][2];
    }
    EGifSetGifVersion(gif_, true);
    const bool ok = EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // Loop for ever.
    static const uint8_t loop[3] = {1, 0, 0};
    if (!ok || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif_, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK)
        return failed(message, path_ + ": " + GifErrorString(gif_->Error));
    return true;
}

bool GifWriter::addFrame(const Picture& picture, std::string& message)
{
    const int32_t width = picture.width, height = picture.height;
    int32_t left = 0, top = 0, right = width - 1, bottom = height - 1;
    const bool first = previous_.empty();
    if (first) {
        previous_.assign(size_t(width) * size_t(height), 0);
    } else {
        left = width;
        top = height;
        right = -1;
        bottom = -1;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = picture.row(y);
            const uint8_t* before = previous_.data() + size_t(y) * size_t(width);
            for (int32_t x = 0; x < width; ++x)
                if (row[x] != before[x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        if (right < 0)  // nothing moved: one unchanged pixel
            left = right = top = bottom = 0;
    }
    const int32_t w = right - left + 1, h = bottom - top + 1;
    bool transparent = !first;
    for (int32_t y = top; y <= bottom && transparent; ++y)
        transparent = std::memchr(picture.row(y) + left, 0, size_t(w)) == nullptr;

    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delayCs_;
    control.TransparentColor = transparent ? 0 : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK ||
        EGifPutImageDesc(gif_, left, top, w, h, false, nullptr) != GIF_OK)
        return failed(message, path_ + ": " + GifErrorString(gif_->Error));
    line_.resize(size_t(w));
    for (int32_t y = top; y <= bottom; ++y) {
        const uint8_t* row = picture.row(y) + left;
        uint8_t* before = previous_.data() + size_t(y) * size_t(width) + left;
        for (int32_t x = 0; x < w; ++x)
            line_[size_t(x)] = transparent && row[x] == before[x] ? 0 : row[x];
        std::memcpy(before, row, size_t(w));
        if (EGifPutLine(gif_, line_.data(), w) != GIF_OK)
            return failed(message, path_ + ": " + GifErrorString(gif_->Error));
    }
    return true;
}

bool GifWriter::close(std::string& message)
{
    int error = 0;
    const bool ok = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    return ok || failed(message, path_ + ": " + GifErrorString(error));
}
