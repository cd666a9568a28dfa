// make_art: renders the SVG sources in art/ and writes the saver's picture
// sheet, dialog bitmap, icon, the installer's pictures and icon, and the contact
// sheet.
//
//   make_art <art-dir> <output-root>
//
// Writes <output-root>/assets/sheet.png, win32/resources/bitmap103.bmp,
// win32/resources/zintra.ico, packaging/welcome.bmp, packaging/welcome-2x.bmp,
// packaging/header.bmp, packaging/header-2x.bmp, packaging/checks.bmp,
// packaging/checks-2x.bmp, packaging/installer.ico and docs/contact-sheet.png.
// Same inputs, same bytes.

#include <cairo.h>
#include <libimagequant.h>
#include <librsvg/rsvg.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assets/sheet_layout.h"

namespace fs = std::filesystem;

namespace {

static_assert(logoWidth == sheetWidth && firstBandRow == logoHeight &&
                  sheetHeight == firstBandRow + bandCount * cellHeight && sheetWidth == cellColumns * cellWidth,
              "the logo fills the top of the sheet, the bands of four cells lie below it");
constexpr int kKey = 0;                             // transparent key, magenta
constexpr int kBlack = 255;

// Brightness of afterimage columns 1..3. Plain RGB scaling keeps the hue.
constexpr double kFade[3] = {0.70, 0.45, 0.25};

// Base colours for the cells; each takes four entries (itself and its
// three fades). What is left after the cells goes to the logo.
constexpr int kCellBases = 56;

struct Band {
    const char* file;
    const char* variant;  // crest colour class, swapped into the template
};

const Band kBandList[bandCount] = {
    {"crest.svg", "v-yellow"}, {"crest.svg", "v-red"},   {"crest.svg", "v-green"},
    {"crest.svg", "v-blue"},   {"boy.svg", nullptr},      {"seven.svg", nullptr},
    {"replay.svg", nullptr},   {"bar.svg", nullptr},      {"bell.svg", nullptr},
    {"cherries.svg", nullptr}, {"watermelon.svg", nullptr}, {"dragon.svg", nullptr},
    {"beast.svg", nullptr},    {"ghost.svg", nullptr},    {"chance.svg", nullptr},
};

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    uint32_t key() const { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }
};

const Rgb kMagenta{255, 0, 255};
const Rgb kPureBlack{0, 0, 0};

// A rendered picture: colours already composited on black, and a mask of
// the pixels that belong to the picture (alpha thresholded at one half).
struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> rgb;
    std::vector<uint8_t> on;
};

fs::path gStaging;  // removed on failure too, not only by ~Stage

[[noreturn]] void fail(const std::string& msg) {
    std::fprintf(stderr, "make_art: %s\n", msg.c_str());
    if (!gStaging.empty()) {
        std::error_code ignored;
        fs::remove_all(gStaging, ignored);
    }
    std::exit(1);
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) fail("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) fail("cannot write " + p.string());
}

