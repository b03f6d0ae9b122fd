// Shared pieces of the lift menu and launcher tests: a small structure, a console host
// with settable connection values and dialogs that record what was opened.
#pragma once

#include "lift/LiftDialogs.h"
#include "lift/LiftHost.h"
#include "service/StdLiftDialogs.h"
#include "test_model_support.h"

#include <string>
#include <vector>

namespace lifttest {

// Street "Lenina": house "5" with lift 1001 (node 1234, a key, floors, 1 level below) and
// lift 1002 (its own position, a three-letter ID); house "7" without coordinates with lift
// 1003 on the bus (1:2:3:4). Lifts 1001 and 1002 belong to group 1, lift 1003 to group 3.
inline const char* const s_Structure = R"(<?xml version="1.0" encoding="UTF-8"?>
<PULT Name="Team" IdDB="77" CRC="1" AdrLift="1">
  <DISP Name="Room" IdDB="1" TypViewLift="6">
    <STREET Name="Lenina" IdDB="10">
      <HOME Name="5" IdDB="100">
        <LIFT Name="1" ID="7" IdDB="1001" GUID="11111111111111111111111111111111" Typ="0" Access="1" InsContr="1" Ident="1234" Key="00112233445566778899AABBCCDDEEFF" NameFloor="-1;1;2" TotLvlUnder="1"/>
        <LIFT Name="2" ID="ЛБ7" IdDB="1002" GUID="22222222222222222222222222222222" Typ="0" Access="1" InsContr="1" Lat="55.75" Long="37.61"/>
      </HOME>
      <HOME Name="7" IdDB="101">
        <LIFT Name="3" ID="ab" IdDB="1003" GUID="33333333333333333333333333333333" Typ="0" Access="4" InsContr="1" SubNet="1" UM="2" Slot="3" Addr="4"/>
      </HOME>
    </STREET>
  </DISP>
</PULT>
)";

class FakeLiftHost : public CLiftHost
{
public:
    int mode = 2;
    bool custom = false;
    bool serviceRequest = false;
    int relayPort = 40123;
    std::string serverAddr = "::ffff:10.0.0.1";
    int unitPort = 0;
    int busUnitPort = 0;
    std::string cloudHost = "cloud.example";
    bool multiLine = false;
    std::string structFile = "/home/op/TAVR/etc/Zandor/srv_op.xml";
    std::vector<std::string> maps;

    FakeLiftHost() { CLiftHost::Set(this); }
    ~FakeLiftHost() override { CLiftHost::Set(nullptr); }

    int Mode() override { return mode; }
    bool IsCustom() override { return custom; }
    bool EnableServiceRequest() override { return serviceRequest; }
    int RelayPort() override { return relayPort; }
    std::string ServerAddress() override { return serverAddr; }
    int UnitPort() override { return unitPort; }
    int BusUnitPort() override { return busUnitPort; }
    std::string CloudHost() override { return cloudHost; }
    bool MultiLineMonitor() override { return multiLine; }
    std::string NameFileStruct() override { return structFile; }
    wxWindow* MainFrame() override { return nullptr; }
    void ShowOnMap(double lat, double lon) override
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.7f,%.7f", lat, lon);
        maps.push_back(buf);
    }
};

// Dialogs that record their calls ("name liftId") and answer from settings.
class RecordingDialogs : public CStdLiftDialogs
{
public:
    std::vector<std::string> calls;
    int editResult = s_IdOk;
    int memberResult = s_IdOk;
    unsigned memberMask = 0;
    unsigned memberGiven = 0;

    RecordingDialogs() { CLiftDialogs::Set(this); }
    ~RecordingDialogs() override { CLiftDialogs::Set(nullptr); }

    int EditLift(wxWindow*, int mode, CLift& l) override
    {
        return Call("EditLift" + std::to_string(mode), l.m_IdDB), editResult;
    }
    int DrivLift(wxWindow*, CLift& l) override { return Call("DrivLift", l.m_IdDB); }
    int SelEvent(CLift& l, wxWindow*) override { return Call("SelEvent", l.m_IdDB); }
    int GrafStatictic(CLift& l, wxWindow*) override { return Call("GrafStatictic", l.m_IdDB); }
    int AudioPlayer(CLift& l, wxWindow*) override { return Call("AudioPlayer", l.m_IdDB); }
    int OperMsg(wxWindow*, int id) override { return Call("OperMsg", id); }
    int ServiceRequest(wxWindow*, CLift& l) override { return Call("ServiceRequest", l.m_IdDB); }
    int ListCustomSost(TAVRCloud::CTabStateB&, const DBString& title, wxWindow*) override
    {
        return Call("ListCustomSost " + title.ToStr(), 0);
    }
    int DialOut(TAVRCloud::CTabOutB&, const DBString& title, wxWindow*) override
    {
        return Call("DialOut " + title.ToStr(), 0);
    }
    int DialListIntercom(TAVRCloud::CTabTermDevB&, wxWindow*) override { return Call("DialListIntercom", 0); }
    int DialListTerm(CLift& l, wxWindow*) override { return Call("DialListTerm", l.m_IdDB); }
    int DialMemberGroup(unsigned& mask, wxWindow*) override
    {
        Call("DialMemberGroup", static_cast<int>(mask));
        memberGiven = mask;
        if (memberResult == s_IdOk)
            mask = memberMask;
        return memberResult;
    }

private:
    int Call(const std::string& name, int id)
    {
        calls.push_back(name + " " + std::to_string(id));
        return s_IdOk;
    }
};

// Holds the string tables, a temporary HOME, both hosts and the structure.
class LiftFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modeltest::LoadTables();
        root = modeltest::Load(s_Structure);
        l1 = root->FindLift(1001);
        l2 = root->FindLift(1002);
        l3 = root->FindLift(1003);
        ASSERT_TRUE(l1 && l2 && l3);
    }
    void TearDown() override
    {
        root.reset();
        CCloud::s_Main = nullptr;
        zandortest::ResetStringTables();
    }
    // Grants `right` in group 1 (lifts 1001 and 1002).
    void Grant(int right) { host.rights[right] |= 1u; }

    zandortest::TempHome home;
    modeltest::RecordingHost host;
    FakeLiftHost liftHost;
    std::unique_ptr<CCloud> root;
    CLift* l1 = nullptr;
    CLift* l2 = nullptr;
    CLift* l3 = nullptr;
};

}  // namespace lifttest
