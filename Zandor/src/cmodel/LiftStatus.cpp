// The lift status file (the marks a dispatcher set on lifts) and the server's status
// documents (states, icons, unit types, services and keys of many lifts at once).
#include "cmodel/CloudStrPult.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "text/StringTable.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace TAVRCloud;

namespace {

constexpr int s_ParseOptions = XML_PARSE_OLD10 | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

using DocPtr = std::unique_ptr<xmlDoc, void (*)(xmlDoc*)>;

xmlNode* FirstTop(xmlDoc* doc, const char* name)
{
    for (xmlNode* n = doc ? doc->children : nullptr; n != nullptr; n = n->next)
        if (CNodeXML::IsElem(n, name))
            return n;
    return nullptr;
}

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// The bytes of a hex attribute, as many as its text encodes.
std::vector<unsigned char> HexBytes(const DBString& text)
{
    std::vector<unsigned char> out((text.size() + 1) / 2);
    int n = CTeam::ConvertStrToByte(text, out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

void SetAttr(xmlNode* e, const char* name, const char* value)
{
    if (xmlSetProp(e, BAD_CAST name, BAD_CAST value) == nullptr)
        throw ErrorXML(ERRXML_APPEND, CLiftB::s_Lift, name);
}

}  // namespace

int CTeam::ConvertStrToByte(const DBString& text, unsigned char* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    int n = 0;
    for (size_t at = 0; at < text.size() && n < capacity; at += 2)
    {
        // A pair is read as one hex number: its second digit only counts after a first one.
        int hi = HexDigit(text[at]);
        int v = 0;
        if (hi >= 0)
        {
            v = hi;
            if (at + 1 < text.size())
            {
                int lo = HexDigit(text[at + 1]);
                if (lo >= 0)
                    v = hi * 16 + lo;
            }
        }
        out[n++] = static_cast<unsigned char>(v);
    }
    return n;
}

// ---- lift status file ------------------------------------------------------------------

bool CTeam::SaveLiftsStatus()
{
    try
    {
        DocPtr doc(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
        xmlNode* root = doc ? xmlNewDocNode(doc.get(), nullptr, BAD_CAST s_Pult, nullptr) : nullptr;
        if (root == nullptr)
            throw ErrorXML(ERRXML_CREATE);
        xmlDocSetRootElement(doc.get(), root);
        int count = 0;
        for (CLiftB* b : m_LiftList)
        {
            auto* l = static_cast<CLift*>(b);
            bool deferred = l->m_sostIcon == CLift::sostDeferred;
            if (!l->m_onlyCall && !l->m_isSelected && !deferred)
                continue;
            xmlNode* e = xmlNewChild(root, nullptr, BAD_CAST CLiftB::s_Lift, nullptr);
            if (e == nullptr)
                throw ErrorXML(ERRXML_APPEND, CLiftB::s_Lift);
            if (l->m_IdDB != 0)
                SetAttr(e, s_IdDB, std::to_string(l->m_IdDB).c_str());
            if (l->m_onlyCall)
                SetAttr(e, s_OnlyCall, "1");
            if (l->m_isSelected)
                SetAttr(e, s_IsSelected, "1");
            if (deferred)
                SetAttr(e, s_IsOtl, "1");
            ++count;
        }
        if (count == 0)
            return true;
        xmlChar* mem = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(doc.get(), &mem, &size, "UTF-8", 1);
        std::string bytes(mem ? reinterpret_cast<const char*>(mem) : "", mem ? static_cast<size_t>(size) : 0);
        xmlFree(mem);
        std::string path = NameFileStatus();
        int error = 0;
        if (bytes.empty() || !WritePrivateFile(path, bytes, &error))
        {
            ErrorXML e("");
            e.m_Text = ErrorSaveToText(path, error);
            throw e;
        }
        return true;
    }
    catch (const ErrorXML& e)
    {
        PutLogErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
}

void CTeam::LoadLiftsStatus()
{
    std::string path = NameFileStatus();
    std::string content;
    {
        std::ifstream f(path, std::ios::binary);
        if (f)
        {
            std::ostringstream ss;
            ss << f.rdbuf();
            content = ss.str();
        }
    }
    DocPtr doc(content.empty() || content.size() > 0x7FFFFFFF
                   ? nullptr
                   : xmlReadMemory(content.data(), static_cast<int>(content.size()), nullptr, nullptr, s_ParseOptions),
               xmlFreeDoc);
    if (!doc)
    {
        ErrorXML e(ERRXML_LOAD);
        CModelHost::Get().PutErr(e.m_Text + L" " + DBString(path), e.m_Code, false);
        return;
    }
    CModelHost& h = CModelHost::Get();
    xmlNode* pult = FirstTop(doc.get(), s_Pult);
    for (xmlNode* e = pult ? pult->children : nullptr; e != nullptr; e = e->next)
    {
        if (!CNodeXML::IsElem(e, CLiftB::s_Lift))
            continue;
        int id = XMLLoadInteger(e, CLiftB::s_Lift, s_IdDB, 0);
        auto* lift = static_cast<CLift*>(FindLift(id));
        if (lift == nullptr)
        {
            DBString t;
            t.Format(L"Not find lift IdDB=%d", id);
            h.Put(t, false);
            continue;
        }
        lift->m_isSelected = XMLLoadInteger(e, CLiftB::s_Lift, s_IsSelected, 0) != 0;
        if (lift->m_isSelected)
            h.ReSetIcon(lift);
        lift->m_onlyCall = XMLLoadInteger(e, CLiftB::s_Lift, s_OnlyCall, 0) != 0;
        if (lift->m_onlyCall)
        {
            if (CLiftWarn* w = h.LiftWarn())
                w->Remove(lift, true);
            h.ReSetIcon(lift);
        }
        if (XMLLoadInteger(e, CLiftB::s_Lift, s_IsOtl, 0) != 0)
        {
            if (CLiftWarn* w = h.LiftWarn())
                w->Remove(lift, true);
            lift->m_sostIcon = CLift::sostDeferred;
            Suspend(lift->m_IdDB);
            h.ReSetIcon(lift);
        }
    }
}

// ---- status documents ------------------------------------------------------------------

namespace {

// One lift's entry of a status document, as read.
struct StatusEntry
{
    int id = 0;
    DBString sost, pic, typ, srv, key;
};

// The lift entries of a status document ("Status" holding one "Lift" per lift), read as a
// stream: at 50,000 lifts a whole tree of the document took more memory than the lifts'
// model. False when the text is not a well-formed document; then nothing is taken, as a
// document that cannot be read whole is not applied in part.
bool ReadStatusEntries(const std::string& text, std::vector<StatusEntry>& entries)
{
    entries.clear();
    if (text.empty() || text.size() > 0x7FFFFFFF)
        return false;
    std::unique_ptr<xmlTextReader, void (*)(xmlTextReaderPtr)> reader(
        xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, s_ParseOptions),
        xmlFreeTextReader);
    if (!reader)
        return false;
    bool inStatus = false;
    int r = xmlTextReaderRead(reader.get());
    while (r == 1)
    {
        const int type = xmlTextReaderNodeType(reader.get());
        const int depth = xmlTextReaderDepth(reader.get());
        const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader.get()));
        if (type == XML_READER_TYPE_ELEMENT && depth == 0)
            inStatus = name != nullptr && std::strcmp(name, CTeam::s_Status) == 0;
        else if (inStatus && type == XML_READER_TYPE_ELEMENT && depth == 1 && name != nullptr &&
                 std::strcmp(name, CTeam::s_StatusLift) == 0)
        {
            // The entry's element whole, read by the same loaders as any element; the reader
            // lets it go once it moves on.
            xmlNode* e = xmlTextReaderExpand(reader.get());
            if (e == nullptr)
                return false;
            const char* L = CTeam::s_StatusLift;
            StatusEntry entry;
            entry.id = CNodeXML::XMLLoadInteger(e, L, CTeam::s_StID, 0);
            entry.sost = CNodeXML::XMLLoadString(e, L, CTeam::s_StSost, true);
            entry.pic = CNodeXML::XMLLoadString(e, L, CTeam::s_StPic, true);
            entry.typ = CNodeXML::XMLLoadString(e, L, CTeam::s_StTyp, true);
            entry.srv = CNodeXML::XMLLoadString(e, L, CTeam::s_StSrv, true);
            entry.key = CNodeXML::XMLLoadString(e, L, CTeam::s_StKey, true);
            entries.push_back(std::move(entry));
            r = xmlTextReaderNext(reader.get());
            continue;
        }
        r = xmlTextReaderRead(reader.get());
    }
    if (r != 0)
        entries.clear();
    return r == 0;
}


// The verdict on a lift's entry against the state the console already holds: a state event
// that came while the document was on its way may be newer than it. The lift keeps the
// entry's order when its state is taken.
typOrder StatusVerdict(CLift& lift, const StatusEntry& entry, const std::vector<unsigned char>& picture,
                       const CLiftOrder* order)
{
    if (order == nullptr)
        return orderApply;
    CLiftOrder offer = order->WithIcon(picture.size() >= 2 ? picture[0] : lift.m_numIcon);
    if (!entry.sost.empty())
    {
        const std::vector<unsigned char> b = HexBytes(entry.sost);
        CSostDev bytes;
        bytes.SetData(b.data(), static_cast<int>(b.size()));
        offer = offer.WithSost(bytes);
    }
    const typOrder verdict = LiftOrderRule(lift.m_Order, offer);
    if (verdict == orderApply || verdict == orderApplyAsk)
        lift.m_Order = offer;
    return verdict;
}

// The state bits and the icon of an entry whose state is taken.
void TakeStatusState(CLift& lift, const StatusEntry& entry, const std::vector<unsigned char>& picture)
{
    if (!entry.sost.empty())
    {
        std::vector<unsigned char> b = HexBytes(entry.sost);
        lift.m_Sost.SetData(b.data(), static_cast<int>(b.size()));
        lift.m_TimeSost = DBTime::CurDateTime();
        lift.m_Reset = false;
    }
    if (picture.size() >= 2)
    {
        lift.m_numIcon = picture[0];
        lift.m_iconGood = picture[1];
        lift.m_sostIcon = CLift::sostRed;
    }
}

// What the entry tells of the unit itself: its type and options, services and key.
void TakeStatusUnit(CLift& lift, const StatusEntry& entry)
{
    std::vector<unsigned char> b = HexBytes(entry.typ);
    if (b.size() > 2)
    {
        lift.m_Typ = b[0];
        lift.m_SubTyp = b[1];
        lift.m_OptField = b[2] & 3;
        lift.m_Opt[1] = static_cast<unsigned char>(b[2] >> 2 & 1);
        lift.m_Opt[2] = static_cast<unsigned char>(b[2] >> 3 & 1);
        lift.m_Opt[3] = static_cast<unsigned char>(b[2] >> 4 & 1);
        lift.m_suppReq = (b[2] >> 5 & 1) != 0;
    }
    if (b.size() > 4)
        lift.m_versLB = static_cast<unsigned short>(b[3] + 256 * b[4]);
    if (!entry.srv.empty())
    {
        std::vector<unsigned char> s = HexBytes(entry.srv);
        lift.m_suppSrv.Set(s.data(), static_cast<int>(s.size()));
    }
    if (!entry.key.empty())
        lift.m_key.Set(entry.key.c_str());
    if (lift.IsPro())
    {
        // Every unit of the extended line has these, whatever its description said.
        lift.m_Opt[3] = 1;
        lift.m_OptField = 3;
        lift.m_Opt[1] = 1;
        lift.m_Opt[2] = 1;
        lift.m_suppReq = true;
        lift.m_suppSrv.setBit(5);
        lift.m_suppSrv.setBit(8);
    }
}
}  // namespace

int CTeam::XMLLoadStatusStr(const std::string& text, const CLiftOrder* order)
{
    CModelHost& h = CModelHost::Get();
    std::vector<StatusEntry> entries;
    if (!ReadStatusEntries(text, entries))
    {
        ErrorXML e(ERRXML_LOAD);
        h.PutErr(e.m_Text, e.m_Code, false);
        // The document carries unit keys: its size goes to the log, not its text.
        DBString t;
        t.Format(L"CMesDisp::ttdGetStatus: %zu bytes", text.size());
        h.Put(t, false);
        return 0;
    }
    int doubtful = 0;
    CCloudB* root = CloudRoot();
    for (StatusEntry& entry : entries)
    {
        std::unique_lock<std::recursive_mutex> lock;
        if (root != nullptr)
            lock = std::unique_lock<std::recursive_mutex>(root->m_Lock);
        auto* lift = static_cast<CLift*>(FindLift(entry.id));
        if (lift == nullptr)
        {
            DBString t;
            t.Format(L"Not find lift IdDB=%d", entry.id);
            h.Put(t, false);
            continue;
        }
        if (lift->m_InsContr == 0)
            continue;
        const std::vector<unsigned char> picture = HexBytes(entry.pic);
        const typOrder verdict = StatusVerdict(*lift, entry, picture, order);
        if (verdict == orderAsk || verdict == orderApplyAsk)
            ++doubtful;
        if (verdict == orderApply || verdict == orderApplyAsk)
            TakeStatusState(*lift, entry, picture);
        TakeStatusUnit(*lift, entry);
        if (lift->Icon() != 0 && h.IsCanNewError(lift))
        {
            lift->m_sostIcon = CLift::sostRed;
            if (CLiftWarn* w = h.LiftWarn(); w != nullptr && !w->IsExist(lift))
                w->InsertOnly(lift);
        }
    }
    return doubtful;
}