// The sources link style.css with a stylesheet instruction, which librsvg
// honours for the file it opens but not for an SVG pulled in through
// <image> (the logo's crest). So every source is staged with the sheet
// inlined, and the crest once per colour, and rendered from there.
struct Stage {
    fs::path dir;
    explicit Stage(const fs::path& art) {
        std::string tmpl = (fs::temp_directory_path() / "make_art.XXXXXX").string();
        if (!mkdtemp(tmpl.data())) fail("cannot make a staging folder");
        dir = tmpl;
        gStaging = dir;
        const std::string css = readText(art / "style.css");
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(art))
            if (e.path().extension() == ".svg") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            const std::string text = inlineStyle(readText(f), css, f);
            writeText(dir / f.filename(), text);
            if (f.filename() == "crest.svg")
                for (const Band& b : kBandList)
                    if (b.variant) writeText(dir / variantFile(b.variant), swapClass(text, b.variant, f));
        }
    }
    ~Stage() {
        fs::remove_all(dir);
        gStaging.clear();
    }
    static std::string variantFile(const char* variant) { return std::string("crest-") + variant + ".svg"; }

    static void writeText(const fs::path& p, const std::string& text) {
        writeBytes(p, std::vector<uint8_t>(text.begin(), text.end()));
    }
    static std::string inlineStyle(std::string text, const std::string& css, const fs::path& f) {
        const std::string pi = "<?xml-stylesheet href=\"style.css\" type=\"text/css\"?>";
        const size_t at = text.find(pi);
        if (at == std::string::npos) return text;  // glyphs.svg: shapes only, no colours
        text.erase(at, pi.size());
        const size_t root = text.find("<svg");
        const size_t open = root == std::string::npos ? root : text.find('>', root);
        if (open == std::string::npos) fail(f.string() + ": no <svg> element");
        text.insert(open + 1, "<style type=\"text/css\"><![CDATA[\n" + css + "]]></style>");
        return text;
    }
    static std::string swapClass(std::string text, const char* variant, const fs::path& f) {
        const std::string pat = "class=\"v-yellow\"";
        const size_t at = text.find(pat);
        if (at == std::string::npos) fail(f.string() + ": no " + pat);
        text.replace(at, pat.size(), std::string("class=\"") + variant + "\"");
        return text;
    }
};

// Renders a staged SVG into a w x h viewport.
Picture render(const fs::path& svg, int w, int h) {
    const std::string text = readText(svg);
    GFile* base = g_file_new_for_path(fs::absolute(svg).c_str());
    GInputStream* in = g_memory_input_stream_new_from_data(text.data(), gssize(text.size()), nullptr);
    GError* err = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_stream_sync(in, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &err);
    if (!handle) fail(svg.string() + ": " + (err ? err->message : "load failed"));

    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surf);
    RsvgRectangle vp{0, 0, double(w), double(h)};
    if (!rsvg_handle_render_document(handle, cr, &vp, &err))
        fail(svg.string() + ": " + (err ? err->message : "render failed"));
    cairo_surface_flush(surf);

    Picture pic;
    pic.w = w;
    pic.h = h;
    pic.rgb.resize(size_t(w) * h);
    pic.on.resize(size_t(w) * h);
    const uint8_t* data = cairo_image_surface_get_data(surf);
    const int stride = cairo_image_surface_get_stride(surf);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t px;
            std::memcpy(&px, data + size_t(y) * stride + 4 * x, 4);
            // Cairo stores premultiplied colour: that is the picture over black.
            const size_t i = size_t(y) * w + x;
            pic.on[i] = (px >> 24) >= 128;
            pic.rgb[i] = pic.on[i] ? Rgb{uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)}
                                   : kPureBlack;
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
    g_object_unref(handle);
    g_object_unref(in);
    g_object_unref(base);
    return pic;
}

// Renders a staged SVG into a w x h viewport as straight (not premultiplied) RGBA,
// for pictures that keep their edges' transparency: the icons.
std::vector<uint8_t> renderRgba(const fs::path& svg, int w, int h) {
    const std::string text = readText(svg);
    GFile* base = g_file_new_for_path(fs::absolute(svg).c_str());
    GInputStream* in = g_memory_input_stream_new_from_data(text.data(), gssize(text.size()), nullptr);
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_stream_sync(in, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &err);
    if (!handle) fail(svg.string() + ": " + (err ? err->message : "load failed"));
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surf);
    RsvgRectangle vp{0, 0, double(w), double(h)};
    if (!rsvg_handle_render_document(handle, cr, &vp, &err))
        fail(svg.string() + ": " + (err ? err->message : "render failed"));
    cairo_surface_flush(surf);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const uint8_t* data = cairo_image_surface_get_data(surf);
    const int stride = cairo_image_surface_get_stride(surf);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t px;
            std::memcpy(&px, data + size_t(y) * stride + 4 * x, 4);
            const unsigned a = px >> 24;
            uint8_t* o = &rgba[(size_t(y) * w + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const unsigned v = (px >> (16 - 8 * c)) & 0xFF;
                o[c] = a ? uint8_t((v * 255 + a / 2) / a) : 0;
            }
            o[3] = uint8_t(a);
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
    g_object_unref(handle);
    g_object_unref(in);
    g_object_unref(base);
    return rgba;
}

