#include "Tbl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdint>
#include <cwchar>
#include <vector>

#include "file/AtomicFile.h"
#include "text/StringTable.h"

#include "Blank.h"

std::wstring Tbl::InpFile = L"NULL";
std::wstring Tbl::OutFile = L"CON";
std::wstring Tbl::BlankFile;
std::wstring Tbl::PathBlank;
std::wstring Tbl::BegParam;
FieldTab Tbl::TabHdrField;
FieldTab Tbl::TabRcdField;
int Tbl::totBreak = 0;
int Tbl::CountList = 0;
long Tbl::FirstOst = 0;
std::map<long, int> Tbl::NumberWidth;

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Accumulates one more decimal digit, saturating instead of overflowing.
long AddDigit(long n, wchar_t d)
{
    constexpr long Max = 0x7FFFFFFFFFFFFFFFL;
    const long v = d - L'0';
    if (n > (Max - v) / 10)
        return Max;
    return n * 10 + v;
}

} // namespace

void ConsoleWrite(const std::wstring& s, std::FILE* to)
{
    std::string bytes;
    std::mbstate_t st{};
    char buf[MB_LEN_MAX];
    for (wchar_t c : s) {
        const size_t k = std::wcrtomb(buf, c, &st);
        if (k == static_cast<size_t>(-1)) {
            st = std::mbstate_t{};
            bytes += '?';
        } else {
            bytes.append(buf, k);
        }
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), to) == bytes.size() && std::fflush(to) == 0;
    // A message that standard output no longer takes (its reader went away) is still said.
    if (!written && to == stdout) {
        std::clearerr(stdout);
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        std::fflush(stderr);
    }
}

// ---------------------------------------------------------------- InputFile

InputFile::InputFile(const wchar_t* path)
{
    if (path)
        Open(path);
}

bool InputFile::Open(const wchar_t* path)
{
    m_File.reset();
    m_HasBack = false;
    m_BadBytes = 0;
    m_ReadFailed = false;
    m_Errno = 0;
    // Without O_NONBLOCK the open of a pipe would wait for a writer that never comes.
    const int fd = ::open(WideToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        const bool missing = e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG;
        m_Result = missing ? openMissing : openUnreadable;
        m_Errno = missing ? 0 : e;
        return false;
    }
    // Only a regular file has an end: a folder gives no bytes, a pipe or a device may give
    // them for ever or never.
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_Result = openNotRegular;
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_File.reset(::fdopen(fd, "rb"));
    if (!m_File) {
        m_Errno = errno;
        ::close(fd);
        m_Result = openUnreadable;
        return false;
    }
    m_Result = openOk;
    return true;
}

void InputFile::Close()
{
    m_File.reset();
    m_HasBack = false;
}

Utf8Step::typStep Utf8Step::Feed(unsigned char b, char32_t& c)
{
    if (m_More == 0) {
        if (b < 0x80) {
            c = b;
            return stepChar;
        }
        if ((b & 0xE0) == 0xC0) {
            m_More = 1;
            m_Value = b & 0x1F;
            m_Least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            m_More = 2;
            m_Value = b & 0x0F;
            m_Least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            m_More = 3;
            m_Value = b & 0x07;
            m_Least = 0x10000;
        } else {
            // A byte that begins no sequence costs only itself.
            return stepBad;
        }
        return stepMore;
    }
    // What is no continuation byte begins the next character: a cut sequence must not
    // swallow the "@" that ends its record.
    if ((b & 0xC0) != 0x80) {
        m_More = 0;
        return stepBadBefore;
    }
    m_Value = m_Value << 6 | (b & 0x3F);
    if (--m_More > 0)
        return stepMore;
    if (m_Value < m_Least || (m_Value >= 0xD800 && m_Value <= 0xDFFF) || m_Value > 0x10FFFF)
        return stepBad;
    c = m_Value;
    return stepChar;
}

