// A file of the source tree as text, for the tests that hold documents and resources to
// the code; empty when it cannot be read.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

inline std::string readSourceFile(const std::string& path)
{
    std::ifstream in(std::string(ZINTRA_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
