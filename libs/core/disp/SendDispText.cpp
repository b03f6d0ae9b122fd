// Texts too long for one message: the configuration document and profiles downloaded in
// numbered parts, structure and profile texts uploaded in parts of 241 characters.

#include "base/ErrorXML.h"
#include "disp/SendDisp.h"
#include "text/StringTable.h"

#include <cstdint>
#include <cstring>
#include <string>

int CSendDisp::CountParts(size_t length)
{
    const int len = static_cast<int>(length);
    int n = len / s_PartChars;
    if (len % s_PartChars != 0 || len == 0)
        ++n;
    return n;
}

DBString CSendDisp::Part(const DBString& text, int part)
{
    return text.SubStr((part - 1) * s_PartChars, s_PartChars);
}

std::vector<DBString> CSendDisp::CutParts(const DBString& text)
{
    std::vector<DBString> parts;
    const int n = CountParts(text.size());
    for (int i = 1; i <= n; ++i)
        parts.push_back(Part(text, i));
    return parts;
}

namespace {

[[noreturn]] void ThrowText(const DBString& text)
{
    ErrorXML e("");
    e.m_Text = text;
    throw e;
}

}  // namespace

DBString CSendDisp::OverLimitText(bool download)
{
    DBString text;
    text.Format(_S_(download ? 43970 : 43971).c_str(), s_MaxParts, s_PartChars);
    return text;
}

bool CSendDisp::CheckParts(Ask& ask, int parts, bool askAgain, bool isConfig)
{
    const bool complete = ask.m_PartsIn == parts && static_cast<int>(ask.m_Parts.size()) == parts;
    if (complete || !askAgain)
        return complete;
    for (int i = 0; i < static_cast<int>(ask.m_Parts.size()); ++i) {
        if (ask.m_Parts[static_cast<size_t>(i)].m_Part != 0)
            continue;
        CMesDisp mes;
        if (isConfig)
            mes.Create_GetConfig(i + 1);
        else
            mes.Create_GetProfil(i + 1);
        SendMes(mes);
    }
    return false;
}

void CSendDisp::ReceivePart(Ask& ask, int part, int parts, DBString&& text, bool isConfig)
{
    // Part numbers are 16-bit: a part that announces an absurd count, contradicts the count
    // announced before or lies outside it would make the gap check ask for tens of thousands
    // of parts again. Such a transfer is refused and its request fails.
    bool bad = parts < 1 || parts > s_MaxParts || part < 1 || part > parts;
    if (!bad && isConfig) {
        if (ask.m_Value2 == 0)
            ask.m_Value2 = parts;
        else if (ask.m_Value2 != parts)
            bad = true;
    }
    if (!bad && !ask.m_Parts.empty() && static_cast<int>(ask.m_Parts.size()) != parts)
        bad = true;
    if (bad) {
        // A count wraps at 65,536 parts to 0, and the parts after it are numbered from 0
        // again, above the count the first ones announced.
        if (parts == 0 || part == 0 || part > parts)
            ask.m_OverLimit = true;
        if (!ask.m_Error) {
            DBString line;
            line.Format(L"CSendDisp::%ls: part %d of %d refused", isConfig ? L"GetConfig" : L"GetProfile", part,
                        parts);
            Sink().BadPut(line.c_str());
        }
        ask.m_Error = true;
        ask.m_Answered = true;
        ask.ExistAnsw();
        return;
    }
    if (ask.m_Parts.empty())
        ask.m_Parts.resize(static_cast<size_t>(parts));
    // A part that came before keeps its first copy.
    PartConfig& slot = ask.m_Parts[static_cast<size_t>(part - 1)];
    if (slot.m_Part == 0) {
        slot.m_Part = part;
        slot.m_Text = std::move(text);
        ++ask.m_PartsIn;
    }
    if (isConfig)
        FragConfig(part, parts);
    if (ask.m_Complete) {
        if (CheckParts(ask, parts, false, isConfig)) {
            ask.m_Answered = true;
            ask.ExistAnsw();
        }
    } else if (part == parts) {
        ask.m_Complete = true;
        if (CheckParts(ask, parts, true, isConfig)) {
            ask.m_Answered = true;
            ask.ExistAnsw();
        }
    }
}

void CSendDisp::AnswerPartRequest(Ask& ask, int part, bool isStruct)
{
    const int n = static_cast<int>(ask.m_PartsSend.size());
    auto send = [&](int i) {
        CMesDisp mes;
        bool ok = isStruct ? mes.Create_Struct(i, ask.m_PartsSend[i - 1].c_str())
                           : mes.Create_Profil(i, ask.m_PartsSend[i - 1].c_str());
        if (ok)
            SendMes(mes);
    };
    if (part < 1) {
        for (int i = 1; i <= n; ++i)
            send(i);
    } else if (part <= n) {
        send(part);
    }
}

bool CSendDisp::Download(Ask& ask, const CMesDisp& first, DBString& text, const char* failure)
{
    text.clear();
    bool ok = Request(ask, first);
    if (ask.m_OverLimit)
        ThrowText(OverLimitText(true));
    if (!ok || !ask.m_Complete || ask.m_Error)
        Fail(failure);
    // A large structure comes in tens of thousands of parts: the whole is reserved once and
    // each part let go as it is joined, so the text is never held twice over nor regrown.
    size_t total = 0;
    for (const PartConfig& p : ask.m_Parts)
        total += p.m_Text.size();
    text.reserve(total);
    for (PartConfig& p : ask.m_Parts) {
        text += p.m_Text;
        DBString().swap(p.m_Text);
    }
    ask.m_Parts.clear();
    return true;
}

