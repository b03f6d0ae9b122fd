// Feeds outside bytes to the report program's structure reader: the text the server sends
// (one "PULT" element per team side by side, held under one root when it is not a document
// of its own) and the cache file of the structure, which holds the whole bytes. A text the
// model cannot take is refused with ErrorXML; a loaded team is sorted and counted as a
// connection does, written as the cache writes it, and reads back to the same lifts and
// the same text. The same bytes are also read as a model file of the whole structure.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QuillonFuzz.h"

#include "base/ErrorXML.h"
#include "session/Cloud.h"

namespace {

// The team's text, or nothing when no team was loaded (or the text was refused).
bool Load(Cloud& cloud, const std::string* text, const std::string& path)
{
    try
    {
        if (text != nullptr)
            cloud.XMLLoadDispStructStr(text->c_str());
        else
            cloud.XMLLoadDispStructFile(path.c_str());
    }
    catch (const ErrorXML&)
    {
        if (cloud.m_Team != nullptr && cloud.m_Child.empty())
            std::abort();
        return false;
    }
    return cloud.m_Team != nullptr;
}

void Check(Cloud& cloud, const std::string& path)
{
    cloud.SortByName();
    const int lifts = cloud.m_Team->TotalLift();
    std::string saved;
    cloud.XMLSaveDispStructStr(saved);
    // What was written is the next connection's cache.
    if (!tavrfuzz::WriteInput(path, reinterpret_cast<const uint8_t*>(saved.data()), saved.size()))
        std::abort();
    Cloud again(nullptr);
    if (!Load(again, nullptr, path) || again.m_Team->TotalLift() != lifts)
        std::abort();
    std::string twice;
    again.XMLSaveDispStructStr(twice);
    if (twice != saved)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quillonfuzz::Setup();
    static const std::string input = tavrfuzz::OwnHome() + "/input.XML";
    static const std::string cache = tavrfuzz::OwnHome() + "/cache.XML";
    // As the server sends it (a text: up to its first zero byte).
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        Cloud cloud(nullptr);
        if (Load(cloud, &text, input))
            Check(cloud, cache);
    }
    // As the cache file holds it (every byte).
    if (!tavrfuzz::WriteInput(input, data, size))
        std::abort();
    {
        Cloud cloud(nullptr);
        if (Load(cloud, nullptr, input))
            Check(cloud, cache);
    }
    // As a model file of the whole structure (root "TAVRCLOUD").
    Cloud model(nullptr);
    try
    {
        model.XMLLoadFile(input.c_str());
    }
    catch (const ErrorXML&)
    {
    }
    return 0;
}
