// The frames zintra-render drew before the Win32 tests ran.
#include "tests/win32/reference_frames_win32.h"

#include <cstdio>

#include "tests/win32/test_support_win32.h"

// Loads the list of reference cases and their stored pictures from the reference directory beside
// the test module, so the current directory does not matter. The list is read afresh for every
// lookup, and a case's name with .dump added names its picture. A file that cannot be opened gives
// an empty list or false, and the caller decides what that means.
std::string referenceDirectory()
{
    const std::wstring directory = moduleDirectory() + L"\\reference\\";
    return std::string(directory.begin(), directory.end());
}

std::vector<ReferenceCase> referenceCases()
{
    std::vector<ReferenceCase> cases;
    FILE* file = std::fopen((referenceDirectory() + "cases.txt").c_str(), "r");
    if (!file)
        return cases;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        char name[64];
        ReferenceCase c;
        unsigned seed, count, trail, logo;
        int kinds;  // decimal or 0x hex
        if (line[0] == '#')
            continue;
        const int read = std::sscanf(line, "%63s %dx%d %u %u %i %u %u %d %d", name, &c.width, &c.height, &seed, &count,
                                     &kinds, &trail, &logo, &c.ticks, &c.scale);
        // The scale is optional: nine fields leave it at 1, and a blank or shorter line is
        // skipped.
        if (read < 9)
            continue;
        c.name = name;
        c.seed = seed;
        c.count = count;
        c.kinds = DWORD(kinds);
        c.trail = trail;
        c.logo = logo;
        cases.push_back(c);
    }
    std::fclose(file);
    return cases;
}

bool readReference(const std::string& name, ReferenceFrame& frame)
{
    FILE* file = std::fopen((referenceDirectory() + name + ".dump").c_str(), "rb");
    if (!file)
        return false;
    // Exactly one newline is taken after the size; white space in the format would also swallow
    // palette bytes that look like blanks.
    bool ok = std::fscanf(file, "image %d %d", &frame.width, &frame.height) == 2 && std::fgetc(file) == '\n' &&
              std::fread(frame.palette, 1, 768, file) == 768;
    if (ok) {
        frame.indices.resize(size_t(frame.width) * frame.height);
        // A short file gives false, with the frame already partly filled.
        ok = std::fread(frame.indices.data(), 1, frame.indices.size(), file) == frame.indices.size();
    }
    std::fclose(file);
    return ok;
}


bool referenceCase(const std::string& name, ReferenceCase& found)
{
    for (const ReferenceCase& c : referenceCases())
        if (c.name == name) {
            found = c;
            return true;
        }
    return false;
}