bool CSendDisp::Download(Ask& ask, const CMesDisp& first, std::string& utf8, const char* failure)
{
    utf8.clear();
    bool ok = Request(ask, first);
    if (ask.m_OverLimit)
        ThrowText(OverLimitText(true));
    if (!ok || !ask.m_Complete || ask.m_Error)
        Fail(failure);
    // The same bytes as the joined wide text's ToStr, without the wide whole, in one pass:
    // a character UTF-8 cannot carry makes the whole text the marker, as ToStr makes it.
    size_t chars = 0;
    for (const PartConfig& p : ask.m_Parts)
        chars += p.m_Text.size();
    utf8.reserve(chars);
    for (PartConfig& p : ask.m_Parts) {
        if (!DBString::EncodeUtf8(p.m_Text.data(), p.m_Text.size(), utf8)) {
            ask.m_Parts.clear();
            utf8 = DBString(L"\xD800").ToStr();
            return true;
        }
        DBString().swap(p.m_Text);
    }
    ask.m_Parts.clear();
    return true;
}

bool CSendDisp::Download(Ask& ask, const CMesDisp& first, CTextFeed& feed, const char* failure)
{
    // The parts are handed on in order as they come, each let go once it is in the feed; a
    // part that comes before one still missing waits in its place. A part holds at most 255
    // units of UTF-16 (its count is a byte), each at most 3 bytes of UTF-8: room for the
    // whole is reserved once from the count the first part tells.
    size_t next = 0;
    bool reserved = false;
    bool marker = false;
    std::vector<DBString> batch;
    auto handOn = [&] {
        {
            std::lock_guard lk(m_ListAsk.m_Mutex);
            if (ask.m_Parts.empty() || ask.m_Error)
                return;
            if (!reserved) {
                reserved = true;
                if (!feed.Reserve(ask.m_Parts.size() * 255 * 3))
                    return;
            }
            while (next < ask.m_Parts.size() && ask.m_Parts[next].m_Part != 0) {
                batch.push_back(std::move(ask.m_Parts[next].m_Text));
                ++next;
            }
        }
        size_t written = 0;
        std::string bytes;
        for (const DBString& part : batch) {
            bytes.clear();
            if (marker || !DBString::EncodeUtf8(part.data(), part.size(), bytes)) {
                marker = true;
                continue;
            }
            char* room = feed.Room(written + bytes.size());
            if (room == nullptr)
                break;
            std::memcpy(room + written, bytes.data(), bytes.size());
            written += bytes.size();
        }
        feed.Commit(written);
        batch.clear();
    };
    bool ok = Request(ask, first, handOn);
    if (ask.m_OverLimit) {
        feed.End(false);
        ThrowText(OverLimitText(true));
    }
    if (!ok || !ask.m_Complete || ask.m_Error) {
        feed.End(false);
        Fail(failure);
    }
    handOn();
    ask.m_Parts.clear();
    if (marker)
        feed.EndReplaced(DBString(L"\xD800").ToStr());
    else
        feed.End(true);
    // Room for the text could not be had: what came is lost to its readers.
    if (!feed.WaitEnd())
        Fail(failure);
    return true;
}

void CSendDisp::GetConfig(CTextFeed& feed)
{
    Ask ask(askGetConfig, 0, 0, this);
    CMesDisp mes;
    mes.Create_GetConfig(-1);
    Download(ask, mes, feed, "Not receive configuration");
}

void CSendDisp::GetConfig(DBString& text)
{
    Ask ask(askGetConfig, 0, 0, this);
    CMesDisp mes;
    mes.Create_GetConfig(-1);
    Download(ask, mes, text, "Not receive configuration");
}

void CSendDisp::GetConfig(std::string& utf8)
{
    Ask ask(askGetConfig, 0, 0, this);
    CMesDisp mes;
    mes.Create_GetConfig(-1);
    Download(ask, mes, utf8, "Not receive configuration");
}

void CSendDisp::GetProfile(int parts, DBString& text)
{
    Ask ask(askGetProfile, 0, parts, this);
    CMesDisp mes;
    mes.Create_GetProfil(0);
    Download(ask, mes, text, "Not receive configuration");
}

void CSendDisp::RefuseOverLimit(const Ask& ask)
{
    // The count would wrap and the server take the first parts for the whole: nothing is sent.
    if (ask.m_PartsSend.size() > static_cast<size_t>(s_MaxParts))
        ThrowText(OverLimitText(false));
}

void CSendDisp::Upload(Ask& ask, const CMesDisp& first, const char* failure)
{
    if (!Request(ask, first))
        Fail(failure);
}

void CSendDisp::SaveStruct(const wchar_t* text, int& result)
{
    const char* failure = "Not delivered struct";
    Ask ask(askSaveStruct, 0, 0, this);
    ask.m_PartsSend = CutParts(DBString(text));
    RefuseOverLimit(ask);
    CMesDisp mes;
    mes.Create_AcceptStruct(static_cast<int>(ask.m_PartsSend.size()));
    Upload(ask, mes, failure);
    if (!ask.m_Answer.Parse_StructAccepted(result))
        Fail(failure);
}

void CSendDisp::SaveProfile(int profile, const wchar_t* text, int& result)
{
    const char* failure = "Not receive Profil";
    Ask ask(askSaveProfile, 0, 0, this);
    ask.m_PartsSend = CutParts(DBString(text));
    RefuseOverLimit(ask);
    CMesDisp mes;
    mes.Create_AcceptProfil(static_cast<int>(ask.m_PartsSend.size()), profile);
    Upload(ask, mes, failure);
    if (!ask.m_Answer.Parse_ProfilProcessed(result))
        Fail(failure);
}