uint8_t scale(uint8_t v, double f) { return uint8_t(std::lround(v * f)); }

Rgb fade(Rgb c, double f) { return Rgb{scale(c.r, f), scale(c.g, f), scale(c.b, f)}; }

// Weighted RGB distance; good enough to snap flat tones to their entry.
long distance(Rgb a, Rgb b) {
    const long dr = long(a.r) - b.r, dg = long(a.g) - b.g, db = long(a.b) - b.b;
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

size_t nearest(Rgb c, const std::vector<Rgb>& pal) {
    size_t best = 0;
    long bestD = distance(c, pal[0]);
    for (size_t i = 1; i < pal.size(); ++i) {
        const long d = distance(c, pal[i]);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// The picture as libimagequant takes it, opaque: what is not drawn is black.
std::vector<uint8_t> opaqueRgba(const Picture& pic) {
    std::vector<uint8_t> rgba(pic.rgb.size() * 4);
    for (size_t i = 0; i < pic.rgb.size(); ++i) {
        rgba[4 * i] = pic.rgb[i].r;
        rgba[4 * i + 1] = pic.rgb[i].g;
        rgba[4 * i + 2] = pic.rgb[i].b;
        rgba[4 * i + 3] = 255;
    }
    return rgba;
}

liq_attr* newAttr(int maxColors) {
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, maxColors);
    liq_set_speed(attr, 1);
    liq_set_quality(attr, 0, 100);
    return attr;
}

// Lets libimagequant choose up to maxColors colours (black pinned among
// them) for the opaque pixels of the given pictures. Black is not returned.
std::vector<Rgb> chooseColours(const std::vector<const Picture*>& pics, int maxColors) {
    std::map<uint32_t, unsigned> counts;  // ordered, so the input order is fixed
    for (const Picture* p : pics)
        for (size_t i = 0; i < p->rgb.size(); ++i)
            if (p->on[i]) ++counts[p->rgb[i].key()];
    std::vector<liq_histogram_entry> entries;
    for (const auto& [k, n] : counts)
        entries.push_back({liq_color{uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k), 255}, n});

    liq_attr* attr = newAttr(maxColors);
    liq_histogram* hist = liq_histogram_create(attr);
    if (liq_histogram_add_colors(hist, attr, entries.data(), int(entries.size()), 0) != LIQ_OK)
        fail("histogram");
    liq_histogram_add_fixed_color(hist, liq_color{0, 0, 0, 255}, 0);
    liq_result* res = nullptr;
    if (liq_histogram_quantize(hist, attr, &res) != LIQ_OK) fail("quantize");
    liq_set_dithering_level(res, 0);
    const liq_palette* pal = liq_get_palette(res);
    std::vector<Rgb> out;
    for (unsigned i = 0; i < pal->count; ++i) {
        Rgb c{pal->entries[i].r, pal->entries[i].g, pal->entries[i].b};
        if (c == kPureBlack || std::find(out.begin(), out.end(), c) != out.end()) continue;
        if (c == kMagenta) c.g = 1;  // the key colour belongs to entry 0 alone
        out.push_back(c);
    }
    liq_result_destroy(res);
    liq_histogram_destroy(hist);
    liq_attr_destroy(attr);
    return out;
}

int luma(Rgb c) { return 299 * c.r + 587 * c.g + 114 * c.b; }

struct Sheet {
    std::vector<uint8_t> px = std::vector<uint8_t>(size_t(sheetWidth) * sheetHeight, kKey);
    Rgb pal[256];
    uint8_t& at(int x, int y) { return px[size_t(y) * sheetWidth + x]; }
};

// Palette: 0 key, then per cell base colour four entries (base and fades),
// then the logo's own colours, 255 black.
void buildCells(const fs::path& art, Sheet& sheet, int& nextFree) {
    std::vector<Picture> pics;
    for (const Band& b : kBandList)
        pics.push_back(render(art / (b.variant ? Stage::variantFile(b.variant) : b.file), cellWidth, cellHeight));
    std::vector<const Picture*> refs;
    for (const Picture& p : pics) refs.push_back(&p);
    std::vector<Rgb> bases = chooseColours(refs, kCellBases + 1);
    // Brightest first, so the table reads as ramps from light to dark.
    std::sort(bases.begin(), bases.end(), [](Rgb a, Rgb b) {
        return luma(a) != luma(b) ? luma(a) > luma(b) : a.key() < b.key();
    });

    for (int i = 0; i < 256; ++i) sheet.pal[i] = Rgb{128, 128, 128};
    sheet.pal[kKey] = kMagenta;
    sheet.pal[kBlack] = kPureBlack;

    // ramp[i][c]: the index of base i in cell column c.
    std::vector<std::array<uint8_t, 4>> ramp(bases.size());
    int next = 1;
    for (size_t i = 0; i < bases.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            const Rgb col = c == 0 ? bases[i] : fade(bases[i], kFade[c - 1]);
            if (col == kPureBlack) {
                ramp[i][c] = kBlack;
                continue;
            }
            sheet.pal[next] = col;
            ramp[i][c] = uint8_t(next++);
        }
    }
    nextFree = next;

    std::vector<Rgb> snap = bases;
    snap.push_back(kPureBlack);
    for (int b = 0; b < bandCount; ++b) {
        const Picture& p = pics[size_t(b)];
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                const size_t i = size_t(y) * cellWidth + x;
                if (!p.on[i]) continue;
                const size_t k = nearest(p.rgb[i], snap);
                for (int c = 0; c < 4; ++c)
                    sheet.at(cellWidth * c + x, firstBandRow + cellHeight * b + y) =
                        k == bases.size() ? kBlack : ramp[k][c];
            }
    }
}

