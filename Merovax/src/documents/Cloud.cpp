/*
 * Loads the network model from model, structure and users files, saves it without users, and
 * passes messages to the error log. The three loaders go through ParseInto, which replaces the
 * held document before anything is read from it. A users file fills a team that already exists, so
 * a structure file or model file has to supply exactly one team first.
 */
#include "documents/Cloud.h"

#include "host/ErrLog.h"
#include "documents/XmlDoc.h"

#include "model/Team.h"

#include <libxml/parser.h>
#include <sys/stat.h>

#include <memory>

namespace {

using X = TAVRCloud::CNodeXML;

}  // namespace

void CCloud::PutLog(const wchar_t* text, bool show)
{
    if (CErrLog* log = MerovaxBadLog())
        log->Put(text, show);
}

void CCloud::PutLogErr(const wchar_t* text, int code, bool show)
{
    if (CErrLog* log = MerovaxBadLog())
        log->PutErr(text, code, show);
}

void CCloud::ParseInto(const char* path)
{
    // The old document is let go before parsing, so after a failed load the model has no document
    // to fall back on.
    XMLRelease();
    XMLSetDoc(path ? xmlReadFile(path, nullptr, XML_PARSE_OLD10) : nullptr);
    if (XMLDoc() == nullptr)
        throw ErrorXML(ERRXML_LOAD);
}

void CCloud::XMLLoadDispStructFile(const char* path)
{
    ParseInto(path);
    for (xmlNode* n = XMLDoc()->children; n != nullptr; n = n->next)
    {
        if (!X::IsElem(n, TAVRCloud::CTeamB::s_Pult))
            continue;
        // The unique_ptr frees the team if loading it throws; m_Child takes it over only after
        // SetStruct.
        std::unique_ptr<TAVRCloud::CTeamB> team(CreateTeam());
        team->XMLLoadG(n);
        team->SetStruct();
        m_Child.push_back(team.release());
        CCloudB::XMLLoadG(n);
    }
}

void CCloud::XMLLoadDispUserFile(const char* path)
{
    ParseInto(path);
    // The count is checked after parsing, so the held document has been replaced even when this
    // throws.
    if (TeamCount() != 1)
        throw ErrorXML("Invalid files structure");
    TAVRCloud::CTeamB* team = Team(0);
    for (xmlNode* n = XMLDoc()->children; n != nullptr; n = n->next)
    {
        if (!X::IsElem(n, "Protect"))
            continue;
        for (xmlNode* c = n->children; c != nullptr; c = c->next)
        {
            if (X::IsElem(c, TAVRCloud::CUserTeamTab::s_TabUserDisp))
                team->m_TabUser.XMLLoadG(c);
            else if (X::IsElem(c, TAVRCloud::CGroupTeamTab::s_TabGroupDisp))
                team->m_TabGroup.XMLLoadG(c);
            else if (X::IsElem(c, TAVRCloud::CTabProfilP::s_Profiles))
                team->m_TabProfil.XMLLoadG(c);
        }
    }
}

void CCloud::XMLLoadFile(const wchar_t* path)
{
    ParseInto(DBString(path).ToStr().c_str());
    if (xmlNode* root = MerovaxXml::TopElement(XMLDoc(), s_Cloud))
        XMLLoadG(root);
}

int CCloud::XMLSaveFileNoUsers(const wchar_t* path)
{
    const std::string file = DBString(path).ToStr();
    for (size_t i = 0; i < TeamCount(); ++i)
    {
        // The tables must leave the document before XMLFile writes it, or users and groups would
        // reach the file.
        Team(i)->m_TabUser.XMLRemoveG();
        Team(i)->m_TabGroup.XMLRemoveG();
    }
    if (XMLFile(file.c_str()))
    {
        struct stat st{};
        return ::stat(file.c_str(), &st) == 0 ? static_cast<int>(st.st_size) : 0;
    }
    return 0;
}
