// The text a parked structure document is kept as, and the proof that it comes back the
// same. The proof used to read the text back into a second complete tree; at a large
// structure that tree, the live one, the model and the text were all in memory at once,
// which made parking the peak of the console's memory. These helpers prove the same in one
// streaming pass whose memory does not grow with the document.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace TAVRCloud::park {

// What a document's text is written from and must read back into: the values of its XML
// declaration and its number of elements.
struct CTextShape
{
    std::string version;
    std::string encoding;
    bool hasVersion = false;
    bool hasEncoding = false;
    int standalone = -1;
    size_t elements = 0;

    static CTextShape Of(const xmlDoc* doc);
};

// The document's text as libxml2 writes it without formatting; "" when it cannot.
std::string DumpText(xmlDoc* doc);
// Whether writing `doc` now gives exactly `text` (compared as it is written, no copy).
bool WritesAs(xmlDoc* doc, const std::string& text);
// Whether `text` reads back (with `options`, as the wake reads it) into a document of this
// shape that writes out as `text` again, byte for byte. Touches nothing but its arguments:
// any thread. A document with a document type declaration is refused: its text is not
// checked piece by piece.
bool ReadsBack(const std::string& text, const char* url, const CTextShape& shape, int options);

// The text compressed (zlib), grown as it is written rather than sized for the worst case;
// false when zlib fails.
bool Compress(const std::string& text, std::vector<unsigned char>& zip);
// The same for a text read piece by piece as it comes: `read` fills up to `max` bytes and
// gives their count, 0 at the end, -1 when the text cannot be had (false then); `hint` is
// what the text's size is expected to be.
bool Compress(const std::function<long(char* dst, size_t max)>& read, size_t hint, std::vector<unsigned char>& zip);

}  // namespace TAVRCloud::park
