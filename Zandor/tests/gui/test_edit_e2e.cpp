// The lift editor and the team editor in the running console over a session with the stand-in
// dispatch server, opened where a person opens them (the tree's double click, the status
// view's lift menu, the main frame's command) and filled and closed as a person does: an
// administrator's edits reach the server as exactly those attributes through the team's
// save and come back after a reconnect; a settings user's lift edits go out through the
// settings send with nothing else changed; in work mode the sheet only shows.
#include "DispServer.h"
#include "ZandorCore.h"
#include "cmodel/CloudStrPult.h"
#include "frame/FrameRules.h"
#include "frame/ZandorFrame.h"
#include "session/ConsoleCore.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"
#include "tree/EditLift.h"
#include "tree/EditTeam.h"
#include "tree/TreeDialogs.h"
#include "tree/TreeStruct.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "views/StatusWnd.h"
#include "LiveConsole.h"
#include "TreeConsole.h"
#include "ZandorGuiToolkit.h"
#include "test_edit_support.h"

#include <gtest/gtest.h>

#include <wx/listctrl.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <set>
#include <string>

using namespace TAVRCloud;
using zandorgui::Pump;

namespace {

using Attrs = std::map<std::string, std::string>;

// The attributes of the first element `name` of the document whose attribute `key` is
// `value` (any such element when `key` is null); empty when there is none.
Attrs ElementAttrs(const std::string& text, const char* name, const char* key, const std::string& value)
{
    Attrs out;
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr) << text.substr(0, 300);
    if (doc == nullptr)
        return out;
    std::function<bool(xmlNode*)> walk = [&](xmlNode* e) {
        for (xmlNode* c = e; c != nullptr; c = c->next)
        {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            if (xmlStrEqual(c->name, BAD_CAST name))
            {
                xmlChar* v = key != nullptr ? xmlGetProp(c, BAD_CAST key) : nullptr;
                const bool match = key == nullptr || (v != nullptr && value == reinterpret_cast<const char*>(v));
                xmlFree(v);
                if (match)
                {
                    for (xmlAttr* a = c->properties; a != nullptr; a = a->next)
                    {
                        xmlChar* t = xmlNodeListGetString(doc, a->children, 1);
                        out[reinterpret_cast<const char*>(a->name)] = t != nullptr ? reinterpret_cast<const char*>(t) : "";
                        xmlFree(t);
                    }
                    return true;
                }
            }
            if (walk(c->children))
                return true;
        }
        return false;
    };
    walk(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return out;
}

// `before` with the attributes of `changes` set, those given as empty removed.
Attrs With(Attrs before, const Attrs& changes)
{
    for (const auto& [k, v] : changes)
    {
        if (v.empty())
            before.erase(k);
        else
            before[k] = v;
    }
    return before;
}

class EditEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(live.StartServer("gen teams=1 rooms=2 streets=3 houses=6 lifts=12", error)) << error;
    }
    void TearDown() override
    {
        SetDialogRunner(nullptr);
        running.Stop(live);
        live.Stop();
    }
    // The server tells the console who disp is: 1 administrator, 4 may change settings.
    void Connect(int mode, int flags)
    {
        live.server->Change([flags](CDispScenario& s) {
            for (CDispScenario::User& u : s.m_Users)
                u.m_Flags = flags;
        });
        ASSERT_TRUE(running.Start(live, mode, {"/opt/Zandor", "enu", "-udisp"}));
    }
    CTeam* Team() { return running.console->Model()->m_team; }
    ZandorFrame* Frame() { return running.windows->Frame(); }
    CLift* LiftOf(const std::string& guid)
    {
        for (TAVRCloud::CLiftB* lift : Team()->m_LiftList)
            if (lift->m_GUID.ToString().ToStr() == guid)
                return static_cast<CLift*>(lift);
        return nullptr;
    }
    // The lift menu's "parameters" of the status view on the lift.
    void StatusViewParameters(CLift* lift)
    {
        auto* view = dynamic_cast<StatusWnd*>(Frame()->Status);
        ASSERT_NE(view, nullptr);
        view->SetCurLift(lift);
        wxCommandEvent ev(wxEVT_MENU, 30188);
        view->ProcessWindowEvent(ev);
    }
    // The next sheet of type T the console opens is filled by `fill` and closed through its
    // close box (its result kept in `result`); the sheets are counted.
    template <class T>
    void Script(std::function<void(T*)> fill)
    {
        SetDialogRunner([this, fill](wxDialog& d) {
            ++sheets;
            auto* s = dynamic_cast<T*>(&d);
            EXPECT_NE(s, nullptr);
            if (s != nullptr)
            {
                s->Show();
                Pump();
                fill(s);
            }
            result = edittest::CloseBox(d);
            return result;
        });
    }
    static bool Until(const std::function<bool()>& done) { return zandorgui::Until(done, 5000); }

    int sheets = 0;
    int result = 0;

    zandortest::TempHome home;
    zandorgui::LiveConsole live;
    zandorgui::TreeConsole running;
};

}  // namespace

