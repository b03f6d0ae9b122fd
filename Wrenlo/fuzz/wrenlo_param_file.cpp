// Feeds outside bytes to the editor's .046 parameter file reader and shows the words on the
// service page of every unit kind and on the configuration grid, as opening a file does.
// Only a file of all 32 words is taken; of a longer one only complete byte pairs of the
// first 32 words; saving them gives those bytes back, and showing never changes a word.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ParamWords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    // Only a file of all the words is taken.
    const words::typWordsFile verdict = words::CheckWordsFile(bytes);
    if ((verdict == words::typWordsFile::Good) != (size >= 2 * static_cast<size_t>(words::s_Words)) ||
        (verdict == words::typWordsFile::Empty) != (size == 0))
        std::abort();
    const words::WordMap loaded = words::LoadBytes(bytes);
    const size_t taken = std::min<size_t>(size / 2, words::s_Words);
    if (loaded.size() != taken)
        std::abort();
    const std::vector<std::uint8_t> saved = words::SaveBytes(loaded);
    if (saved.size() != 2 * taken || !std::equal(saved.begin(), saved.end(), bytes.begin()))
        std::abort();

    for (int kind : {0, 5, 6, 7})
    {
        words::CServicePage page(kind);
        page.Load(loaded);
        for (int id : page.Ids())
            (void)page.Get(id);
        (void)page.VersionText();
        for (int label : page.Labels())
            (void)words::CServicePage::LabelDiffers(label, loaded, words::WordMap());
    }
    for (int row = 8; row <= 39; ++row)
    {
        const int code = words::GetTimeCode(loaded, row);
        if (code < 0 || code > 15)
            std::abort();
        (void)words::TimeText(row, code, "s");
    }
    if (words::SaveBytes(loaded) != saved)
        std::abort();
    return 0;
}