bool InputFile::Decode(wchar_t& c)
{
    if (!m_File)
        return false;
    std::FILE* f = m_File.get();
    // Whoever reads a record knows from BadBytes that a record with a bad sequence is not
    // whole; the reading goes on after it.
    Utf8Step step;
    for (bool first = true;; first = false) {
        const int b = std::fgetc(f);
        if (b == EOF) {
            NoteReadError();
            return first ? false : Replaced(c);
        }
        char32_t v = 0;
        switch (step.Feed(static_cast<unsigned char>(b), v)) {
        case Utf8Step::stepMore:
            continue;
        case Utf8Step::stepChar:
            c = static_cast<wchar_t>(v);
            return true;
        case Utf8Step::stepBadBefore:
            std::ungetc(b, f);
            return Replaced(c);
        case Utf8Step::stepBad:
            return Replaced(c);
        }
    }
}

bool InputFile::Replaced(wchar_t& c)
{
    ++m_BadBytes;
    c = ReplacementChar;
    return true;
}

void InputFile::NoteReadError()
{
    if (std::ferror(m_File.get()) && !m_ReadFailed) {
        m_ReadFailed = true;
        m_Errno = errno;
    }
}

bool InputFile::Get(wchar_t& c)
{
    if (m_HasBack) {
        m_HasBack = false;
        c = m_Back;
        return true;
    }
    return Decode(c);
}

void InputFile::PutBack(wchar_t c)
{
    m_Back = c;
    m_HasBack = true;
}

bool InputFile::GetLine(wchar_t* buf, int max)
{
    buf[0] = 0;
    int i = 0;
    wchar_t c;
    for (;;) {
        if (!Get(c))
            return i > 0;
        if (c == L'\r')
            continue;
        if (i >= max) {
            // Too long: the rest of the line is dropped, the line keeps its place.
            if (c == L'\n')
                return true;
            continue;
        }
        buf[i++] = c;
        buf[i] = 0;
        if (c == L'\n')
            return true;
    }
}

void InputFile::SetFilePointer(long pos)
{
    m_HasBack = false;
    if (m_File) {
        std::clearerr(m_File.get());
        std::fseek(m_File.get(), pos, SEEK_SET);
    }
}

long InputFile::GetFilePointer() const
{
    return m_File ? std::ftell(m_File.get()) : 0;
}

int InputFile::Descriptor() const { return m_File ? ::fileno(m_File.get()) : -1; }

// ------------------------------------------------------------------ NumberScan

void NumberScan::EndValue()
{
    if (m_Digits > 0 && !m_Other) {
        int& w = m_RecordWidths[m_Field];
        w = std::max(w, m_Digits);
    } else if (m_Other) {
        m_RecordNotNumbers.insert(m_Field);
    }
    m_Digits = 0;
    m_Other = m_Blank = m_Ended = false;
}

void NumberScan::EndRecord()
{
    if (!m_Damaged) {
        for (const auto& [field, width] : m_RecordWidths) {
            int& w = m_Widths[field];
            w = std::max(w, width);
        }
        m_NotNumbers.insert(m_RecordNotNumbers.begin(), m_RecordNotNumbers.end());
    }
    m_RecordWidths.clear();
    m_RecordNotNumbers.clear();
    m_Damaged = false;
}

void NumberScan::Check(unsigned char b)
{
    char32_t c;
    Utf8Step::typStep step = m_Utf8.Feed(b, c);
    if (step == Utf8Step::stepBadBefore) {
        m_Damaged = true;
        step = m_Utf8.Feed(b, c);
    }
    if (step == Utf8Step::stepBad)
        m_Damaged = true;
}

void NumberScan::Text(char c)
{
    if (m_Ended)
        return;
    if (c == 0) {
        m_Ended = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        m_Blank = true;
    } else {
        // A blank before or inside the value (a line end the reader makes one) is no number's.
        m_Other = m_Other || m_Blank || c < '0' || c > '9';
        m_Blank = false;
        ++m_Digits;
    }
}

