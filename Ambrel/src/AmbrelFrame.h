// The battery test tool's window: it starts the link, identifies the unit, makes sure it
// supports the battery test, asks for the test's state every 2 s, shows it in the
// toolbar's field, the voltages in the status line and the voltage curve in the client
// area, and starts or aborts a test with one button when the user may.
#pragma once

#include "BatteryRules.h"

#include "link/PellmarPult.h"
#include "ui/RefusalOnce.h"
#include "ui/ToolWindow.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

class AmbrelFrame : public wxFrame
{
public:
    static constexpr int s_IdClock = 5999;
    static constexpr int s_IdWaitWho = 6000;
    static constexpr int s_IdWaitServ = 6001;
    static constexpr int s_IdAskBatt = 6002;
    static constexpr int s_MaxTicks = 24;  // the clock gives up at the tick after this count
    static constexpr int s_AskBattMs = 2000;  // the battery's state is asked this often

    AmbrelFrame(CToolLink& link, CToolFrameHost& host, const battery::Setup& setup, const DBString& lift);
    ~AmbrelFrame() override;

    // Stops the link, keeps the window's place and size, and goes.
    bool Destroy() override;

    // The steps of the exchange; the timers and events call them, tests may too.
    void OnStart();
    void TickClock();
    void TickWaitWho();
    void TickWaitServ();
    void TickAskBatt();
    void DrainBus();
    void DrainV7();
    void NoLink();
    // The start button: aborts a running test after a question, else starts one.
    void StartStop();

    // The test results as the last battery reply gave them.
    struct Results
    {
        DBTime next;
        int state = 0;
        double uzar = 0, ustart = 0, ufinish = 0;
        int minutes = 0;
    };
    const Results& GetResults() const { return m_Results; }
    const battery::ArrSamplTest& Samples() const { return m_Samples; }
    bool IsIdentified() const { return m_Identified; }
    bool IsSupported() const { return m_Supported; }
    bool IsInProgress() const { return m_InProgress; }
    int TypeCode() const { return m_TypeCode; }
    int Ticks() const { return m_Ticks; }
    wxButton* StartButton() const { return m_Start; }
    wxTextCtrl* StateField() const { return m_State; }
    wxTimer& Timer(int id);
    // The status line as ReDraw writes it.
    wxString StatusText() const;

    virtual void OnDraw(wxDC& dc);

private:
    void SendWho();
    void SendServ();
    void SendAskBatt();
    void SendCommand(int command);
    void Record(const battery::Record& r);
    void Refuse(unsigned short text);
    // The box with `shown` as it is; the window goes once it is answered.
    void Refuse(const wxString& shown);
    void ReDraw();
    void SetTitleText(const wxString& extra = wxString());
    void OnPaint(wxPaintEvent& event);
    void OnDeviceMes(const CMes& mes);
    void OnSlotMes(const CMes& mes);
    void OnV7Reply(const CPackV7& pack);
    battery::typMode Mode() const { return m_Setup.mode; }

    CToolLink& m_Link;
    CToolFrameHost& m_Host;
    battery::Setup m_Setup;
    DBString m_Lift;
    CPellmarPult m_Pult;
    wxTimer m_Clock, m_WaitWho, m_WaitServ, m_AskBatt;
    wxButton* m_Start = nullptr;
    wxTextCtrl* m_State = nullptr;
    bool m_Identified = false, m_Supported = false, m_InProgress = false;
    int m_Ticks = 0;
    // Battery asks sent since the unit's last record.
    int m_BattAsks = 0;
    int m_TypeCode = 12;
    DBString m_Title;
    battery::ArrSamplTest m_Samples;
    Results m_Results;
    bool m_Destroying = false;
    CRefusalOnce m_Refusal;  // the refusal's box shown once
};