// libimagequant picks the logo's extra colours around the cell entries it
// is told to keep; then each of its entries finds its slot in the table.
void buildLogo(const fs::path& art, Sheet& sheet, int nextFree) {
    Picture logo = render(art / "logo.svg", logoWidth, logoHeight);
    std::vector<uint8_t> rgba = opaqueRgba(logo);
    std::map<uint32_t, int> slotOf;
    slotOf[kPureBlack.key()] = kBlack;
    for (int i = 1; i < nextFree; ++i)
        if (!slotOf.count(sheet.pal[i].key())) slotOf[sheet.pal[i].key()] = i;
    // Two fades can round to the same colour; count kept colours, not entries.
    liq_attr* attr = newAttr(int(slotOf.size()) + (kBlack - nextFree));
    liq_image* img = liq_image_create_rgba(attr, rgba.data(), logoWidth, logoHeight, 0);
    for (const auto& [k, slot] : slotOf)
        liq_image_add_fixed_color(img, liq_color{uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k), 255});
    liq_result* res = nullptr;
    if (liq_image_quantize(img, attr, &res) != LIQ_OK) fail("logo quantize");
    liq_set_dithering_level(res, 0);
    std::vector<uint8_t> idx(size_t(logoWidth) * logoHeight);
    liq_write_remapped_image(res, img, idx.data(), idx.size());
    const liq_palette* pal = liq_get_palette(res);  // read after remapping: it is final then

    int map[256];
    int next = nextFree;
    for (unsigned i = 0; i < pal->count; ++i) {
        Rgb c{pal->entries[i].r, pal->entries[i].g, pal->entries[i].b};
        if (c == kMagenta) c.g = 1;
        auto it = slotOf.find(c.key());
        if (it != slotOf.end()) {
            map[i] = it->second;
            continue;
        }
        if (next >= kBlack) fail("palette full");
        sheet.pal[next] = c;
        slotOf[c.key()] = next;
        map[i] = next++;
    }
    for (size_t i = 0; i < idx.size(); ++i) sheet.px[i] = uint8_t(map[idx[i]]);
    // Whatever the logo left over stays a quiet grey ramp.
    for (int i = next; i < kBlack; ++i) {
        const uint8_t v = uint8_t(16 + (i - next) * 4 % 200);
        sheet.pal[i] = Rgb{v, v, v};
    }
    liq_result_destroy(res);
    liq_image_destroy(img);
    liq_attr_destroy(attr);

    // The engine fills the background with the first pixel; keep it black.
    for (int x = 0; x < logoWidth; ++x)
        if (sheet.at(x, 0) != kBlack) fail("logo top row is not black");
}