void NumberScan::Feed(std::string_view bytes)
{
    for (size_t k = 0; k < bytes.size(); ++k) {
        // A value known to be no number: on to what can end it (most of a table's bytes); the
        // bytes past ASCII are still looked at for damage.
        if (m_State == stText && (m_Other || m_Ended) && !m_Utf8.Pending()) {
            while (k < bytes.size() && bytes[k] != '$' && bytes[k] != '@' && bytes[k] != '\\' && bytes[k] != '\n' &&
                   static_cast<unsigned char>(bytes[k]) < 0x80)
                ++k;
            if (k == bytes.size())
                break;
        }
        const char c = bytes[k];
        Check(static_cast<unsigned char>(c));
        switch (m_State) {
        case stEscape:
            m_State = stText;
            Text(c == ' ' || c == '\n' ? 'x' : c);  // an escaped character is text whatever it is
            m_LineStart = false;
            continue;
        case stMark:
            if (c >= '0' && c <= '9') {
                m_MarkNum = m_MarkNum > 100000000000L ? m_MarkNum : m_MarkNum * 10 + (c - '0');
                ++m_MarkDigits;
                continue;
            }
            m_State = stText;
            if (c == ';') {
                EndValue();
                m_Field = m_MarkNum;
                continue;
            }
            // No mark: the "$" and its digits are text, and what ended them is read anew.
            Text('$');
            for (int d = 0; d < m_MarkDigits; ++d)
                Text('0');
            break;
        case stText:
            break;
        }
        if (c == '$') {
            m_State = stMark;
            m_MarkNum = 0;
            m_MarkDigits = 0;
            m_LineStart = false;
        } else if (c == '@') {
            EndValue();
            EndRecord();
            m_Field = 0;
            m_LineStart = false;
        } else if (c == '\\') {
            m_State = stEscape;
        } else if (c == '>' && m_LineStart) {
            m_LineStart = false;  // a page break, no text
        } else {
            Text(c);
            m_LineStart = c == '\n';
        }
    }
}

std::map<long, int> NumberScan::Widths()
{
    if (m_State == stMark) {
        m_State = stText;
        Text('$');
    }
    EndValue();
    // Bytes after the last "@" are a record cut short (the run says so); a sequence cut by
    // the end is a damaged one.
    m_Damaged = m_Damaged || m_Utf8.Pending();
    EndRecord();
    std::map<long, int> widths;
    for (const auto& [field, width] : m_Widths)
        if (m_NotNumbers.count(field) == 0)
            widths[field] = width;
    return widths;
}

// --------------------------------------------------------------- OutputFile

OutputFile::OutputFile(const wchar_t* name, bool)
{
    if (std::wcscmp(name, L"CON") == 0) {
        m_Console = true;
        return;
    }
    m_File = std::make_unique<CAtomicFile>(WideToUtf8(name));
    m_File->Open();
}

OutputFile::~OutputFile() = default;

bool OutputFile::IsOpen() const
{
    return m_File != nullptr && m_File->IsOpen();
}

bool OutputFile::Close()
{
    if (m_Console)
        return m_ConsoleError == 0;
    return m_File == nullptr || m_File->Commit();
}

int OutputFile::Error() const
{
    if (m_Console)
        return m_ConsoleError;
    return m_File != nullptr ? m_File->Error() : 0;
}

void OutputFile::Write(const std::string& bytes)
{
    if (m_Console) {
        if (m_ConsoleError != 0)
            return;
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
            m_ConsoleError = errno != 0 ? errno : EIO;
    } else if (IsOpen()) {
        m_File->Write(bytes);
    }
}

OutputFile& OutputFile::operator<<(const std::wstring& s)
{
    Write(WideToUtf8(s));
    return *this;
}

OutputFile& OutputFile::operator<<(const wchar_t* s)
{
    Write(WideToUtf8(s));
    return *this;
}

OutputFile& OutputFile::operator<<(long n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", n);
    Write(buf);
    return *this;
}

// ---------------------------------------------------------------------- Tbl

void Tbl::SetOption(const std::string& arg)
{
    if (arg.size() < 2 || arg[0] != '-')
        return;
    const std::wstring value = Utf8ToWide(arg.substr(2));
    switch (arg[1]) {
    case 'B': case 'b': BlankFile = value; break;
    case 'F': case 'f': BegParam = value; break;
    case 'I': case 'i': InpFile = value; break;
    case 'O': case 'o': OutFile = value; break;
    case 'P': case 'p': PathBlank = value; break;
    default: break;
    }
}

