#pragma once
// The server's SIP forwarding document (root element "TAVRSIPSrv"): how the server handles
// a lift call it forwards to a SIP phone (confirmation, keypad keys, time limits). Edited in
// place like the settings document: what the class does not handle goes back unchanged.
// A key of the phone's keypad is held as the character code of its symbol ('5' is 53).

#include "documents/XmlDoc.h"

#include "base/ErrorXML.h"
#include "text/DBString.h"

#include <libxml/tree.h>

#include <string>

class CNodeSIPCFG : public CDocNode<CNodeSIPCFG>
{
public:
    using CDocNode::CDocNode;
    void Clear() { m_Owner = nullptr; }
};

class CSIPCFG : public CNodeSIPCFG
{
public:
    static constexpr const char* s_Root = "TAVRSIPSrv";
    static constexpr const char* s_BoundIP = "BoundIP";
    static constexpr const char* s_PublicIP = "PublicIP";
    static constexpr const char* s_UseConf = "UseConf";
    static constexpr const char* s_CodDTMF = "CodDTMF";
    static constexpr const char* s_OnAfterConf = "OnAfterConf";
    static constexpr const char* s_DialUpSec = "DialUpSec";
    static constexpr const char* s_CallDurSec = "CallDurSec";
    static constexpr const char* s_CallProlong = "CallProlong";
    static constexpr const char* s_DTMFProlong = "DTMFProlong";

    DBString BoundIP;
    DBString PublicIP;
    bool UseConf = false;
    int CodDTMF = '5';
    bool OnAfterConf = false;
    int DialUpSec = 0;
    int CallDurSec = 0;
    bool CallProlong = false;
    int DTMFProlong = '5';

    xmlDoc* m_XMLDOM = nullptr;  // owned

    CSIPCFG() = default;
    ~CSIPCFG() override { XMLRelease(); }

    int TypNode() const override { return 10; }
    void BadPut(const wchar_t*) override {}
    void BadPutErr(const wchar_t*, int) override {}

    // Forgets the owner and sets the fresh values.
    void Clear();
    void XMLLoadStr(const char* text);
    void XMLLoadFile(const char* path);
    void XMLLoad();
    void XMLLoad(xmlNode* root);
    void XMLUpdate() override;
    void XMLCreate();
    void XMLAdd();
    void XMLSaveStr(std::string& text);
    void XMLSaveFile(const char* path);
    void XMLRelease();

private:
    void Hold(xmlDoc* doc);
};
