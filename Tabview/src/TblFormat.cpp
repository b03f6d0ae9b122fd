/*
 * Turns the bytes of a .tbl file into stretches of text with attributes, and text with attributes
 * back into bytes. Reading goes line by line: the bytes are decoded, bad ones are mended, and the
 * reader splits the line at its records, whose style fields change the attributes that later
 * stretches get. Writing goes character by character and puts a record where the attributes differ
 * from those last written. Attributes carry on from one line to the next until a record changes
 * them, so lines must be read and written in order.
 */
#include "TblFormat.h"

#include "TabviewLinesStyles.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The leading number of a field: blanks, one sign, digits; none gives 0.
long long LeadingNumber(const wxString& text, bool* negative = nullptr)
{
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    unsigned long long v = 0;
    while (i < text.length() && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        // The cap keeps v * 10 far below the 64-bit limit however many digits follow. It lies
        // outside the range of each numeric field, so RangeField still refuses such a number.
        if (v > 0xFFFFFFFFFFFFull)
            v = 0xFFFFFFFFFFFFull;
        ++i;
    }
    if (negative)
        *negative = neg;
    return neg ? -static_cast<long long>(v) : static_cast<long long>(v);
}

// Clamps instead of refusing: 3000000000 gives 2147483647, and the same with a minus sign gives
// -2147483647.
int IntField(const wxString& text)
{
    const long long v = LeadingNumber(text);
    if (v > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    if (v < -0x7FFFFFFF)
        return -0x7FFFFFFF;
    return static_cast<int>(v);
}

// Keeps the low 32 bits, so a colour with its top byte set, such as 4278190335, comes through
// whole where IntField would clamp it. A negative number wraps: -1 gives 4294967295.
unsigned long UnsignedField(const wxString& text)
{
    return static_cast<unsigned long>(LeadingNumber(text)) & 0xFFFFFFFFul;
}

// A number of a field within [low, high]; false for a number outside it, which the
// reader then takes as no value (the attribute keeps what it had, as for an empty field):
// a document may be damaged or made by anyone, and the control must never be handed a size
// or an indent it cannot lay out.
bool RangeField(const wxString& text, long long low, long long high, int& value)
{
    const long long v = LeadingNumber(text);
    if (v < low || v > high)
        return false;
    // The cast loses nothing as long as the caller's limits lie within an int, as those below do.
    // On a refusal `value` is left as it was.
    value = static_cast<int>(v);
    return true;
}

// Ranges of the numeric fields (sizes in points, indents in tenths of a millimetre,
// spacing in tenths of a line): generous for any printed page.
constexpr long long kMaxPoints = 1000;
// 100000 tenths of a millimetre are 10 metres, either way.
constexpr long long kMaxIndent = 100000;
constexpr long long kMaxSpacing = 1000;
// The header's sizes are kept multiplied by 100 in an int.
constexpr long long kMaxHeaderSize = 0x7FFFFFFF / 100;

// The bits must stay those that StyleField tests in field 3: bold and underlined is 1 + 4 = 5. A
// weight other than normal counts as bold, a style other than normal as italic.
int Flags(const wxRichTextAttr& a)
{
    int f = 0;
    if (a.GetFontWeight() != wxFONTWEIGHT_NORMAL)
        f |= 1;
    if (a.GetFontStyle() != wxFONTSTYLE_NORMAL)
        f |= 2;
    if (a.GetFontUnderlined())
        f |= 4;
    if (a.GetFontStrikethrough())
        f |= 8;
    return f;
}

// Red is the lowest byte and alpha the highest: opaque red is 255 + 255 * 16777216 = 4278190335.
// StyleField takes the three low bytes back and drops the alpha.
unsigned long ColourNumber(const wxColour& c)
{
    if (!c.IsOk())
        return 0;
    return static_cast<unsigned long>(c.Red()) + 256ul * c.Green() + 65536ul * c.Blue() + 16777216ul * c.Alpha();
}

// Two unset colours count as the same, so text that never had a colour gets no colour field.
bool SameColour(const wxColour& a, const wxColour& b)
{
    if (!a.IsOk() || !b.IsOk())
        return a.IsOk() == b.IsOk();
    return a == b;
}

} // namespace

