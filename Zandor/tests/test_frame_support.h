// A frame host that records what the main frame and its event pump ask of the application,
// over a model loaded from the frame fixture.
#pragma once

#include "ZandorArgs.h"
#include "ZandorStrings.h"
#include "cmodel/CloudStrPult.h"
#include "FrameHost.h"
#include "journal/JourFile.h"
#include "common/EventQueue.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"

#include <memory>
#include <string>
#include <vector>

namespace frametest {

// Lets tests run frame code against a real model without a window. LoadTables fills the string
// tables, LoadFixture builds the model from XML, and RecordingFrameHost owns that model beside the
// queue, pending calls and journal. Code under test reaches them through IFrameHost, whose getters
// answer from public fields set by the test, while requests end up in counters and vectors it
// inspects afterwards. The host does not call LoadTables, so a test that compares texts calls it
// first.
inline void LoadTables()
{
    // The reset stands before the loaders, so it cannot undo what they register.
    zandortest::ResetStringTables();
    TAVRLib_rc();
    TAVRDbLib_rc();
    TAVRUiLib_rc();
    TAVRLibENU_rc();
    TAVRDbLibENU_rc();
    TAVRUiLibENU_rc();
    Zandor_rc();
    ZandorENU_rc();
    // English texts, as with "enu".
    g_StringENU = true;
}

inline std::unique_ptr<CCloud> LoadFixture()
{
    auto root = std::make_unique<CCloud>();
    root->XMLLoadDispStructStr(zandortest::ReadFile(std::string(TAVR_TEST_DATA) + "/frame/struct.xml"));
    // SetStruct runs on the team, so it has to follow the XML load; a load that yields no team
    // skips it and the model is still returned.
    if (root->m_team != nullptr)
        root->m_team->SetStruct();
    return root;
}

class RecordingFrameHost : public IFrameHost
{
public:
    // ---- settings
    int mode = 2;
    CZandorArgs args;
    int callsPending = 0;
    bool serviceRequests = false;
    bool liftsChanged = false;
    // Zeroed at the start. RightMasks hands out this very array, so masks written by the code
    // under test can be read here.
    unsigned rights[s_RightCount] = {};
    std::string nameFileStruct;
    bool canNewError = true;
    CLift* openLift = nullptr;  // the lift the control dialog drives
    CLift* curLift = nullptr;
    int unanswered = 0;
    std::time_t lastSend = 0;
    bool serverClosed = false;
    DBString staleMark;

    // ---- owned containers
    std::unique_ptr<CCloud> model;
    CInpEventQueue queue;
    PendingCalls pending;
    CJourFile journal;
    CLiftWarn warn;

    // ---- what was asked
    std::vector<std::string> calls;
    std::vector<std::string> log;
    std::vector<std::string> popups;
    std::vector<std::string> logMes;  // "flags,icon,lift,num,text"
    int createFrame = 0;
    std::vector<int> clrConnect;
    int sentEmpty = 0;
    int addItem = 0;
    std::vector<std::pair<int, int>> sound;
    bool closing = false;
    std::vector<std::string> played;
    int masksChanged = 0;
    int openNewErr = 0;

    // The model is built in the initializer list, so its team exists when the journal receives the
    // pointer. The model is also declared before the journal and is therefore destroyed after it.
    RecordingFrameHost() : model(LoadFixture()) { journal.SetTeam(model->m_team); }

    CLift* Lift(int id) { return model->FindLift(id); }

    int Mode() const override { return mode; }
    void SetMode(int m) override { mode = m; }
    const CZandorArgs& Args() const override { return args; }
    int CallsPending() const override { return callsPending; }
    bool ServiceRequests() const override { return serviceRequests; }
    bool LiftsChanged() const override { return liftsChanged; }
    void SetLiftsChanged(bool c) override { liftsChanged = c; }
    std::string NameFileStruct() const override { return nameFileStruct; }
    std::string PathEtcRoot() const override { return "/etc/TAVR/Zandor/"; }
    void RightMasksChanged() override { ++masksChanged; }
    // There is no pool here, so code run over this host has to cope with null.
    PoolThread* Pool() override { return nullptr; }
    unsigned* RightMasks() override { return rights; }
    CCloud* Model() override { return model.get(); }
    CInpEventQueue* Queue() override { return &queue; }
    PendingCalls* Pending() override { return &pending; }
    CJourFile* Journal() override { return &journal; }
    CLiftWarn* Warn() override { return &warn; }
    int Unanswered() override { return unanswered; }
    std::time_t LastSend() override { return lastSend; }
    // Only counts: lastSend and unanswered keep their values, so a test that plays through time
    // moves them itself.
    void SendEmpty() override { ++sentEmpty; }
    bool ServerClosed() override { return serverClosed; }
    DBString StaleMark() override { return staleMark; }
    int asked = 0;
    void AskStatus() override { ++asked; }
    DBString User() override { return DBString(L"op"); }
    void SetClosing() override { closing = true; }
    void LogPut(const DBString& t) override { log.push_back(t.ToStr()); }
    // Joins text, kind and number with bars: "Stop", false, 5 is kept as "Stop|plain|5".
    void InfoMsg(const DBString& t, bool e, int s) override
    {
        popups.push_back(t.ToStr() + "|" + (e ? "err" : "plain") + "|" + std::to_string(s));
    }
    bool IsCanNewError(CLift*) override { return canNewError; }
    // Compares pointers, not ids. Null never counts as open, even while openLift is null too.
    bool TestOpenLift(CLift* l) override { return l != nullptr && l == openLift; }
    // The requests that go into calls share one vector, so their relative order can be checked;
    // those with their own counter or list are missing from that order.
    void SetSostLift() override { calls.push_back("SetSostLift"); }
    void UpdatePic() override { calls.push_back("UpdatePic"); }
    void UpdateLvl() override { calls.push_back("UpdateLvl"); }
    // The id is read from the lift, so the pointer must not be null; id 12 gives "ReDrawLevelGGS
    // 12".
    void ReDrawLevelGGS(CLift* l) override { calls.push_back("ReDrawLevelGGS " + std::to_string(l->m_IdDB)); }
    void ReSetIcon(CLift* l) override { calls.push_back("ReSetIcon " + std::to_string(l->m_IdDB)); }
    void AddItem() override { ++addItem; }
    CLift* CurLift() override { return curLift; }
    void SetCurLift(CLift* l) override { curLift = l; }
    void SoundPut(int a, int b) override { sound.emplace_back(a, b); }
    void OpenNewErr() override { ++openNewErr; }
    void DialDrivLift(CLift* l) override { calls.push_back("DialDrivLift " + std::to_string(l->m_IdDB)); }
    void PlaySoundAsync(const std::string& path) override { played.push_back(path); }
    // The text goes last, so commas inside it leave the four numbers readable: 1, 5, 12, 3, "Door"
    // becomes "1,5,12,3,Door". The device state is not recorded, and the caller is told true each
    // time.
    bool PutLogMes(int flags, int icon, int lift, int num, const DBString& text, const CSostDev&) override
    {
        logMes.push_back(std::to_string(flags) + "," + std::to_string(icon) + "," + std::to_string(lift) + "," +
                         std::to_string(num) + "," + text.ToStr());
        return true;
    }
    // Nothing is queued, so no frame creation follows later; the test sees just the count.
    void PostCreateFrame() override { ++createFrame; }
    void PostClrConnect(int reason) override { clrConnect.push_back(reason); }
    void TestMicrofon(wxWindow*) override { calls.push_back("TestMicrofon"); }
};

}  // namespace frametest