void Tbl::Reset()
{
    InpFile = L"NULL";
    OutFile = L"CON";
    BlankFile.clear();
    PathBlank.clear();
    BegParam.clear();
    TabHdrField.freeAll();
    TabRcdField.freeAll();
    totBreak = 0;
    CountList = 0;
    FirstOst = 0;
    NumberWidth.clear();
    Blank::m_Widen.clear();
    Blank::m_File.Close();
}

std::wstring Tbl::Err(int n)
{
    const int id = (n >= 0 && n <= errDamagedHeaderValue) ? 11104 + n : 0;
    std::wstring text = _S_(static_cast<unsigned short>(id));
    if (text.empty())
        text = std::to_wstring(id);
    return text;
}

namespace {

// Reads the rest of a mark after its "&" or "$": digits and ";". The mark's
// characters go into the current field tentatively and are cut off again when
// the mark is complete. Returns false at the end of the input.
bool ReadMark(InputFile& in, FieldTab& tab, wchar_t mark, bool create)
{
    tab.SavPosPut();
    tab.PutSym(mark);
    long n = 0;
    wchar_t c;
    for (;;) {
        if (!in.Get(c))
            return false;
        if (IsDigit(c)) {
            tab.PutSym(c);
            n = AddDigit(n, c);
            continue;
        }
        if (c == L';') {
            tab.GoPosPut();
            if (create)
                tab.InsertField(n);
            tab.SetCurrent(n);
            tab.InsSeparator();
            return true;
        }
        in.PutBack(c);
        return true;
    }
}

} // namespace

int Tbl::Fault(const InputFile& in)
{
    switch (in.OpenResult()) {
    case InputFile::openMissing: return errInput;
    case InputFile::openNotRegular: return errNotRegular;
    case InputFile::openUnreadable: return errUnreadable;
    case InputFile::openOk: break;
    }
    if (in.ReadFailed())
        return errUnreadable;
    if (in.Damaged())
        return errDamaged;
    return -1;
}

std::wstring Tbl::FaultArg(const std::wstring& path, const InputFile& in, int fault)
{
    if (fault != errUnreadable || in.OpenError() == 0)
        return path;
    char buf[256];
    const char* why = ::strerror_r(in.OpenError(), buf, sizeof buf);
    std::mbstate_t st{};
    std::wstring reason;
    // The system's words come in the locale's encoding, as the messages go out.
    for (const char* p = why; p != nullptr && *p != 0;) {
        wchar_t w = 0;
        const size_t k = std::mbrtowc(&w, p, std::strlen(p), &st);
        if (k == 0 || k == static_cast<size_t>(-1) || k == static_cast<size_t>(-2))
            break;
        reason += w;
        p += k;
    }
    return path + L" - " + reason;
}

int Tbl::GetHider()
{
    if (!m_Inp.Open(InpFile.c_str()))
        return 0;
    TabHdrField.Clear();
    TabHdrField.SetCurrent(0);
    m_DamagedHeader.clear();
    bool lineStart = true;
    wchar_t c;
    // A damaged sequence stands in its field as U+FFFD: which fields it reached is kept, so
    // that the run can tell whether the report can be made with it.
    long bad = m_Inp.BadBytes();
    auto noteDamage = [&](const Field* before) {
        if (m_Inp.BadBytes() == bad)
            return;
        bad = m_Inp.BadBytes();
        for (const Field* f : {before, static_cast<const Field*>(TabHdrField.Current())})
            if (f != nullptr)
                m_DamagedHeader.insert(f->Num());
    };
    for (const Field* before = TabHdrField.Current(); m_Inp.Get(c);
         noteDamage(before), before = TabHdrField.Current()) {
        if (c == L'&') {
            lineStart = false;
            if (!ReadMark(m_Inp, TabHdrField, L'&', true)) {
                noteDamage(before);
                break;
            }
        } else if (c == L'\n') {
            TabHdrField.DelEndBlankField();
            TabHdrField.PutSym(L' ');
            lineStart = true;
        } else if (c == L'\\') {
            if (!m_Inp.Get(c)) {
                noteDamage(before);
                break;
            }
            TabHdrField.PutSym(c);
            lineStart = false;
        } else if (lineStart && (c == L'>' || c == L'@' || c == L'$')) {
            m_Inp.PutBack(c);
            break;
        } else {
            TabHdrField.PutSym(c);
            lineStart = false;
        }
    }
    TabHdrField.DelEndBlank();
    return 1;
}