int TblFindOneOf(const wxString& text, const wxString& set)
{
    if (set.empty())
        return -1;
    // The search runs in the order of the text, not of the set, so the nearest terminator wins:
    // "12}x;" with ";}" gives 2.
    for (size_t i = 0; i < text.length(); ++i)
        if (set.Find(text[i]) != wxNOT_FOUND)
            return static_cast<int>(i);
    return -1;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `b` (`n` bytes left), 0 when
// there is none.
size_t Utf8Sequence(const unsigned char* b, size_t n)
{
    // The first byte is read before `n` is looked at, so there must be at least one byte left;
    // both loops in TblDecode see to that.
    const unsigned char c = b[0];
    if (c < 0x80)
        return 1;
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    // C0 and C1 are left out because they could only start an overlong form of an ASCII character,
    // and 80 to BF because they continue a sequence and cannot start one.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // After E0 a second byte below A0 would be an overlong form of a character that fits in
        // two bytes; the 90 after F0 does the same for four.
        lo = c == 0xE0 ? 0xA0 : 0x80;
        hi = c == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        lo = c == 0xF0 ? 0x90 : 0x80;
        hi = c == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The length is tested first, so that a sequence cut off at the end of the line is refused
    // without reading past it.
    if (n < len || b[1] < lo || b[1] > hi)
        return 0;
    for (size_t k = 2; k < len; ++k)
        if ((b[k] & 0xC0) != 0x80)
            return 0;
    return len;
}

} // namespace

wxString TblDecode(std::string_view bytes, bool* damaged)
{
    // The toolkit's decoder gives nothing for a line with a bad byte, and takes surrogates and
    // values past U+10FFFF that its encoder then refuses: the line is checked here first.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t good = 0;
    while (good < bytes.size()) {
        const size_t len = Utf8Sequence(b + good, bytes.size() - good);
        if (len == 0)
            break;
        good += len;
    }
    // A well-formed line is decoded straight from its bytes, with no copy. `damaged` is not reset
    // here, so one flag passed for line after line tells whether any of them was bad; the caller
    // sets it to false beforehand.
    if (good == bytes.size())
        return wxString::FromUTF8(bytes.data(), bytes.size());
    // Each byte that starts no character stands as U+FFFD and the rest of the line is kept as
    // it is.
    std::string mended;
    // U+FFFD takes three bytes in place of one, so the 16 spare bytes hold the growth of eight bad
    // bytes.
    mended.reserve(bytes.size() + 16);
    mended.append(bytes.data(), good);
    for (size_t i = good; i < bytes.size();) {
        const size_t len = Utf8Sequence(b + i, bytes.size() - i);
        // One byte is skipped at a time, so a good character right after a broken sequence is
        // kept: E2 82 41 gives U+FFFD, U+FFFD, "A".
        if (len == 0) {
            mended += "\xEF\xBF\xBD";
            ++i;
        } else {
            mended.append(bytes.data() + i, len);
            i += len;
        }
    }
    if (damaged != nullptr)
        *damaged = true;
    return wxString::FromUTF8(mended.data(), mended.size());
}

bool TblReadStr(std::istream& in, wxString& line, bool* damaged)
{
    std::string bytes;
    if (!std::getline(in, bytes)) {
        // A failed read that still brought some bytes hands them over without an LF; the next call
        // then finds none and ends the loop.
        if (bytes.empty())
            return false;
        line = TblDecode(bytes, damaged);
        return true;
    }
    line = TblDecode(bytes, damaged);
    // A last line with no LF in the file also comes here, since reaching the end after some bytes
    // is not a failure for getline, and so it gets an LF as well.
    line += '\n';
    return true;
}

void TblWriteStr(std::ostream& out, const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The length is given, so a NUL within the text does not cut it short. A failed write shows in
    // the state of `out` alone.
    out.write(utf8.data(), static_cast<std::streamsize>(utf8.length()));
}

// ------------------------------------------------------------------- reader

void TblReader::Piece(const wxString& text)
{
    // Nothing is handed out for the empty text before a record at the start of a line or between
    // two records. The sink gets a reference to m_Attr, which later records change, so it must
    // copy what it keeps.
    if (!text.empty())
        m_Sink(text, m_Attr);
}

