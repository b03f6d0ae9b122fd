// The terminal devices of one lift unit of the extended line (intercom panels, voice and
// video converters, adapters of inputs and outputs, access identifiers and the like),
// found over a V7 link of the console's own straight to the unit: the dialog asks every
// device of the unit to identify itself and lists those that answer; the list starts the
// firmware programmer and the battery test for a device.
//
// The link's receiver and sender run on the console's pool; they hand packets to the
// window thread through a queue and posted events and never touch a window. The dialog
// stops its link before it ends, and its device set stays readable until it is destroyed.
#pragma once

#include "text/DBString.h"
#include "v7/PackV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CLift;
class IServiceHost;
struct CLaunchCmd;

namespace service {

// One terminal device: its number on the unit (1..255), its kind and its firmware version
// (bits 0-7 major x 10 + minor, bits 8-15 the build).
struct CTermDev
{
    int number = 0;
    int kind = 0;
    int version = 0;

    // "%d.%d.%d".
    static wxString VersionText(int version);
};

// The devices found, by number, under a recursive lock.
class CTermDevArray
{
public:
    // True when the set changed (a new device, or another kind or version).
    bool HandlingWho(int number, int kind, int version);
    bool Find(int number) const;
    int Size() const;
    void Clear();
    // The devices in ascending number.
    std::vector<CTermDev> Items() const;

private:
    mutable std::recursive_mutex m_Lock;
    std::map<int, CTermDev> m_Devs;
};

// How the dialog reads the unit's packets (plain rules, tested on packets).
struct CTermRules
{
    // The identification request to every device of the unit (node, 255).
    static CPackV7 WhoRequest(const CIdentV7& from, int node);
    // A refusal of the link: its reason 1 (all links busy) or 7 (identity not valid);
    // 0 for any other packet or reason.
    static int Refusal(const CPackV7& pack);
    // An identification answer (data, type 3, ask kind 0, from the unit).
    static bool IsWhoAnswer(const CPackV7& pack);
    // The unit's own answer: its model and firmware for the title.
    static DBString UnitTitle(int node, const CPackV7& pack, bool english);
    // A device's answer: its kind and version.
    static int Kind(const CPackV7& pack);
    static int Version(const CPackV7& pack);
};

class CDialListTerm;

// The timing of the terminal-device dialog and its link.
struct CTermTiming
{
    int tickMs = 1000;    // one tick of the wait for the unit
    int repeatMs = 200;   // the pause between the three requests
    int resendMs = 2000;  // the link's repeat of an unacknowledged packet
};

// The reports of the link and its socket: lines of the console's error log; a failure with
// a system error is also posted to the dialog, which shows it. The packets go to the error
// log too, each line with its direction and the unit of its link.
class CTermSink : public ILinkSink
{
public:
    explicit CTermSink(CDialListTerm& dialog) : m_Dialog(dialog) {}
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int error) override;
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override;
    // The line with the function and the number; the dialog tells it in the person's words.
    void BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port) override;
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}
    void LogPutOf(typRec rec, const CIdentV7* node, const in6_addr& addr, int port, const unsigned char* data,
                  int length) override;

private:
    CDialListTerm& m_Dialog;
};

// The link to the unit: queue, send window, repeats.
class CSendNet : public CSendV7
{
public:
    CSendNet(CDialListTerm& dialog, BasePoolThread* pool) : CSendV7(pool), m_Dialog(dialog) {}
    ~CSendNet() override;
    void IsNoLink() override;
    CReceivV7* GetReceiv() override;

private:
    CDialListTerm& m_Dialog;
};

// The socket: decoding with the lift's key (or the cloud channel), the unit's packets to the
// dialog's queue.
class CReceivNet : public CReceivV7
{
public:
    CReceivNet(CDialListTerm& dialog, BasePoolThread* pool) : CReceivV7(pool), m_Dialog(dialog) {}
    ~CReceivNet() override;
    void HandlingData(const CPackV7& pack, const CSendV7* link) override;
    CSendV7* GetSend(const CIdentV7& node) override;
    bool ConnReset(const wchar_t* text, int error) override;
    bool ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud) override;

private:
    CDialListTerm& m_Dialog;
};

class CListTerm : public wxListCtrl
{
public:
    static constexpr int s_Refresh = 30247;
    static constexpr int s_LoadIdrex = 30155;
    static constexpr int s_LoadBattery = 30183;

    explicit CListTerm(CDialListTerm* dialog);
    void Init();
    // Rebuilds the rows from the dialog's device set, in ascending number.
    void FillRows();

    // What a right press at the point offers, the row under it chosen (ids; a command the
    // user holds no right for is left out).
    std::vector<int> MenuAt(const wxPoint& point);
    std::vector<int> MenuForRow(long row);
    void Command(int id);
    using wxListCtrl::Command;
    int Chosen() const { return m_Chosen; }

    // The command lines of the tools for the chosen device, with the key in their
    // environment.
    CLaunchCmd IdrexCmd() const;
    CLaunchCmd BatteryCmd() const;

private:
    void OnRButtonDown(wxMouseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void StartTool(const CLaunchCmd& cmd, int right);

    CDialListTerm* m_Dialog;
    int m_Chosen = -1;
};

class CDialListTerm : public wxDialog
{
public:
    static constexpr int s_WaitTimer = 6000;
    static constexpr int s_MaxTicks = 12;

    CDialListTerm(CLift& lift, wxWindow* parent, IServiceHost& host);
    ~CDialListTerm() override;

    // A new identification pass: the set emptied, three requests, the wait restarted.
    void Identify();

    const CTermDevArray& Devices() const { return m_Devices; }
    CLift& Lift() { return m_Lift; }
    IServiceHost& Host() { return m_Host; }
    CSendNet& Sender() { return m_Send; }
    CListTerm* List() { return m_pList; }
    bool IsLinked() const { return m_Linked; }
    // Whether the link to the unit came up at all (the device set then says who answered).
    bool WasLinked() const { return m_WasLinked; }

    // The timing of the dialog and its link; tests shorten it before a dialog is built.
    static inline CTermTiming s_Timing;

    // Used by the link's threads (any thread): a packet of the unit for the window thread,
    // a lost link, an error to show.
    void QueuePacket(const CPackV7& pack);
    void PostNoLink();
    void PostError(const DBString& text);

private:
    friend class CReceivNet;
    friend class CSendNet;

    void OnStartDialog(wxCommandEvent& event);
    void OnMngPack(wxCommandEvent& event);
    void OnNoLink(wxCommandEvent& event);
    void OnShowError(wxCommandEvent& event);
    void OnWaitAnswerTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void StopLink();
    // Shows the text (warning icon) and ends the dialog.
    void EndWith(int textId);

    CLift& m_Lift;
    IServiceHost& m_Host;
    CListTerm* m_pList = nullptr;
    CTermSink m_Sink{*this};
    CSendNet m_Send;
    CReceivNet m_Receiv;
    std::mutex m_QueueLock;
    std::deque<CPackV7> m_Queue;
    CTermDevArray m_Devices;
    int m_Count = 0;
    wxTimer m_Wait;
    CKeySys m_Key;
    int m_Node = 0;
    bool m_Linked = false;
    bool m_WasLinked = false;
    bool m_Ending = false;
};

}  // namespace service
