// The only window of the memory image tool, and the transfer it runs: identification of
// the device, save of its memory to an image file and load of a file into it, on a worker
// of the application's pool that reaches the window only through thread-safe calls.
#pragma once

#include "DeviceSilence.h"
#include "OneDevPult.h"
#include "ThreadSafeCtrl.h"
#include "ToolThread.h"

#include "bus/Mes.h"
#include "text/DBString.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include <wx/frame.h>

class CPackMes;
struct CSorvaneOpt;

// The one-device structure with the program's link.
class CSorvixPult : public COneDevPult
{
public:
    bool Connect();
    void Put(CPult* pult, CPackMes& packet) override;
    void PutNoIdent(CPult* pult, CPackMes& packet) override;
    void Disconnect();
};

class SorvaneFrame : public wxFrame
{
public:
    enum typAsk : int { askNone = 0, askIdent = 1, askSave = 2, askLoad = 3 };

    // Waits of one request (ms); tests shorten them.
    static int s_WaitMs;
    // The longest a request goes unanswered before the job ends.
    static int s_HorizonMs;
    static int s_IdentMs;
    // Called on the worker each time it has cleared the answer event for a word or block
    // request, before that request goes out; tests hold the worker there while a late
    // answer lands.
    static std::function<void()> s_OnReset;

    SorvaneFrame();
    // Closes the window as its Close does: the boxes open over it end as their Cancel would.
    bool Destroy() override;
    // The tool's end that the relay decides (it closed the link or stopped answering): see
    // Ended.
    void Leave();

    wxString BegTitle() const;
    void SafeSetLabel(const wxString& text);

    // The window's save and load after their file dialogs (the path chosen).
    void StartSave(const std::string& path);
    void StartLoad(const std::string& path);
    bool IsRunning() { return m_Thread.IsStart(); }

    static bool IsKSL(int kind);
    static bool IsKSLEth(int kind);
    // File names and filters.
    std::string ProposedName() const;
    wxString Filter(bool save) const;

    ButtonThreadSafe* m_BtnGet = nullptr;
    ButtonThreadSafe* m_BtnPut = nullptr;
    CSorvixPult m_Pult;
    std::string m_VersText;
    unsigned short m_VersWord = 0;
    unsigned short m_ActivMark = 0;
    unsigned char m_Mac[6] = {};

private:
    static bool AskLift(void* arg);
    void Run();
    void Identify();
    void Save();
    void Load();
    void EndRun();
    void Header(bool save);

    void AwaitLB(int index, bool isShort);
    void AwaitKSL(int offset, int count);
    bool Answered();
    unsigned short WordVal();
    void SendGetLB(int index);
    void SendPutLB(int address, unsigned char value);
    void WaitAnswLB(const DBString& text, bool write);
    void SendGetKSL(int offset);
    void SendPutKSL(int offset, int count);
    void WaitAnswKSL(const DBString& text, bool write);
    void Stop();
    void WaitGGS();
    void SendMac();
    void WaitIdent();
    void SetEventAsk() { m_EvAsk.Set(); }
    void MngMsg(const CMes& mes);
    int AskQuestion(const wxString& text, long style);

    void OnClose(wxCloseEvent& e);
    void OnAbout(wxCommandEvent& e);
    void OnQuit(wxCommandEvent& e);
    void OnSetLabel(wxCommandEvent& e);
    void OnExistsPack(wxCommandEvent& e);
    void OnStart(wxCommandEvent& e);
    void OnMngPack(wxCommandEvent& e);
    void OnNoLink(wxCommandEvent& e);
    // Who the tool's unit is, from its command line.
    static devsilence::ToolPeer SilentPeer(const CSorvaneOpt& o);
    void OnBnClickedGetNvram(wxCommandEvent& e);
    void OnBnClickedPutNvram(wxCommandEvent& e);
    // The unit's links busy, the relay full or the unit lost (text id): told at once, then
    // the end.
    void Busy(int id);
    // The peer ended the link (`text` says who; `silent`: it stopped answering): the link and
    // the worker stop, the text goes to the log and, when the end cuts short a box or a
    // transfer, to the person once the open boxes are answered; then the window goes.
    void Ended(const DBString& text, bool silent);
    // "No link with the device", and who closed it.
    DBString Closed() const;
    // The V7 links stop without telling the unit (it ended or refused the link itself).
    void StopLinks();
    // Stops the worker and the link now; the window goes once no modal loop runs, the open
    // ones ended first when `endBoxes` (the person closes it), else left to be answered.
    // `told`, when not empty, is shown in an error box over the window before it goes.
    void End(bool endBoxes, const DBString& told = DBString());
    // `text`, then who was silent (the unit, or the starter's relay itself) and what to check.
    DBString Silent(const DBString& text) const;
    // Ends the worker's run with a unit that did not answer.
    [[noreturn]] void FailSilent(const DBString& text);

    std::string m_FileName;
    std::atomic<int> m_AwTyp{-1}, m_AwAsk{-1}, m_AwIndex{0}, m_AwCount{0};
    std::atomic<bool> m_AwShort{true};
    // What is awaited and what came for it: the worker stores the one, the window thread
    // fills the other, both under this lock, so an answer is matched against the request
    // that is in flight at that moment and never against the one before.
    std::mutex m_AwMutex;
    bool m_AwGot = false;  // the awaited answer has come
    unsigned short m_WordVal = 0;
    unsigned char m_Answ[32] = {};  // the data of the awaited block read
    // The block to write: the worker's alone, so no answer can change what goes out.
    unsigned char m_Block[32] = {};
    unsigned char m_ByteVal = 0;
    std::atomic<int> m_Kind{askNone};
    std::atomic<bool> m_Faulty{false}, m_Stop{false}, m_Undecod{false}, m_GgsBusy{false};
    std::atomic<bool> m_Closing{false};
    // The worker's run ends with a unit that did not answer; a box told a silent unit
    // (the worker's or the lost link's: one of them is shown).
    std::atomic<bool> m_SilentFail{false}, m_SilenceTold{false};
    // A line controller answered the identification: the worker is to ask for its MAC.
    std::atomic<bool> m_MacWanted{false};
    CToolEvent m_EvAsk, m_EvGGS;
    std::mutex m_TitleMutex;
    Thread m_Thread;
    bool m_KeepMac = false;
    DBString m_HeaderText;

    wxDECLARE_EVENT_TABLE();
};
