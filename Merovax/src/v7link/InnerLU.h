#pragma once
// Adding, changing or deleting one static-link description in one V7 lift unit, or in many
// units one after another. The link's values are shared by every dialog of the program run:
// a dialog opens with the values last confirmed in any of them.

#include "v7link/ChangDialogs.h"
#include "v7link/ChangLinksV7.h"

#include <netinet/in.h>

#include <vector>

class wxCheckBox;
class wxTextCtrl;

namespace InnerLU {

using LUForCfg = CLUForCfg;
using CListLU = CBatchList;

class InnerLinkLU;

// The engine of the dialog: its reports become the dialog's status and log lines.
class ChangLinks : public CReporting<ChangLinksV7>
{
public:
    ChangLinks(InnerLinkLU* dialog, BasePoolThread* pool);
};

class InnerLinkLU : public CChangDialog
{
public:
    static int s_Ident;
    static int s_PortData;
    static int s_PortVoice;
    static int s_MainIP;
    static wxString s_Domain;
    static bool s_ExistAlter;
    static int s_TimRet;
    static int s_AlterIP;

    InnerLinkLU(wxWindow* parent, int node, const in6_addr& server, int port, const DBString& key,
                ChangLinksV7::typChangLink kind, bool autoStart, bool closeWhenDone);

    // The check of the fields after their validators: 0 or the text id of the refusal.
    static int Check(ChangLinksV7::typChangLink kind);

    wxTextCtrl* IdentField() const { return m_IdentField; }
    wxTextCtrl* DataPortField() const { return m_DataField; }
    wxTextCtrl* VoicePortField() const { return m_VoiceField; }
    wxTextCtrl* MainIPField() const { return m_MainIPField; }
    wxTextCtrl* DomainField() const { return m_DomainField; }
    wxCheckBox* AlterBox() const { return m_AlterBox; }
    wxTextCtrl* TimRetField() const { return m_TimRetField; }
    wxTextCtrl* AlterIPField() const { return m_AlterIPField; }
    ChangLinks& Engine() { return m_Engine; }

protected:
    bool getData() override;
    CChangRun::Outcome Work() override;

private:
    ChangLinks m_Engine;
    int m_Node;
    in6_addr m_Server;
    int m_Port;
    DBString m_Key;
    ChangLinksV7::typChangLink m_Kind;
    wxTextCtrl* m_IdentField = nullptr;
    wxTextCtrl* m_DataField = nullptr;
    wxTextCtrl* m_VoiceField = nullptr;
    wxTextCtrl* m_MainIPField = nullptr;
    wxTextCtrl* m_DomainField = nullptr;
    wxCheckBox* m_AlterBox = nullptr;
    wxTextCtrl* m_TimRetField = nullptr;
    wxTextCtrl* m_AlterIPField = nullptr;
};

class InnerBatchLinkLU : public CBatchDialog
{
public:
    InnerBatchLinkLU(wxWindow* parent, const std::vector<LUForCfg>& units, const in6_addr& server, int port,
                     ChangLinksV7::typChangLink kind);

protected:
    int RunUnit(const CLUForCfg& unit, bool autoStart, wxString& status, CChangRun::Outcome& outcome) override;

private:
    in6_addr m_Server;
    int m_Port;
    ChangLinksV7::typChangLink m_Kind;
};

}  // namespace InnerLU