void pngError(png_structp, png_const_charp msg) { fail(std::string("libpng: ") + msg); }

void pngAppend(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Indexed (palette != null, 256 entries), RGB or RGBA PNG, no time stamp or
// other varying chunk, so the bytes depend on the pixels alone.
std::vector<uint8_t> encodePng(int w, int h, int channels, const uint8_t* pixels, const Rgb* palette) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngAppend, nullptr);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_color plte[256];
        for (int i = 0; i < 256; ++i) plte[i] = png_color{palette[i].r, palette[i].g, palette[i].b};
        png_set_PLTE(png, info, plte, 256);
        png_set_filter(png, 0, PNG_FILTER_NONE);
    }
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, pixels + size_t(y) * w * channels);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void put16(std::vector<uint8_t>& v, unsigned x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

void putInfoHeader(std::vector<uint8_t>& v, int w, int h, int bpp, uint32_t imageSize, uint32_t colours) {
    put32(v, 40);
    put32(v, uint32_t(w));
    put32(v, uint32_t(h));
    put16(v, 1);
    put16(v, unsigned(bpp));
    put32(v, 0);  // BI_RGB
    put32(v, imageSize);
    put32(v, 2835);  // 72 dpi
    put32(v, 2835);
    put32(v, colours);
    put32(v, 0);
}

// An 8-bit bitmap with its own 256-colour table (black pinned among them, and
// magenta where it is the transparent colour), bottom-up rows padded to four
// bytes: what Windows' LoadImage and the resource compiler take.
std::vector<uint8_t> indexedBitmap(const Picture& pic, bool magentaKey = false) {
    const int w = pic.w, h = pic.h;
    std::vector<uint8_t> rgba = opaqueRgba(pic);
    liq_attr* attr = newAttr(256);
    liq_image* img = liq_image_create_rgba(attr, rgba.data(), w, h, 0);
    liq_image_add_fixed_color(img, liq_color{0, 0, 0, 255});
    if (magentaKey) liq_image_add_fixed_color(img, liq_color{255, 0, 255, 255});
    liq_result* res = nullptr;
    if (liq_image_quantize(img, attr, &res) != LIQ_OK) fail("bitmap quantize");
    liq_set_dithering_level(res, 0);
    std::vector<uint8_t> idx(size_t(w) * h);
    liq_write_remapped_image(res, img, idx.data(), idx.size());
    const liq_palette* pal = liq_get_palette(res);

    const uint32_t stride = (uint32_t(w) + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(h);
    std::vector<uint8_t> v;
    v.push_back('B');
    v.push_back('M');
    put32(v, 14 + 40 + 1024 + imageSize);
    put32(v, 0);
    put32(v, 14 + 40 + 1024);
    putInfoHeader(v, w, h, 8, imageSize, 256);
    for (unsigned i = 0; i < 256; ++i) {
        const liq_color c = i < pal->count ? pal->entries[i] : liq_color{0, 0, 0, 0};
        v.push_back(c.b);
        v.push_back(c.g);
        v.push_back(c.r);
        v.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) v.push_back(idx[size_t(y) * w + x]);
        for (uint32_t x = uint32_t(w); x < stride; ++x) v.push_back(0);
    }
    liq_result_destroy(res);
    liq_image_destroy(img);
    liq_attr_destroy(attr);
    return v;
}

// The icon: one 32x32 image, 16 colours, XOR bitmap plus AND mask.
std::vector<uint8_t> buildIcon(const fs::path& art) {
    constexpr int n = 32;
    Picture pic = render(art / "icon.svg", n, n);
    std::vector<Rgb> pal{kPureBlack};  // index 0: black, under the mask's holes
    for (Rgb c : chooseColours({&pic}, 16)) pal.push_back(c);
    if (pal.size() > 16) fail("icon has more than 16 colours");
    while (pal.size() < 16) pal.push_back(kPureBlack);

    const uint32_t xorSize = n * n / 2, andSize = n * 4;
    std::vector<uint8_t> v;
    put16(v, 0);
    put16(v, 1);  // icon
    put16(v, 1);  // one image
    v.push_back(n);
    v.push_back(n);
    v.push_back(16);
    v.push_back(0);
    put16(v, 1);
    put16(v, 4);
    put32(v, 40 + 16 * 4 + xorSize + andSize);
    put32(v, 6 + 16);
    putInfoHeader(v, n, 2 * n, 4, xorSize + andSize, 16);  // height counts both masks
    for (Rgb c : pal) {
        v.push_back(c.b);
        v.push_back(c.g);
        v.push_back(c.r);
        v.push_back(0);
    }
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; x += 2) {
            uint8_t byte = 0;
            for (int k = 0; k < 2; ++k) {
                const size_t i = size_t(y) * n + x + k;
                const uint8_t ix = pic.on[i] ? uint8_t(nearest(pic.rgb[i], pal)) : 0;
                byte = uint8_t(byte | (ix << (4 - 4 * k)));
            }
            v.push_back(byte);
        }
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; x += 8) {
            uint8_t byte = 0;
            for (int k = 0; k < 8; ++k)
                if (!pic.on[size_t(y) * n + x + k]) byte = uint8_t(byte | (0x80 >> k));
            v.push_back(byte);
        }
    return v;
}