TEST_F(EditEndToEnd, AnAdministratorsLiftAndTeamEditsReachTheServerAndComeBack)
{
    Connect(3, 1);
    // Settled, the console keeps the structure document parked: the edits below bring it
    // back, and what the server receives must not show it.
    CCloud* model = running.console->Model();
    ASSERT_TRUE(Until([&] { return model->XMLParked(); }));
    std::string settled;
    model->XMLSaveDispStructStr(settled);
    ASSERT_TRUE(Until([&] { return model->XMLParked(); }));
    CLift* lift = Team()->Punct(0)->Street(0)->Home(0)->Lift(0);
    const std::string guid = lift->m_GUID.ToString().ToStr();
    const std::string served = live.server->StructureDocument();
    const Attrs liftBefore = ElementAttrs(served, "LIFT", "GUID", guid);
    const Attrs teamBefore = ElementAttrs(served, "PULT", nullptr, "");
    ASSERT_FALSE(liftBefore.empty());
    ASSERT_FALSE(teamBefore.empty());

    // Every page of the lift's sheet, opened by the tree's double click.
    TavrMessageBoxScript boxes;
    Script<EditLift>([&](EditLift* s) {
        using edittest::Type;
        Type(s->m_pLiftParam->m_pName, wxString::FromUTF8("Подъезд 9"));
        Type(s->m_pLiftParam->m_pID, "L9");
        Type(s->m_pLiftParam->m_pNameLock, "Flood");
        edittest::Choose(s->m_pLiftParam->m_pTyp, 1);
        edittest::Click(s->m_pLiftParam->m_pExclStat, true);
        EXPECT_TRUE(s->SelectPage(s->m_pLUParam));
        Type(s->m_pLUParam->m_pBus[0], "9001");
        Type(s->m_pLUParam->m_pBus[1], "7");
        Type(s->m_pLUParam->m_pBus[2], "14");
        Type(s->m_pLUParam->m_pBus[3], "31");
        EXPECT_TRUE(s->SelectPage(s->m_pRefParam));
        Type(static_cast<wxComboBox*>(s->m_pRefParam->m_pRows[0]), "City council");
        Type(static_cast<wxTextCtrl*>(s->m_pRefParam->m_pRows[3]), "RN-77");
        Type(static_cast<wxComboBox*>(s->m_pRefParam->m_pRows[8]), "2019");
        Type(static_cast<wxTextCtrl*>(s->m_pRefParam->m_pRows[17]), "a note");
        EXPECT_TRUE(s->SelectPage(s->m_pNameStops));
        Type(s->m_pNameStops->m_pUnder, "1");
        s->m_pNameStops->m_pList->SetItemText(0, "-1");
        s->m_pNameStops->m_pList->SetItemText(2, "2");
        s->m_pNameStops->MarkChanged();
        EXPECT_TRUE(s->SelectPage(s->m_pVideo));
        Type(s->m_pVideo->m_pCmd, "cam %1");
        EXPECT_TRUE(s->SelectPage(s->m_pCoord));
        Type(s->m_pCoord->m_pLat, "55.5");
        Type(s->m_pCoord->m_pLong, "37.25");
        EXPECT_TRUE(s->SelectPage(s->m_pSIP));
        Type(s->m_pSIP->m_pAddr, "sip:9@pbx");
        Type(s->m_pSIP->m_pLogin, "nine");
        Type(s->m_pSIP->m_pPasswd, "Nine-9");
        boxes.Answer(wxYES);
    });
    Frame()->TreeView()->DoubleClick(TreeStruct::ItemOf(lift));
    ASSERT_EQ(sheets, 1);
    EXPECT_EQ(boxes.LastText(), "Save ?");
    EXPECT_EQ(Frame()->TreeView()->GetItemText(TreeStruct::ItemOf(lift)), toWxString(lift->AdrTree()));

    // The team's sheet from the main frame's command: General, Statistics and Storage.
    Script<EditTeam>([&](EditTeam* s) {
        EXPECT_EQ(s->m_pNotify, nullptr);
        EXPECT_EQ(s->m_pTeamSIP, nullptr);
        edittest::Type(s->m_pTeamParam->m_pTimeDriv, "75");
        EXPECT_TRUE(s->SelectPage(s->m_pStat));
        edittest::Choose(s->m_pStat->m_pInterval, 7);
        EXPECT_TRUE(s->SelectPage(s->m_pSave));
        edittest::Type(s->m_pSave->m_pDays[1], "400");
        boxes.Answer(wxYES);
    });
    wxCommandEvent command(wxEVT_MENU, FrameId::EditTeam);
    Frame()->ProcessWindowEvent(command);
    ASSERT_EQ(sheets, 2);
    EXPECT_TRUE(Team()->IsModify());

    // The team's save: the server receives exactly these attributes.
    ASSERT_TRUE(Team()->SaveAll());
    ASSERT_TRUE(Until([&] { return !live.server->UploadedStruct().empty(); }));
    const std::string sent = live.server->UploadedStruct().ToStr();
    const Attrs liftChanges = {
        {"Name", "Подъезд 9"}, {"ID", "L9"},          {"NameLock", "Flood"},      {"Typ", "1"},
        {"ExclStat", "1"},     {"SubNet", "9001"},    {"UM", "7"},                {"Slot", "14"},
        {"Addr", "31"},        {"Owner", "City council"}, {"RegNum", "RN-77"},    {"JobYear", "2019"},
        {"Comment", "a note"}, {"TotLvlUnder", "1"},  {"NameFloor", "-1;;2"},     {"VideoCmd", "cam %1"},
        {"Lat", "55.500000"},  {"Long", "37.250000"}, {"SIPAddr", "sip:9@pbx"},   {"SIPLogin", "nine"},
        {"SIPPasswd", "Nine-9"},
    };
    const Attrs liftSent = ElementAttrs(sent, "LIFT", "GUID", guid);
    EXPECT_EQ(liftSent, With(liftBefore, liftChanges));
    const Attrs teamSent = ElementAttrs(sent, "PULT", nullptr, "");
    for (const auto& [k, v] : Attrs{{"TimeDriv", "75"}, {"IntervSTAT", "1"}, {"DivIntSTAT", "2"}, {"DaySavEvents", "400"}})
        EXPECT_EQ(teamSent.count(k) ? teamSent.at(k) : "<absent>", v) << k;
    const std::set<std::string> edited = {"TimeDriv", "IntervSTAT", "DivIntSTAT", "DaySavEvents", "CRC"};
    for (const auto& [k, v] : teamBefore)
    {
        if (edited.count(k) == 0)
        {
            EXPECT_EQ(teamSent.count(k) ? teamSent.at(k) : "<absent>", v) << k;
        }
    }

    // Saved, the document is parked again and comes back as it was sent.
    ASSERT_TRUE(Until([&] { return model->XMLParked(); }));
    std::string resent;
    model->XMLSaveDispStructStr(resent);
    EXPECT_EQ(resent, sent);
    EXPECT_NE(resent, settled);

    // After a reconnect the console shows what it saved.
    ASSERT_TRUE(Until([&] { return live.server->StructureDocument() != served; }));
    running.Stop(live);
    TavrMessageBoxScript reload({wxYES});
    Connect(3, 1);
    CLift* again = LiftOf(guid);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_Name, DBString(L"Подъезд 9"));
    EXPECT_EQ(again->m_SubNet, 9001);
    EXPECT_EQ(again->m_Addr, 31);
    EXPECT_EQ(again->m_NameFloor, DBString(L"-1;;2"));
    EXPECT_EQ(again->m_SIPPasswd, DBString(L"Nine-9"));
    EXPECT_DOUBLE_EQ(again->m_Lat, 55.5);
    EXPECT_EQ(Team()->TimeDriv, 75);
    EXPECT_EQ(Team()->DivIntSTAT, 2);
    EXPECT_EQ(Team()->DaySavEvents, 400);

    // The status view's double click opens the sheet on what came back; closed untouched,
    // nothing is asked.
    auto* view = dynamic_cast<StatusWnd*>(Frame()->Status);
    ASSERT_NE(view, nullptr);
    Pump();
    const CRect r = view->RectLift(again);
    ASSERT_LT(r.left, r.right);
    boxes.Clear();
    Script<EditLift>([&](EditLift* s) {
        EXPECT_EQ(s->m_pLiftParam->m_pName->GetValue(), wxString::FromUTF8("Подъезд 9"));
        EXPECT_TRUE(s->SelectPage(s->m_pLUParam));
        EXPECT_EQ(s->m_pLUParam->m_pBus[0]->GetValue(), "9001");
        EXPECT_TRUE(s->SelectPage(s->m_pSIP));
        EXPECT_EQ(s->m_pSIP->m_pAddr->GetValue(), "sip:9@pbx");
    });
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetPosition(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    click.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(sheets, 3);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(EditEndToEnd, SettingsModeSendsTheReferenceDataAndTheStopsOnly)
{
    Connect(1, 4);
    ASSERT_TRUE(running.console->IsCustom());
    CLift* lift = Team()->Punct(0)->Street(0)->Home(0)->Lift(0);
    const std::string guid = lift->m_GUID.ToString().ToStr();
    std::string element;
    lift->XMLStr(element);
    const Attrs before = ElementAttrs(element, "LIFT", "GUID", guid);

    TavrMessageBoxScript boxes;
    Script<EditLift>([&](EditLift* s) {
        EXPECT_FALSE(s->m_pLiftParam->IsEnabled());
        EXPECT_FALSE(s->m_pSIP->IsEnabled());
        EXPECT_TRUE(s->m_pRefParam->IsEnabled());
        edittest::Type(static_cast<wxComboBox*>(s->m_pRefParam->m_pRows[2]), "Petrov");
        EXPECT_TRUE(s->SelectPage(s->m_pNameStops));
        edittest::Type(s->m_pNameStops->m_pUnder, "2");
        boxes.Answer(wxYES);
    });
    StatusViewParameters(lift);
    ASSERT_EQ(sheets, 1);

    // The frame offers the settings send; its command sends the changed lift.
    boxes.Clear();
    wxCommandEvent send(wxEVT_MENU, FrameId::CustomStruct);
    Frame()->ProcessWindowEvent(send);
    int number = 0;
    ASSERT_TRUE(Until([&] { return !live.server->UploadedProfile(number).empty(); }));
    EXPECT_EQ(number, 8);
    const Attrs sent = ElementAttrs(live.server->UploadedProfile(number).ToStr(), "LIFT", "GUID", guid);
    // The rewritten element leaves out a kind of 0 (a plain lift), as the model writes it.
    EXPECT_EQ(sent, With(before, {{"Mehan", "Petrov"}, {"TotLvlUnder", "2"}, {"Typ", ""}}));
}

TEST_F(EditEndToEnd, WorkModeOnlyShowsTheLift)
{
    Connect(2, 0);
    CLift* lift = Team()->Punct(0)->Street(0)->Home(0)->Lift(0);
    std::string element;
    lift->XMLStr(element);
    TavrMessageBoxScript boxes;
    Script<EditLift>([&](EditLift* s) {
        for (CEditPage* page : s->Pages())
            EXPECT_FALSE(page->IsEnabled());
        EXPECT_EQ(s->m_pLiftParam->m_pName->GetValue(), toWxString(lift->m_Name));
    });
    StatusViewParameters(lift);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(boxes.Count(), 0u);
    std::string after;
    lift->XMLStr(after);
    EXPECT_EQ(after, element);
    EXPECT_FALSE(lift->m_Modify);
}