long Tbl::NeededDamagedValue(const FieldTab& header, const std::set<long>& damaged, std::wstring& value)
{
    for (const long n : damaged) {
        const auto f = header.find(n);
        if (f == header.end() || !f->second)
            continue;
        // Each value of the field apart: a list of fault names may hold a number of its own.
        const std::wstring& text = f->second->Text();
        for (size_t from = 0; from <= text.size();) {
            size_t to = text.find(FieldSeparator, from);
            if (to == std::wstring::npos)
                to = text.size();
            const std::wstring segment = text.substr(from, to - from);
            bool replaced = false, digit = false, other = false;
            for (const wchar_t c : segment) {
                if (c == InputFile::ReplacementChar)
                    replaced = true;
                else if (c >= L'0' && c <= L'9')
                    digit = true;
                else if (std::wstring_view(L" .,:;/-+").find(c) == std::wstring_view::npos)
                    other = true;
            }
            if (replaced && digit && !other) {
                value = segment;
                return n;
            }
            from = to + 1;
        }
    }
    value.clear();
    return -1;
}

void Tbl::ReadBegin(InputFile& in)
{
    TabHdrField.SetCurrent(0);
    bool taking = false;
    wchar_t c;
    for (;;) {
        if (!in.Get(c))
            break;
        if (c == L'&') {
            if (taking) {
                TabHdrField.SavPosPut();
                TabHdrField.PutSym(L'&');
            }
            long n = 0;
            bool more = true;
            for (;;) {
                wchar_t d;
                if (!in.Get(d)) {
                    more = false;
                    break;
                }
                if (IsDigit(d)) {
                    if (taking)
                        TabHdrField.PutSym(d);
                    n = AddDigit(n, d);
                    continue;
                }
                if (d == L';') {
                    if (taking)
                        TabHdrField.GoPosPut();
                    if (TabHdrField.InsertField(n)) {
                        TabHdrField.SetCurrent(n);
                        TabHdrField.InsSeparator();
                        taking = true;
                    } else {
                        taking = false;
                    }
                } else {
                    in.PutBack(d);
                }
                break;
            }
            if (!more)
                break;
        } else if (c == L'\n') {
            if (taking) {
                TabHdrField.DelEndBlankField();
                TabHdrField.PutSym(L' ');
            }
        } else if (taking) {
            TabHdrField.PutSym(c);
        }
    }
    TabHdrField.DelEndBlank();
}

void Tbl::GetBegin()
{
    if (BegParam.empty())
        return;
    std::vector<std::wstring> dirs;
    std::wstring::size_type from = 0;
    for (;;) {
        const auto semi = PathBlank.find(L';', from);
        dirs.push_back(PathBlank.substr(from, semi == std::wstring::npos ? std::wstring::npos : semi - from));
        if (semi == std::wstring::npos)
            break;
        from = semi + 1;
    }
    for (const auto& dir : dirs) {
        std::wstring path;
        if (dir.empty())
            path = BegParam;
        else
            path = dir + (dir.back() == L'/' ? L"" : L"/") + BegParam;
        InputFile in;
        if (in.Open(path.c_str()))
            ReadBegin(in);
        // A file that is not there is skipped; one that is there and cannot be read whole
        // would leave the report without its fields.
        const int fault = Fault(in);
        if (m_BeginFault.empty() && fault >= 0 && fault != errInput) {
            m_BeginFault = FaultArg(path, in, fault);
            m_BeginError = fault;
        }
    }
}