// The installer's and the uninstall entry's icon: the crest at every size the shell
// shows, 16, 24, 32 and 48 as 32-bit images with their transparency (and an AND
// mask for systems that take it), 256 as a PNG.
std::vector<uint8_t> buildInstallerIcon(const fs::path& art) {
    const int sizes[] = {16, 24, 32, 48, 256};
    std::vector<std::vector<uint8_t>> images;
    for (int n : sizes) {
        const std::vector<uint8_t> rgba = renderRgba(art / "icon.svg", n, n);
        if (n == 256) {
            images.push_back(encodePng(n, n, 4, rgba.data(), nullptr));
            continue;
        }
        const uint32_t maskStride = ((uint32_t(n) + 31) / 32) * 4;
        std::vector<uint8_t> v;
        putInfoHeader(v, n, 2 * n, 32, uint32_t(n) * n * 4 + maskStride * n, 0);
        for (int y = n - 1; y >= 0; --y)
            for (int x = 0; x < n; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * n + x) * 4];
                v.push_back(p[2]);
                v.push_back(p[1]);
                v.push_back(p[0]);
                v.push_back(p[3]);
            }
        for (int y = n - 1; y >= 0; --y)
            for (uint32_t x = 0; x < maskStride * 8; x += 8) {
                uint8_t byte = 0;
                for (uint32_t k = 0; k < 8; ++k)
                    if (x + k >= uint32_t(n) || rgba[(size_t(y) * n + x + k) * 4 + 3] < 128)
                        byte = uint8_t(byte | (0x80 >> k));
                v.push_back(byte);
            }
        images.push_back(v);
    }
    std::vector<uint8_t> v;
    put16(v, 0);
    put16(v, 1);  // icon
    put16(v, unsigned(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        v.push_back(uint8_t(sizes[i] & 0xFF));  // 0 is 256
        v.push_back(uint8_t(sizes[i] & 0xFF));
        v.push_back(0);
        v.push_back(0);
        put16(v, 1);
        put16(v, 32);
        put32(v, uint32_t(images[i].size()));
        put32(v, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& image : images) v.insert(v.end(), image.begin(), image.end());
    return v;
}

// The contact sheet at 2x: the logo, then every cell on black, on a grey
// ground that shows where each cell ends.
std::vector<uint8_t> buildContactSheet(Sheet& sheet) {
    constexpr int pad = 16, gap = 8, z = 2;
    constexpr int cw = cellWidth * z, ch = cellHeight * z;
    constexpr int w = 2 * pad + 4 * cw + 3 * gap;
    constexpr int h = 3 * pad + logoHeight * z + bandCount * ch + (bandCount - 1) * gap;
    std::vector<uint8_t> rgb(size_t(w) * h * 3, 48);
    auto put = [&](int x, int y, Rgb c) {
        uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    };
    const int logoX = (w - logoWidth * z) / 2;
    for (int y = 0; y < logoHeight * z; ++y)
        for (int x = 0; x < logoWidth * z; ++x)
            put(logoX + x, pad + y, sheet.pal[sheet.at(x / z, y / z)]);
    const int top = 2 * pad + logoHeight * z;
    for (int b = 0; b < bandCount; ++b)
        for (int c = 0; c < 4; ++c)
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    const uint8_t ix = sheet.at(cellWidth * c + x / z, firstBandRow + cellHeight * b + y / z);
                    put(pad + c * (cw + gap) + x, top + b * (ch + gap) + y,
                        ix == kKey ? kPureBlack : sheet.pal[ix]);
                }
    return encodePng(w, h, 3, rgb.data(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_art <art-dir> <output-root>\n");
        return 2;
    }
    // libimagequant spreads its work over OpenMP threads, and sums taken in
    // a different order can move a palette entry. One thread keeps the
    // output identical from run to run; the runtime reads this at load time.
    const char* omp = std::getenv("OMP_NUM_THREADS");
    if (!omp || std::strcmp(omp, "1") != 0) {
        setenv("OMP_NUM_THREADS", "1", 1);
        execv("/proc/self/exe", argv);
        fail("cannot restart single-threaded");
    }
    const fs::path out = argv[2];
    const Stage stage(argv[1]);
    const fs::path& art = stage.dir;

    Sheet sheet;
    int nextFree = 0;
    buildCells(art, sheet, nextFree);
    buildLogo(art, sheet, nextFree);
    writeBytes(out / "assets" / "sheet.png", encodePng(sheetWidth, sheetHeight, 1, sheet.px.data(), sheet.pal));
    // The dialog's wordmark; the installer's welcome and finish picture at the size its
    // pages show at 96 dpi, and at twice that for 200 %.
    writeBytes(out / "win32" / "resources" / "bitmap103.bmp", indexedBitmap(render(art / "wordmark.svg", 96, 43)));
    writeBytes(out / "packaging" / "welcome.bmp", indexedBitmap(render(art / "installer.svg", 164, 314)));
    writeBytes(out / "packaging" / "welcome-2x.bmp", indexedBitmap(render(art / "installer.svg", 328, 628)));
    writeBytes(out / "win32" / "resources" / "zintra.ico", buildIcon(art));
    // The installer's header picture and tick boxes, at 96 dpi and at twice that, and
    // its icon (the saver's own stays the one image above).
    writeBytes(out / "packaging" / "header.bmp", indexedBitmap(render(art / "header.svg", 150, 57)));
    writeBytes(out / "packaging" / "header-2x.bmp", indexedBitmap(render(art / "header.svg", 300, 114)));
    writeBytes(out / "packaging" / "checks.bmp", indexedBitmap(render(art / "checks.svg", 96, 16), true));
    writeBytes(out / "packaging" / "checks-2x.bmp", indexedBitmap(render(art / "checks.svg", 192, 32), true));
    writeBytes(out / "packaging" / "installer.ico", buildInstallerIcon(art));
    writeBytes(out / "docs" / "contact-sheet.png", buildContactSheet(sheet));
    return 0;
}
