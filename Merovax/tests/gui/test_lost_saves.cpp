// Saves whose answer is lost, against the stand-in server over loopback: it takes the save at
// once and closes without an answer, holds it past the client's wait and answers late, closes at
// once and takes it a while later (a read-back in between finds the old state), or loses it. What
// the box says (taken, not taken, unknown) must be what the server holds, for the settings, the
// structure and the unit list alike; the lift-unit list then shows what the server holds, and
// nothing is ever sent twice.
#include "MerovaxGuiSupport.h"

#include "LURes.h"
#include "MerovaxRes.h"
#include "PanelLU.h"
#include "SaveCheck.h"

#include "model/Team.h"
#include "ui/WxText.h"

#include <libxml/tree.h>

#include <wx/button.h>

#include <chrono>
#include <thread>

using namespace merovaxgui;

namespace {

const std::string kAllowed = "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\"/>";

class LostSaves : public MerovaxGui
{
protected:
    ShortSaveBounds m_Bounds;
    std::unique_ptr<CCfgServer> Open()
    {
        auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, kAllowed));
        server->SetLateMs(1200);
        Start();
        EXPECT_TRUE(Connect(*server));
        server->ClearRecords();
        m_Boxes->Clear();
        return server;
    }
    std::vector<wxString> Texts() const
    {
        std::vector<wxString> out;
        for (const auto& c : m_Boxes->Calls())
            out.push_back(c.text);
        return out;
    }
};

// One document of the main dialog's Save: how to change it, and whether the server holds the
// change.
struct Document
{
    const char* name;
    const char* set;
    const char* get;
    int failText;
    int docText;
    std::function<void()> change;
    std::function<bool(CCfgServer&)> holds;
};

std::vector<Document> Documents()
{
    return {
        {"settings", "SetConfig", "GetConfig", IDS_SAVE_FAIL_CONFIG, IDS_DOC_SETTINGS,
         [] {
             wxGetApp().m_Domain->PortHTTP = 40081;
             wxGetApp().m_ModifyDomain = true;
         },
         [](CCfgServer& s) { return s.Document("Config").find("40081") != std::string::npos; }},
        {"structure", "SetStruct", "GetStruct", IDS_SAVE_FAIL_STRUCT, IDS_DOC_STRUCTURE,
         [] {
             TAVRCloud::CTeamB* team = wxGetApp().m_Cloud->Team(0);
             xmlSetProp(team->XMLNodeG(), BAD_CAST "Name", BAD_CAST "Team Renamed");
             team->m_Modify = true;
         },
         [](CCfgServer& s) { return s.Document("Struct").find("Team Renamed") != std::string::npos; }},
        {"units", "SetUnit", "GetUnit", IDS_SAVE_FAIL_UNITS, IDS_DOC_UNITS,
         [] {
             Unit7* u = wxGetApp().m_Units7->FindUnit(1002);
             u->Note = L"shaft";
             u->Status = Unit7::stChanged;
         },
         [](CCfgServer& s) { return s.Document("Unit").find("Note=\"shaft\"") != std::string::npos; }},
    };
}

TEST_F(LostSaves, TheBoxSaysWhatTheServerHolds)
{
    struct Case
    {
        const char* name;
        CfgFault fault;
        bool unreadable;  // the read-backs fail too
        CSaveFate fate;
    };
    const Case cases[] = {
        {"taken at once, the connection closed without an answer", CfgFault::Close, false, CSaveFate::Taken},
        {"answered after the read-back: held past the client's wait", CfgFault::LateAnswer, false, CSaveFate::Taken},
        {"taken late: closed at once, done a while later", CfgFault::LateApply, false, CSaveFate::Taken},
        {"lost: never done", CfgFault::Drop, false, CSaveFate::NotTaken},
        {"lost, and the server cannot be read", CfgFault::Drop, true, CSaveFate::Unknown},
    };
    for (const Document& doc : Documents())
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(doc.name) + ": " + c.name);
            auto server = Open();
            doc.change();
            App().SetModified(true);
            server->CommandFaultOnce(doc.set, c.fault);
            if (c.unreadable)
            {
                // The reading just before the save still finds the server.
                server->CommandFaultOnce(doc.get, CfgFault::None);
                server->CommandFault(doc.get, CfgFault::Status500);
            }
            Click(Dialog()->SaveButton());
            if (c.fate == CSaveFate::Taken)
            {
                ASSERT_TRUE(PumpUntil([] { return Gone(); }, 10000)) << "a save found taken ends the program";
                EXPECT_EQ(Texts(), std::vector<wxString>{_W_(IDS_SAVED) + "\n" + _W_(doc.docText) + ": " +
                                                         _W_(IDS_SAVE_LOST_APPLIED)});
                EXPECT_TRUE(doc.holds(*server));
            }
            else
            {
                ASSERT_NE(Dialog(), nullptr) << "the dialog stays";
                wxString why = _W_(c.fate == CSaveFate::NotTaken ? IDS_SAVE_LOST_NOT_APPLIED : IDS_SAVE_LOST_UNKNOWN);
                if (c.fate == CSaveFate::Unknown && doc.docText == IDS_DOC_UNITS)
                    why += "\n" + _W_(IDS_UNITS_CHECKED_FIRST);
                // Not taken is a failure to save; unknown is headed as unknown.
                const wxString head = c.fate == CSaveFate::NotTaken
                                          ? _W_(doc.failText)
                                          : wxString::Format(_W_(IDS_SAVE_UNKNOWN_HEAD), _W_(doc.docText));
                EXPECT_EQ(Texts(), std::vector<wxString>{head + "\n" + why});
                EXPECT_EQ(m_Boxes->Calls().back().style & wxICON_MASK,
                          c.fate == CSaveFate::NotTaken ? wxICON_ERROR : wxICON_WARNING);
                // A late save would have been seen: the server can no longer do this one.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                EXPECT_FALSE(doc.holds(*server));
            }
            // What the server holds, read just before; one save, then only readings.
            const std::vector<std::string> asked = Summaries(*server);
            ASSERT_GE(asked.size(), 3u);
            EXPECT_EQ(asked[0], std::string("GET ") + doc.get);
            EXPECT_EQ(asked[1], std::string("POST ") + doc.set);
            for (std::size_t i = 2; i < asked.size(); ++i)
                EXPECT_EQ(asked[i], std::string("GET ") + doc.get) << i;
            if (Dialog() != nullptr)
                Dialog()->Destroy();
            Stop();
        }
}