void Tbl::ScanNumbers()
{
    NumberWidth.clear();
    const int fd = m_Inp.Descriptor();
    if (fd < 0)
        return;
    NumberScan scan;
    std::vector<char> buf(1 << 16);
    for (off_t at = m_Inp.NextPosition();;) {
        const ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        // A read that fails is told by the run's own reading of the same bytes.
        if (n <= 0)
            break;
        scan.Feed(std::string_view(buf.data(), static_cast<size_t>(n)));
        at += n;
    }
    NumberWidth = scan.Widths();
}

int Tbl::GetRecord()
{
    // A record with a damaged byte is left out whole (a wrong value in a report is worse
    // than a missing line that is told); the records after it are read as ever.
    for (;;) {
        const long bad = m_Inp.BadBytes();
        if (!ReadRecord())
            return 0;
        ++m_RecordNo;
        if (m_Inp.BadBytes() == bad)
            return 1;
        m_Dropped.push_back(m_RecordNo);
    }
}

std::wstring Tbl::DroppedArg(const std::wstring& path, const std::vector<long>& dropped)
{
    // A file damaged all through would give a message as long as the table: the count is
    // always whole, the list of ranges stops after its first ones.
    constexpr int MaxRanges = 20;
    std::wstring list;
    int ranges = 0;
    for (size_t k = 0; k < dropped.size();) {
        size_t e = k;
        while (e + 1 < dropped.size() && dropped[e + 1] == dropped[e] + 1)
            ++e;
        if (ranges == MaxRanges) {
            list += L", ...";
            break;
        }
        if (ranges++ > 0)
            list += L", ";
        list += std::to_wstring(dropped[k]);
        if (e > k)
            list += L"-" + std::to_wstring(dropped[e]);
        k = e + 1;
    }
    return path + L" - " + std::to_wstring(dropped.size()) + L" (" + list + L")";
}

int Tbl::ReadRecord()
{
    FirstOst = 0;
    TabRcdField.Clear();
    TabRcdField.SetCurrent(0);
    bool lineStart = true;
    // Whether anything of a record has been read: blank lines and page breaks after the
    // last record are no record.
    bool begun = false;
    // A record without its "@" is dropped whole: none of its text may reach the lines
    // the run writes after it.
    auto cut = [this, &begun] {
        m_RecordCut = begun;
        TabRcdField.Clear();
        return 0;
    };
    wchar_t c;
    while (m_Inp.Get(c)) {
        if (c == L'$') {
            lineStart = false;
            begun = true;
            if (!ReadMark(m_Inp, TabRcdField, L'$', false))
                return cut();
        } else if (c == L'\n') {
            TabRcdField.DelEndBlankField();
            TabRcdField.PutSym(L' ');
            lineStart = true;
        } else if (c == L'@') {
            TabRcdField.DelEndBlank();
            FirstOst = TabRcdField.AllOst();
            return 1;
        } else if (c == L'\\') {
            begun = true;
            if (!m_Inp.Get(c))
                return cut();
            TabRcdField.PutSym(c);
            lineStart = false;
        } else if (c == L'>' && lineStart) {
            ++totBreak;
            lineStart = false;
        } else {
            TabRcdField.PutSym(c);
            lineStart = false;
            if (c != L' ' && c != L'\t' && c != L'\r')
                begun = true;
        }
    }
    return cut();
}

namespace {

void Report(OutputFile& out, int n, const std::wstring& arg, bool intoOutput)
{
    ConsoleWrite(Tbl::Err(n) + arg + L"\n");
    if (intoOutput)
        out << Tbl::Err(n) << arg << L"\n";
}

void WriteLines(Blank& blank, OutputFile& out)
{
    while (Line* line = blank.Next(1))
        out << line->ConvStr() << L"\n";
}

// Puts the output in place and gives the run's status: `status`, or 1 when the output
// could not be written whole (the old file of that name stays; what went to standard output
// stops where its writing failed). Standard output that failed cannot carry the word: it
// goes to standard error then.
int Finish(OutputFile& out, int status)
{
    if (out.Close())
        return status;
    ConsoleWrite(Tbl::Err(Tbl::errWrite) + Tbl::OutFile + L" - " + Utf8ToWide(FileErrorReason(out.Error(), false)) +
                     L"\n",
                 out.IsConsole() ? stderr : stdout);
    return 1;
}

} // namespace