void TblReader::StyleField(int field, const wxString& text)
{
    // Counted for each field that is not empty, even one that is then refused or sets the same
    // value. An equal version therefore means equal attributes, but a new one does not prove a
    // difference: "{{Sans;12;5}}" adds 3.
    ++m_Version;
    int v = 0;
    switch (field) {
    case 1: m_Attr.SetFontFaceName(text); break;
    case 2:
        if (RangeField(text, 1, kMaxPoints, v))
            m_Attr.SetFontPointSize(v);
        break;
    case 3: {
        // The number states all four flags at once, so a 1 after a 3 keeps bold and switches
        // italic off, and 0 clears them all.
        const unsigned long f = UnsignedField(text);
        m_Attr.SetFontWeight((f & 1) ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        m_Attr.SetFontStyle((f & 2) ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
        if (f & 4)
            m_Attr.SetFontUnderlined(wxTEXT_ATTR_UNDERLINE_SOLID);
        else
            m_Attr.SetFontUnderlined(wxTEXT_ATTR_UNDERLINE_NONE);
        m_Attr.SetFontStrikethrough((f & 8) != 0);
        break;
    }
    case 4: {
        const unsigned long c = UnsignedField(text);
        m_Attr.SetTextColour(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        break;
    }
    case 5: m_Attr.SetListStyleName(text); break;
    case 6:
        // 0 default, 1 left, 2 centre, 3 right, 4 justified; any other number is the
        // default alignment.
        if (!RangeField(text, 0, 4, v))
            v = 0;
        m_Attr.SetAlignment(static_cast<wxTextAttrAlignment>(v));
        break;
    case 7: break;  // the sub-indent is written but not read back
    case 8:
        if (RangeField(text, -kMaxIndent, kMaxIndent, v))
            m_Attr.SetRightIndent(v);
        break;
    case 9:
        // Setting the left indent also puts the sub-indent to 0, as both are set by one call.
        if (RangeField(text, -kMaxIndent, kMaxIndent, v))
            m_Attr.SetLeftIndent(v, 0);
        break;
    case 10:
        if (RangeField(text, 0, kMaxSpacing, v))
            m_Attr.SetLineSpacing(v);
        break;
    default: break;
    }
}

// The values go straight through the caller's pointers as the record is read, so what they point
// to must outlive the reader. A size of 25 is kept as 2500; the largest accepted, 21474836,
// becomes 2147483600, which still fits an int.
void TblReader::HeaderField(int field, const wxString& text)
{
    int v = 0;
    if (field == 1)
        *m_Values.landscape = IntField(text);
    else if (field == 6 && RangeField(text, -kMaxHeaderSize, kMaxHeaderSize, v))
        m_Values.hdrSize[0] = v * 100;
    else if (field == 7 && RangeField(text, -kMaxHeaderSize, kMaxHeaderSize, v))
        m_Values.hdrSize[1] = v * 100;
}

void TblReader::Line(const wxString& line)
{
    // The line goes out whole, with its ">" and any braces in it, in the attributes in force.
    if (line.StartsWith(">")) {
        Piece(line);
        return;
    }
    wxString rest = line;
    for (;;) {
        const int open = rest.Find("{{");
        if (open == wxNOT_FOUND) {
            Piece(rest);
            return;
        }
        // The text before a record must go out before its fields are read, or it would get the
        // attributes meant for what follows.
        Piece(rest.Left(open));
        rest = rest.Mid(open + 2);
        const bool header = rest.StartsWith("*");
        if (header)
            rest = rest.Mid(1);
        const int last = header ? 7 : 10;
        for (int field = 1;; ++field) {
            // The last header field runs up to "}", so a ";" within it belongs to the value.
            const int end = TblFindOneOf(rest, (header && field == 7) ? wxString("}") : wxString(";}"));
            // The fields already read keep their effect and their text is gone: "{{Sans;12" sets
            // the face and leaves "12" as text. The outer loop then looks for a further "{{" in
            // that rest.
            if (end < 0)
                break;  // no terminator on this line: the rest is text again
            const wxString value = rest.Left(end);
            // An empty field leaves its attribute alone, which lets a record name just what
            // changed: in "{{;12}}" field 1 ends at once and field 2 sets the size.
            if (!value.empty())
                header ? HeaderField(field, value) : StyleField(field, value);
            if (field < last && rest[end] == ';') {
                rest = rest.Mid(end + 1);
                continue;
            }
            // The terminator and the character after it close the record.
            rest = rest.Mid(end + 2);
            break;
        }
    }
}

// ------------------------------------------------------------------- writer

bool TblWriter::Write(std::ostream& out, const wxString& text, const AttrAt& attrAt, const Progress& progress)
{
    // A fresh state lets one writer be used again, even after a stopped write left half a line in
    // the buffer.
    m_State = State();
    const long n = static_cast<long>(text.length());
    for (long pos = 0; pos < n; pos += kStep) {
        if (progress && pos > 0 && !progress(pos, n))
            return false;
        // A piece may end in the middle of a line or a marker; m_State carries both over to the
        // next. A text of 150000 characters goes in three pieces, with progress asked at 65536 and
        // 131072.
        Piece(out, text, static_cast<size_t>(pos), static_cast<size_t>(std::min(n, pos + kStep)), pos, attrAt);
    }
    End(out);
    // The answer to this last call is ignored, as everything has been written by then.
    if (progress)
        progress(n, n);
    return true;
}

bool TblWriter::Write(std::ostream& out, const TabviewLines& lines, const AttrAt& attrAt, const Progress& progress)
{
    m_State = State();
    const long n = lines.Chars();
    long told = 0;
    for (long line = 0; line < lines.Lines(); ++line) {
        const long pos = lines.StartOf(line);
        if (progress && pos - told >= kStep) {
            // Rounding down keeps the calls near multiples of kStep however the lines fall: a line
            // starting at 70000 gives 65536, and the next call waits for a line at 131072 or
            // later.
            told = pos - pos % kStep;
            if (!progress(told, n))
                return false;
        }
        const std::string_view bytes = lines.Line(line);
        // FromUTF8 gives nothing for bytes that are not UTF-8, so the lines must hold well-formed
        // text, as TblDecode makes it when a file is read.
        wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
        // The lines are held without their LF. It is added after each but the last, so that the
        // file does not gain a line end the table lacks.
        if (line + 1 < lines.Lines())
            text += '\n';
        Piece(out, text, 0, text.length(), pos, attrAt);
    }
    End(out);
    if (progress)
        progress(n, n);
    return true;
}

void TblWriter::End(std::ostream& out)
{
    // Piece writes out at an LF, so a last line without one is still in the buffer here.
    if (!m_State.buf.empty())
        TblWriteStr(out, m_State.buf);
    m_State.buf.clear();
}

void TblWriter::Piece(std::ostream& out, const wxString& text, size_t from, size_t to, long pos, const AttrAt& attrAt)
{
    wxRichTextAttr& remembered = m_State.remembered;
    wxRichTextAttr& current = m_State.current;
    int& remFlags = m_State.remFlags;
    int& curFlags = m_State.curFlags;
    bool& headerPending = m_State.headerPending;
    bool& lineStart = m_State.lineStart;
    bool& literal = m_State.literal;
    State::Marker& marker = m_State.marker;
    wxString& buf = m_State.buf;
    using enum State::Marker;
    for (size_t k = from; k < to; ++k, ++pos) {
        const wxUniChar c = text[k];
        // The reader looks for no records in a line that begins with ">", so none may be put
        // there. A change of attributes within such a line waits for the next ordinary one.
        if (lineStart && c == '>')
            literal = true;
        if (literal) {
            // copied as it stands
        } else if (marker != none) {
            // No record may split a marker, so the attributes are not looked at until it is over.
            // One begun by "$" or "&" runs through "?", or to the end of the line. The character
            // that ends a run of "#" is itself copied unchecked: in "##12" the check resumes at
            // the "2".
            if (marker == field) {
                if (c == '?')
                    marker = none;
            } else if (marker == hash) {
                if (c != '#')
                    marker = none;
            } else if (!(c == 'D' || c == 'T' || (c >= '0' && c <= '9'))) {
                marker = none;
            }
        } else {
            // The header goes before the first character outside a literal line, so an empty table
            // or one of literal lines alone gets none.
            if (headerPending) {
                buf += wxString::Format("{{*%d;%d;%d}}", m_Landscape, m_HdrSize[0] / 100, m_HdrSize[1] / 100);
                headerPending = false;
            }
            // Blanks and line ends keep the attributes of the last visible character, so a style
            // that covers blanks alone costs no record.
            if (c != ' ' && c != '\t' && c != '\n') {
                attrAt(pos, current);
                curFlags = Flags(current);
            }
            // In this block k is the highest field that changed, not the index of the loop. The
            // tests run from 10 down because a record must reach its highest changed field and can
            // stop there.
            int k = 0;
            if (current.GetLineSpacing() != remembered.GetLineSpacing())
                k = 10;
            else if (current.GetLeftIndent() != remembered.GetLeftIndent())
                k = 9;
            else if (current.GetRightIndent() != remembered.GetRightIndent())
                k = 8;
            else if (current.GetLeftSubIndent() != remembered.GetLeftSubIndent())
                k = 7;
            else if (current.GetAlignment() != remembered.GetAlignment())
                k = 6;
            else if (current.GetListStyleName() != remembered.GetListStyleName())
                k = 5;
            else if (!SameColour(current.GetTextColour(), remembered.GetTextColour()))
                k = 4;
            else if (curFlags != remFlags)
                k = 3;
            else if (current.GetFontSize() != remembered.GetFontSize())
                k = 2;
            else if (current.GetFontFaceName() != remembered.GetFontFaceName())
                k = 1;
            if (k > 0) {
                buf += "{{";
                // Unchanged fields up to k stay empty but keep their ";", since the reader counts
                // fields by position. A new size of 12 with opaque red gives k = 4 and
                // "{{;12;;4278190335}}".
                for (int f = 1; f <= k; ++f) {
                    if (f > 1)
                        buf += ';';
                    switch (f) {
                    case 1:
                        if (current.GetFontFaceName() != remembered.GetFontFaceName()) {
                            buf += current.GetFontFaceName();
                            remembered.SetFontFaceName(current.GetFontFaceName());
                        }
                        break;
                    case 2:
                        if (current.GetFontSize() != remembered.GetFontSize()) {
                            buf += wxString::Format("%ld", static_cast<long>(current.GetFontSize()));
                            remembered.SetFontPointSize(current.GetFontSize());
                        }
                        break;
                    case 3:
                        if (curFlags != remFlags)
                            buf += wxString::Format("%ld", static_cast<long>(curFlags));
                        break;
                    case 4:
                        if (!SameColour(current.GetTextColour(), remembered.GetTextColour())) {
                            const wxColour& col = current.GetTextColour();
                            buf += wxString::Format("%lu", ColourNumber(col));
                            if (col.IsOk())
                                remembered.SetTextColour(wxColour(col.Red(), col.Green(), col.Blue()));
                            else
                                remembered.SetTextColour(wxColour(0, 0, 0));
                        }
                        break;
                    case 5:
                        if (current.GetListStyleName() != remembered.GetListStyleName()) {
                            buf += current.GetListStyleName();
                            remembered.SetListStyleName(current.GetListStyleName());
                        }
                        break;
                    case 6:
                        if (current.GetAlignment() != remembered.GetAlignment()) {
                            buf += wxString::Format("%ld", static_cast<long>(current.GetAlignment()));
                            remembered.SetAlignment(current.GetAlignment());
                        }
                        break;
                    case 7:
                        if (current.GetLeftSubIndent() != remembered.GetLeftSubIndent()) {
                            buf += wxString::Format("%ld", static_cast<long>(current.GetLeftSubIndent()));
                            // One call sets both indents, so the remembered left indent is passed
                            // on unchanged; with the current one, field 9 would find no difference
                            // and the new indent would be lost.
                            remembered.SetLeftIndent(remembered.GetLeftIndent(), current.GetLeftSubIndent());
                        }
                        break;
                    case 8:
                        if (current.GetRightIndent() != remembered.GetRightIndent()) {
                            buf += wxString::Format("%ld", static_cast<long>(current.GetRightIndent()));
                            remembered.SetRightIndent(current.GetRightIndent());
                        }
                        break;
                    case 9:
                        if (current.GetLeftIndent() != remembered.GetLeftIndent()) {
                            buf += wxString::Format("%ld", static_cast<long>(current.GetLeftIndent()));
                            remembered.SetLeftIndent(current.GetLeftIndent(), current.GetLeftSubIndent());
                        }
                        break;
                    case 10:
                        if (current.GetLineSpacing() != remembered.GetLineSpacing()) {
                            buf += wxString::Format("%ld", static_cast<long>(current.GetLineSpacing()));
                            remembered.SetLineSpacing(current.GetLineSpacing());
                        }
                        break;
                    }
                }
                buf += "}}";
                // Flags that differ make k at least 3, so field 3 has written them by the time
                // they are remembered here.
                remFlags = curFlags;
            }
            // The marker begins after the check, so a record may stand just before its first
            // character but not inside it.
            if (c == '$' || c == '&')
                marker = field;
            else if (c == '#')
                marker = hash;
            else if (c == '@')
                marker = at;
        }
        buf += c;
        // Literal text and markers end with the line, while `remembered` stays, just as the reader
        // keeps its attributes from line to line.
        if (c == '\n') {
            TblWriteStr(out, buf);
            buf.clear();
            literal = false;
            marker = none;
            lineStart = true;
        } else {
            lineStart = false;
        }
    }
}

namespace {

// How far a stream has been read, at most `total` (all of it once it cannot tell).
long long Done(std::istream& in, long long total)
{
    const std::streampos at = in.tellg();
    // Once the last line has run into the end of the file tellg gives -1, and the count then shows
    // the whole.
    return at == std::streampos(-1) ? total : static_cast<long long>(at);
}

// The bytes of a stream from where it stands to its end (0 when it cannot tell).
long long Remaining(std::istream& in)
{
    long long total = 0;
    const std::streampos at = in.tellg();
    if (at != std::streampos(-1) && in.seekg(0, std::ios::end)) {
        total = static_cast<long long>(in.tellg() - at);
        in.seekg(at);
    }
    // A failed tell or seek leaves the stream in a failed state in which no line could be read;
    // cleared, a stream that cannot seek is still read, with a total of 0.
    in.clear();
    return total;
}

} // namespace

bool TblReadPieces(std::istream& in, TblPageValues values,
                   const std::function<void(const wxString&, const wxRichTextAttr&, unsigned)>& piece,
                   const std::function<bool(long long, long long)>& progress, bool* damaged)
{
    const long long total = Remaining(in);
    // The sink needs the version of a reader that does not exist yet when the sink is made. The
    // pointer is set before the first line, and so before the sink can be called.
    const TblReader* version = nullptr;
    TblReader reader(values, [&](const wxString& text, const wxRichTextAttr& attr) {
        piece(text, attr, version->Version());
    });
    version = &reader;
    wxString line;
    for (long n = 1; TblReadStr(in, line, damaged); ++n) {
        reader.Line(line);
        // The check comes after the line's pieces were handed out, so a caller whose read is
        // cancelled already holds part of the table and must drop it. A file of fewer than 4,096
        // lines makes no call at all.
        if (n % 4096 == 0 && progress && !progress(Done(in, total), total))
            return false;
    }
    return true;
}

bool TblReadLines(std::istream& in, TblPageValues values, TabviewLines& lines, TabviewLinesStyles& styles,
                  const std::function<bool(long long, long long)>& progress, bool* damaged)
{
    lines.Clear();
    styles.Clear();
    TabviewLinesBuilder builder(lines, styles);
    const bool whole = TblReadPieces(
        in, values,
        [&builder](const wxString& text, const wxRichTextAttr& attr, unsigned version) {
            builder.Piece(text, attr, version);
        },
        progress, damaged);
    // Page values that a header record has already set are not put back.
    if (!whole) {
        lines.Clear();
        styles.Clear();
    }
    lines.Shrink();
    return whole;
}

bool TblWriteLines(std::ostream& out, int landscape, const int* hdrSize, const TabviewLines& lines,
                   const TabviewLinesStyles& styles, const TblWriter::Progress& progress)
{
    // A year's table is in one style or a few: its characters are asked for their attributes
    // in turn, and a stretch of one style is looked up once (each character's look-up took the
    // save of a year's table forty seconds). The writer asks into the one attribute set it
    // keeps them in and changes it no other way: a set that holds the stretch's already is left.
    const wxRichTextAttr* holds = nullptr;
    long from = 0, until = 0;
    return TblWriter(landscape, hdrSize)
        .Write(
            out, lines,
            [&](long pos, wxRichTextAttr& attr) {
                // The range says what the set at `holds` contains, so another set must be filled
                // even inside it. With a style change at 500, position 0 is looked up, 1 to 499
                // return here, and 500 is looked up again.
                if (&attr == holds && pos >= from && pos < until)
                    return;
                styles.At(pos, attr);
                holds = &attr;
                // The stretch may begin earlier than `pos`, but the writer asks in rising order,
                // so nothing before it is asked for again.
                from = pos;
                until = styles.SameUntil(pos);
            },
            progress);
}
