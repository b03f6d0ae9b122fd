#pragma once
// Replacing the system key of one V7 lift unit, or of many units one after another, with one
// of the server's named keys that may be used through the cloud. The run travels under the
// unit's current key, writes the new one into the unit's image and asks the unit to restart;
// a unit that holds the chosen key already is left alone ("No changes"). The lift-unit list
// then gives the units' records the new key and sends them to the server, which must code
// with it from the restart on.

#include "v7link/ChangDialogs.h"

#include "v7/KeySys.h"
#include "v7/UnitImage.h"

#include <netinet/in.h>

#include <vector>

class wxChoice;

namespace KeyBatch {

using LUForCfg = CLUForCfg;
using CListLU = CBatchList;

class KeyLU;

class ChangKey : public CReporting<CChangRun>
{
public:
    class CLBNVRAM : public CUnitImage
    {
    public:
        bool IsKnovKey() const { return AllKnown(CUnitKeyField::s_Offset, CUnitKeyField::s_Last); }
        // KeyLU::s_Key into the key field.
        void SetKey();
    };

    explicit ChangKey(KeyLU* dialog);
    bool Start(int node, const DBString& key, const in6_addr& server, int port);

    CLBNVRAM m_Image;
    CLBNVRAM m_Before;

protected:
    void ClearImages() override;
    unsigned short ErrorText() const override;
    void OnIdent(const CPackV7& answer) override;
    void OnMemory(const CPackV7& answer) override;
};

class KeyLU : public CChangDialog
{
public:
    static wxString s_NameKey;
    static CKeySys s_Key;
    static int s_LinkIdent;
    static DBString s_LinkKey;
    static in6_addr s_LinkIP;
    static int s_LinkPort;

    KeyLU(wxWindow* parent, int node, const in6_addr& server, int port, const DBString& key, bool autoStart,
          bool closeWhenDone);

    wxChoice* KeyChoice() const { return m_Choice; }
    ChangKey& Engine() { return m_Engine; }

protected:
    bool getData() override;
    CChangRun::Outcome Work() override;

private:
    wxChoice* m_Choice = nullptr;
    ChangKey m_Engine;
};

class KeyBatchLU : public CBatchDialog
{
public:
    KeyBatchLU(wxWindow* parent, const std::vector<LUForCfg>& units, const in6_addr& server, int port);

protected:
    int RunUnit(const CLUForCfg& unit, bool autoStart, wxString& status, CChangRun::Outcome& outcome) override;

private:
    in6_addr m_Server;
    int m_Port;
};

}  // namespace KeyBatch
