// Shared pieces of the configurator's unit tests: the texts filled once, and an image with
// chosen bytes.
#pragma once

#include "image/LBNVRAM.h"
#include "strings/TessarineRes.h"

#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesstest {

// The library's and the program's texts, Russian chosen.
inline void FillTexts(bool english = false)
{
    tavrtest::ResetStringTables();
    TAVRLib_rc();
    TAVRLibENU_rc();
    TAVRUiLib_rc();
    TAVRUiLibENU_rc();
    Tessarine_rc();
    TessarineENU_rc();
    g_StringENU = english;
}

inline CLBNVRAM Image(std::initializer_list<std::pair<int, std::vector<unsigned char>>> parts, int fill = 0xFF)
{
    CLBNVRAM img;
    std::vector<unsigned char> all(2048, static_cast<unsigned char>(fill));
    img.Set(0, all.data(), 2048);
    for (const auto& [off, bytes] : parts)
        img.Set(off, bytes.data(), static_cast<int>(bytes.size()));
    return img;
}

inline std::vector<unsigned char> Bytes(const CLBNVRAM& img, int off, int n)
{
    return std::vector<unsigned char>(img.Data() + off, img.Data() + off + n);
}

inline std::vector<unsigned char> Text(const std::string& s, int width, unsigned char fill = 0)
{
    std::vector<unsigned char> v(s.begin(), s.end());
    v.resize(static_cast<size_t>(width), fill);
    return v;
}

inline std::string Utf8(const DBString& s)
{
    return s.ToStr();
}

}  // namespace tesstest
