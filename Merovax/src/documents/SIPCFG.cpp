/*
 * Loads the SIP forwarding settings from text or a file into plain fields and writes them back
 * into the same XML tree. Both loaders hand their document to Hold, which frees the previous one
 * and refills the fields, while XMLCreate starts an empty document. m_Elem points into the tree
 * that m_XMLDOM owns, so the two change together. Edited fields reach a saved text only after
 * XMLUpdate, because the save methods are given the tree and not the fields.
 */
#include "documents/SIPCFG.h"

#include "base/NodeXML.h"


#include <cstring>

namespace {

using X = TAVRCloud::CNodeXML;

const char* const R = CSIPCFG::s_Root;

}  // namespace

void CSIPCFG::Clear()
{
    CNodeSIPCFG::Clear();
    BoundIP.clear();
    PublicIP.clear();
    UseConf = false;
    CodDTMF = '5';
    OnAfterConf = false;
    DialUpSec = 0;
    CallDurSec = 0;
    CallProlong = false;
    DTMFProlong = '5';
}

void CSIPCFG::XMLRelease()
{
    // Both pointers are reset so that a second call, such as the destructor's, frees nothing
    // twice.
    if (m_XMLDOM != nullptr)
        xmlFreeDoc(m_XMLDOM);
    m_XMLDOM = nullptr;
    m_Elem = nullptr;
}

void CSIPCFG::Hold(xmlDoc* doc)
{
    XMLRelease();
    m_XMLDOM = doc;
    XMLLoad();
}

void CSIPCFG::XMLLoadStr(const char* text)
{
    // The text is parsed before Hold releases the old document, so a failed parse leaves the tree
    // and fields as they were.
    xmlDoc* doc = MerovaxXml::Parse(text, text ? std::strlen(text) : 0);
    if (doc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    Hold(doc);
}

void CSIPCFG::XMLLoadFile(const char* path)
{
    Hold(MerovaxXml::ParseFileOr(path, "<?xml version=\"1.0\"?><TAVRSIPSrv> </TAVRSIPSrv>"));
}

void CSIPCFG::XMLLoad()
{
    // Resetting first keeps values of the previous document from surviving when the expected root
    // is not found.
    Clear();
    m_Elem = nullptr;
    if (xmlNode* root = MerovaxXml::TopElement(m_XMLDOM, s_Root))
        XMLLoad(root);
}

void CSIPCFG::XMLLoad(xmlNode* e)
{
    m_Elem = e;
    BoundIP = X::XMLLoadString(e, R, s_BoundIP, true);
    PublicIP = X::XMLLoadString(e, R, s_PublicIP, true);
    UseConf = X::XMLLoadBool(e, R, s_UseConf, false);
    CodDTMF = X::XMLLoadInteger(e, R, s_CodDTMF, 0);
    OnAfterConf = X::XMLLoadBool(e, R, s_OnAfterConf, false);
    DialUpSec = X::XMLLoadInteger(e, R, s_DialUpSec, 0);
    CallDurSec = X::XMLLoadInteger(e, R, s_CallDurSec, 0);
    CallProlong = X::XMLLoadBool(e, R, s_CallProlong, false);
    DTMFProlong = X::XMLLoadInteger(e, R, s_DTMFProlong, 0);
}

void CSIPCFG::XMLUpdate()
{
    X::XMLUpdateString(m_Elem, BoundIP, R, s_BoundIP);
    X::XMLUpdateString(m_Elem, PublicIP, R, s_PublicIP);
    X::XMLUpdateBool(m_Elem, UseConf, R, s_UseConf, false);
    X::XMLUpdateInteger(m_Elem, CodDTMF, R, s_CodDTMF, false);
    X::XMLUpdateBool(m_Elem, OnAfterConf, R, s_OnAfterConf, false);
    X::XMLUpdateInteger(m_Elem, DialUpSec, R, s_DialUpSec, false);
    X::XMLUpdateInteger(m_Elem, CallDurSec, R, s_CallDurSec, false);
    X::XMLUpdateBool(m_Elem, CallProlong, R, s_CallProlong, false);
    X::XMLUpdateInteger(m_Elem, DTMFProlong, R, s_DTMFProlong, false);
}

void CSIPCFG::XMLAdd()
{
    m_Elem = MerovaxXml::NewRoot(m_XMLDOM, s_Root);
    XMLUpdate();
}

void CSIPCFG::XMLCreate()
{
    XMLRelease();
    m_XMLDOM = xmlNewDoc(BAD_CAST "1.0");
    if (m_XMLDOM == nullptr)
        throw ErrorXML(ERRXML_CREATE);
    XMLAdd();
}

void CSIPCFG::XMLSaveStr(std::string& text)
{
    if (m_Elem == nullptr)
        throw ErrorXML(ERRXML_APPEND, s_Root);
    MerovaxXml::ToString(m_XMLDOM, m_Elem, text);
}

void CSIPCFG::XMLSaveFile(const char* path)
{
    MerovaxXml::ToFile(m_XMLDOM, m_Elem, path);
}