// ---- the lift-unit list ------------------------------------------------------------------------

class LostApply : public LostSaves
{
protected:
    LUList* List() const { return Dialog()->LU()->List(); }
    void Apply()
    {
        wxCommandEvent apply(wxEVT_MENU, IDL_APPLY);
        List()->GetEventHandler()->ProcessEvent(apply);
    }
    // The list's edits: 1002's note changed, 1005 added.
    void Edit()
    {
        Unit7* u = App().m_Units7->FindUnit(1002);
        u->Note = L"shaft";
        u->Status = Unit7::stChanged;
        auto added = std::make_unique<Unit7>();
        added->Ident = CIdentV7(1005, 0);
        added->Note = L"new";
        added->Status = Unit7::stNew;
        App().m_Units7->push_back(added.release());
        List()->UnitsReplaced();
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_F(LostApply, TheListShowsWhatTheServerHoldsAndNothingIsSentTwice)
{
    // Taken late: the list is the server's, nothing pending, and the menu offers Refresh.
    {
        auto server = Open();
        Edit();
        server->CommandFaultOnce("SetUnit", CfgFault::LateApply);
        Apply();
        EXPECT_EQ(Texts(), std::vector<wxString>{_W_(IDS_DOC_UNITS) + ": " + _W_(IDS_SAVE_LOST_APPLIED)});
        EXPECT_TRUE(App().m_Units7->OnlyExisting());
        EXPECT_EQ(List()->GetItemCount(), 3);
        wxString count;
        EXPECT_EQ(List()->MenuFor(-1, count).back(), IDL_REFRESH);
        EXPECT_EQ(Count(server->Document("Unit"), "Ident=\"1005\""), 1);
        Dialog()->Destroy();
        Stop();
    }
    // Lost: the edits stay pending over the server's list; the next Apply sends them once.
    {
        auto server = Open();
        Edit();
        server->CommandFaultOnce("SetUnit", CfgFault::Drop);
        Apply();
        EXPECT_EQ(Texts(),
                  std::vector<wxString>{_W_(IDL_APPLY_FAILED) + "\n" + _W_(IDS_SAVE_LOST_NOT_APPLIED)});
        EXPECT_EQ(App().m_Units7->FindUnit(1002)->Status, Unit7::stChanged);
        EXPECT_EQ(App().m_Units7->FindUnit(1005)->Status, Unit7::stNew);
        server->ClearRecords();
        m_Boxes->Clear();
        Apply();
        EXPECT_EQ(Summaries(*server), (std::vector<std::string>{"GET GetUnit", "POST SetUnit", "GET GetUnit"}));
        EXPECT_EQ(Count(server->Document("Unit"), "Ident=\"1005\""), 1);
        EXPECT_TRUE(App().m_Units7->OnlyExisting());
        Dialog()->Destroy();
        Stop();
    }
    // Unknown: the server took it while it could not be read. The next Apply reads the list
    // first, finds the edits there, and sends nothing.
    {
        auto server = Open();
        Edit();
        server->CommandFaultOnce("SetUnit", CfgFault::LateApply);
        server->CommandFaultOnce("GetUnit", CfgFault::None);
        server->CommandFault("GetUnit", CfgFault::Status500);
        Apply();
        EXPECT_EQ(Texts(), std::vector<wxString>{wxString::Format(_W_(IDS_SAVE_UNKNOWN_HEAD), _W_(IDS_DOC_UNITS)) +
                                                 "\n" + _W_(IDS_SAVE_LOST_UNKNOWN) + "\n" +
                                                 _W_(IDS_UNITS_CHECKED_FIRST)});
        EXPECT_TRUE(App().m_Units7->m_Unsure);
        EXPECT_FALSE(App().m_Units7->OnlyExisting());
        server->CommandFault("GetUnit", CfgFault::None);
        server->ClearRecords();
        m_Boxes->Clear();
        Apply();
        EXPECT_EQ(Summaries(*server), std::vector<std::string>{"GET GetUnit"});
        EXPECT_TRUE(m_Boxes->Calls().empty());
        EXPECT_TRUE(App().m_Units7->OnlyExisting());
        EXPECT_FALSE(App().m_Units7->m_Unsure);
        EXPECT_EQ(List()->GetItemCount(), 3);
        EXPECT_EQ(Count(server->Document("Unit"), "Ident=\"1005\""), 1);
        Dialog()->Destroy();
        Stop();
    }
}

}  // namespace