int Tbl::Execute()
{
    OutputFile out(OutFile.c_str(), false);
    Blank blank(BlankFile.c_str(), out);
    totBreak = 0;
    m_RecordCut = false;
    m_RecordNo = 0;
    m_Dropped.clear();

    if (!out.IsConsole() && !out.IsOpen()) {
        std::wstring arg = OutFile;
        if (!OutFile.empty())
            arg += L" - " + Utf8ToWide(FileErrorReason(out.Error(), false));
        Report(out, errOutput, arg, false);
        return 1;
    }
    if (!GetHider()) {
        Report(out, Fault(m_Inp), FaultArg(InpFile, m_Inp, Fault(m_Inp)), true);
        return Finish(out, 1);
    }
    // A header cut short by a failed read is no report, nor one whose damaged byte stands in a
    // date or a count the form prints (a wrong value in a report is worse than none). A
    // damaged byte elsewhere in it is shown as U+FFFD, and the run says so under the table.
    if (const int fault = Fault(m_Inp); fault >= 0 && fault != errDamaged) {
        Report(out, fault, FaultArg(InpFile, m_Inp, fault), true);
        return Finish(out, 1);
    }
    const bool headerDamaged = m_Inp.Damaged();
    std::wstring value;
    if (const long field = NeededDamagedValue(TabHdrField, m_DamagedHeader, value); field >= 0) {
        Report(out, errDamagedHeaderValue, InpFile + L" - &" + std::to_wstring(field) + L"; " + value, true);
        return Finish(out, 1);
    }
    GetBegin();
    if (!m_BeginFault.empty()) {
        Report(out, m_BeginError, m_BeginFault, true);
        return Finish(out, 1);
    }
    ScanNumbers();
    if (!blank.Load(1)) {
        Report(out, errBlankLoad, BlankFile + L".1", true);
        return Finish(out, 1);
    }

    // Record phase: each record continues on the blank line after the one
    // that finished the previous record.
    while (GetRecord()) {
        blank.ClrCount();
        bool paged = false;
        long remembered = 0;
        for (;;) {
            bool done = false;
            while (Line* line = blank.Next(0)) {
                out << line->ConvStr() << L"\n";
                if (!TabRcdField.Exist()) {
                    done = true;
                    break;
                }
            }
            if (done || !TabRcdField.Exist())
                break;
            // The page is full and the record goes on: next page.
            if (!blank.Load(2)) {
                Report(out, errBlankLoad, BlankFile + L".2", true);
                return Finish(out, 1);
            }
            const long left = TabRcdField.AllOst();
            if (paged && left >= remembered) {
                // A whole page printed nothing of this record (or gave characters back).
                out << Err(errPageCycle) << L"\n";
                break;
            }
            paged = true;
            remembered = left;
        }
    }
    // The data ended inside a record or at a failed read: the report is not whole. The
    // dropped record has left nothing in the lines written so far, and the end of the form
    // is not written as if the report were complete.
    if (m_Inp.ReadFailed() || m_RecordCut) {
        const int fault = m_Inp.ReadFailed() ? errUnreadable : errDamaged;
        Report(out, fault, FaultArg(InpFile, m_Inp, fault), true);
        return Finish(out, 1);
    }

    // End phase: the rest of the page, then the end blank.
    WriteLines(blank, out);
    if (blank.Load(3))
        WriteLines(blank, out);
    // Every other record is in the table; which ones are not is said under it, and the
    // status tells the caller that the table is not whole. So is a damaged header's byte.
    if (headerDamaged)
        Report(out, errDamagedHeader, InpFile, true);
    if (!m_Dropped.empty())
        Report(out, errDroppedRecords, DroppedArg(InpFile, m_Dropped), true);
    return Finish(out, headerDamaged || !m_Dropped.empty() ? 1 : 0);
}
