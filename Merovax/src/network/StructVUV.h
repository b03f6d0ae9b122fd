#pragma once
// The configuration that the server keeps for a software bus controller (a slot the server
// plays itself): its operating parameters and the table of its internal Ethernet links, as
// the document with root "TabLinkVUV" that GetConfigSlot serves and SetConfigSlot takes.
//
// CPultVUV is a console of the bus-structure model that builds, around the document, one
// unit with one slot whose internal-link table is read from the document; every link gets a
// CMParamVUV block. The document stays with the driver object the console was made on and
// is updated in place, so attributes this code does not know go back unchanged.
//
// The controller's network key travels in the document enciphered as one IDEA block under
// the installation's base key of slots, its second half random, so the text changes on every
// save although the key does not.

#include "base/NodeXML.h"
#include "bus/Disp.h"

#include <mutex>
#include <string>
#include <vector>

class CPultVUV;

// A driver that sends nothing and logs nothing: the home of a configuration's document.
class CDispVUV : public CDisp
{
public:
    void Put(CPult*, CPackMes&) override {}
    virtual void PutLogErr(const wchar_t* text, int code, bool show);
};

// Reports the structure's messages in the configurator's error log (shown ones also in a box).
class CDispLLC : public CDispVUV
{
public:
    void PutLog(const wchar_t* text, bool show) override;
    void PutLogErr(const wchar_t* text, int code, bool show) override;
};

class CMParamVUV : public CParam
{
public:
    explicit CMParamVUV(CLinkVUV* link) : m_pLink(link) {}
    void XMLUpdate() override;
    void XMLLoad() override;
    // The interface (counted from 0) of role 0 main, 1 first reserve, 2 second reserve; 0 for
    // another role or a stored number outside 1..3.
    int RealIndexInterface(int role) const;
    // Reads the interface order from its text form (one to three digits 1..3).
    void SetUseInterface(const std::string& text);
    std::string UseInterfaceText() const;

    CIpAddr DynIP;
    CIpPort DynPort;
    bool IsDyn = false;
    int NumRec = 0;
    int MaxRetry = 5;
    int IntervalNext = 2;
    bool StaticPort = false;
    bool Disable = false;
    bool DisableScan = false;
    int UseInterface[3] = {1, 2, 3};
    CLinkVUV* m_pLink;
    int TypSost = 2;  // 0 link present, 1 no link, else undetermined; never written
    int m_nItem = 0;  // the link's row in the link list
};

class CPultVUV : public CPult
{
public:
    explicit CPultVUV(CDisp* disp);
    ~CPultVUV() override;

    // Builds the structure of unit `um` and slot `slot` and reads the configuration from the
    // text; ErrorXML 41083 when the text is not XML (everything then stays as it was).
    void Load(int um, int slot, const char* text);
    // Writes the parameters into the document and gives the whole document as UTF-8.
    void Save(std::string& text);
    void XMLLoadParam();
    void XMLUpdateParam();
    void AddParamVUV();
    void LockXML() { m_LockXML.lock(); }
    void UnlockXML() { m_LockXML.unlock(); }
    // The key is set when its first byte is 1..254.
    bool IsKeySet() const { return KeyNet[0] != 0x00 && KeyNet[0] != 0xFF; }
    // The key as the document carries it (16 upper-case hex digits), empty when not set;
    // and the key read back from such a text.
    // Without a fresh half, the same key gives the same text (for comparing, never to send).
    std::string KeyText(bool freshHalf = true) const;
    // False for a text that is neither empty nor 16 hexadecimal digits: the key stays unset.
    bool SetKeyText(const std::string& text);
    int LoadLevel(xmlNode* e, const char* attribute);
    CIpAddr LoadAddr(xmlNode* e, const char* attribute);
    void TellRefused(const DBString& words) const;

    std::recursive_mutex m_LockXML;
    CSlot* m_pSlot = nullptr;
    int LimitLog = 100;
    bool OnCommLog = true;
    int LvlBad = 0;
    bool NoRoute = true;
    bool EnableAnyIP = true;
    bool NoLimitLink = false;
    int TypVoiceCnv = 0;
    DBString Port = L"COM1";
    int VolumIn = 7;
    int VolumOut = 7;
    int VolumInS = 7;
    int VolumOutS = 7;
    int TotInterf = 1;
    bool EnableProt1 = false;
    bool EnableProt2 = false;
    CIpAddr GTW2;
    bool EnableProt3 = false;
    CIpAddr GTW3;
    // The gateways the document held that were no addresses (told at the load): a save
    // leaves their text while they hold none.
    TAVRCloud::CUnreadAttrs m_Unread;
    int IntervalAnons = 1;
    int IntervalAnonsSec = 20;
    unsigned char KeyNet[4] = {};
};

// The console of the unit a link table belongs to, when it is a bus-controller configuration.
CPultVUV* PultOf(const CLinkVUV* link);
