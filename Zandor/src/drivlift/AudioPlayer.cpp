/*
 * Lists a lift's recorded talks for a chosen period and plays or exports one of them. Select asks
 * the host for the period, and the list rebuilds its rows from the stored replies. Pressing a row
 * loads that talk into the list's public fields, which playing, exporting, the gauge and the stop
 * request then read. A recording starts its engine first and then asks the server for the sound; a
 * half-second timer follows the engine until it ends and puts the play picture back.
 */
#include "drivlift/AudioPlayer.h"
#include "ZandorPopup.h"
#include "ui/MenuKeys.h"

#include "cmodel/CloudStrPult.h"
#include "drivlift/DialogArt.h"
#include "drivlift/DrivLiftRules.h"
#include "journal/DatePicker.h"
#include "voice/PlayWav.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "text/StringTable.h"
#include "ui/FileFilter.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "ui/WindowFit.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// The path is written on OK alone, so a cancelled dialog leaves the caller's string as it was.
bool AskFileDialog(wxWindow* parent, const wxString& folder, const wxString& name, wxString& path)
{
    // The table's text is the filter ("Sound files(*.wav)|*.wav||"); the dialog is titled as
    // what it does, "Save", as every other save dialog of the system is.
    const TavrFileFilter filter = TavrFileFilterFromTable(_W_(35003));
    wxFileDialog dlg(parent, _W_(25035), folder, name, filter.wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    StandardDialogFit fit(parent);
    if (dlg.ShowModal() != wxID_OK)
        return false;
    path = dlg.GetPath();
    return true;
}

struct Reply
{
    // record is the talk number, value the number used in the export name, and packs the frame
    // count behind both the length column and the gauge.
    int record = 0, value = 0, value2 = 0, packs = 0;
    DBTime start;
};

bool ReadReply(CMesDisp mes, Reply& r)
{
    return mes.Parse_ParSaveVoice(r.record, r.start, r.value, r.value2, r.packs);
}

}  // namespace

CListVoice::AskFile CListVoice::s_AskFile = &AskFileDialog;

void CListVoice::SetAskFile(AskFile ask)
{
    // An empty function brings the real dialog back, so s_AskFile can be called without a check.
    s_AskFile = ask ? std::move(ask) : AskFile(&AskFileDialog);
}

// ---- the list --------------------------------------------------------------------------

CListVoice::CListVoice(CAudioPlayer* player, IAudioPlayerHost& host)
    : wxListCtrl(player, wxID_ANY, wxDefaultPosition, wxSize(280, 200),
                 wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_Player(player), m_Host(host)
{
    InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 192);
    InsertColumn(1, wxString(), wxLIST_FORMAT_LEFT, 64);
    Bind(wxEVT_RIGHT_DOWN, &CListVoice::OnRButtonDown, this);
    Bind(wxEVT_LEFT_DOWN, &CListVoice::OnLButtonDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CListVoice::OnLButtonDblClk, this);
    Bind(wxEVT_MENU, &CListVoice::OnPlay, this, s_MenuPlay);
    Bind(wxEVT_MENU, &CListVoice::OnExport, this, s_MenuExport);
}

wxString CListVoice::LengthText(int frames)
{
    // Whole seconds, rounded down: 99 frames give 1188 / 100 = 11, shown as 00:11, and 500 frames
    // give 60, shown as 01:00.
    const int seconds = frames * 12 / 100;
    return wxString::Format(wxT("%02d:%02d"), seconds / 60, seconds % 60);
}

wxString CListVoice::ExportName(int exportNumber, const DBTime& start)
{
    // Talk 42 begun on 5 March 2024 at 14:07:09 becomes G0000042_20240305140709.wav.
    return wxString::Format(wxT("G%07d_%04d%02d%02d%02d%02d%02d.wav"), exportNumber, start.Year(), start.Mon(),
                            start.Day(), start.Hour(), start.Min(), start.Sec());
}

void CListVoice::ReInit()
{
    DeleteAllItems();
    m_Store = m_Host.Selection();
    long row = 0;
    // Walks the map backwards, so the highest talk number is on top. An unreadable reply is passed
    // over without advancing the row, which keeps the rows contiguous.
    for (auto it = m_Store.rbegin(); it != m_Store.rend(); ++it)
    {
        Reply r;
        if (!ReadReply(it->second, r))
            continue;
        InsertItem(row, toWxString(r.start.DatTimString()));
        SetItem(row, 1, LengthText(r.packs));
        // The row carries its map key; ReadRow finds the reply by it and SetProcessed the row.
        SetItemData(row, it->first);
        ++row;
    }
}

bool CListVoice::ReadRow(long row, bool all)
{
    if (row < 0 || row >= GetItemCount())
        return false;
    auto it = m_Store.find(static_cast<int>(GetItemData(row)));
    Reply r;
    // Parsing goes into a local, so a failed read leaves the previously chosen talk's fields
    // untouched.
    if (it == m_Store.end() || !ReadReply(it->second, r))
        return false;
    m_Current = r.record;
    m_Frames = r.packs;
    // The start time and export number serve the export name alone. The menu that offers the
    // export opens after a read with all set.
    if (all)
    {
        m_Start = r.start;
        m_ExportNumber = r.value;
    }
    return true;
}

// True while either of the host's engines runs. The list then ignores left presses and opens no
// menu, so no second recording is started over the first.
bool CListVoice::Busy()
{
    return m_Host.Player().IsRun() || m_Host.Writer().IsRun();
}

void CListVoice::SetProcessed()
{
    for (long row = 0; row < GetItemCount(); ++row)
        if (static_cast<int>(GetItemData(row)) == m_Current)
        {
            SetItemBackgroundColour(row, wxColour(192, 255, 255));
            // The text colour is set along with the pale fill, so the row stays readable where the
            // theme's own text is light.
            SetItemTextColour(row, *wxBLACK);
            return;
        }
}

void CListVoice::OnRButtonDown(wxMouseEvent& event)
{
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    // HitTest gives -1 for a press outside the rows.
    if (row < 0)
        return;
    SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (!ReadRow(row, true) || Busy())
        return;
    m_Player->SetPlay();
    wxMenu menu;
    menu.Append(s_MenuPlay, _W_(29006));
    menu.Append(s_MenuExport, _W_(29007));
    AssignMnemonics(&menu);
    CZandorPopup::Popup(this, menu, event.GetPosition());
}

void CListVoice::OnLButtonDown(wxMouseEvent& event)
{
    if (Busy())
        return;
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    if (row < 0)
        return;
    SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Playing needs just the talk number and the frame count, so the short read is enough here.
    if (!ReadRow(row, false))
        return;
    m_Player->SetPlay();
}

void CListVoice::OnLButtonDblClk(wxMouseEvent& event)
{
    if (Busy())
        return;
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    if (row < 0)
        return;
    SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (!ReadRow(row, false))
        return;
    wxCommandEvent ev;
    OnPlay(ev);
}

bool CListVoice::AskRecording(int save, const std::function<void()>& start, const std::function<void()>& stop)
{
    try
    {
        // The engine runs before the request goes out, so it is ready when the sound arrives. An
        // ErrorXML from the start and a refused send end in the same handler, so stop must also
        // cope with an engine whose start failed.
        start();
        CMesDisp get;
        get.Create_GetSaveVoice(m_Current, save);
        if (!m_Host.SendMes(get))
            throw ErrorXML(34118);
    }
    catch (ErrorXML& e)
    {
        stop();
        m_Host.PutErr(e.m_Text, e.m_Code, true);
        return false;
    }
    // Reached once the request is sent, not once sound has come; the caller starts the progress
    // timer next.
    m_Player->SetStop();
    return true;
}

void CListVoice::OnPlay(wxCommandEvent&)
{
    // 0 is the initial value and means that no row has been read yet.
    if (m_Current == 0)
        return;
    SetProcessed();
    PlayWav& player = m_Host.Player();
    // Named strings keep the buffers behind c_str() alive while the lambda passes them to the
    // player.
    const std::string out = m_Host.PlaybackDevice(), in = m_Host.CaptureDevice();
    if (!AskRecording(0, [&] { player.Start(out.c_str(), in.c_str()); }, [&] { player.Stop(); }))
        return;
    m_Player->StartProgressPlay();
}

void CListVoice::OnExport(wxCommandEvent&)
{
    if (m_Current == 0)
        return;
    wxString path;
    // The path is settled before anything is marked, started or sent, so cancelling has no effect
    // on the list or the server.
    if (!s_AskFile(this, wxString::FromUTF8(m_Host.ExportFolder()), ExportName(m_ExportNumber, m_Start), path))
        return;
    SetProcessed();
    SaveWav& writer = m_Host.Writer();
    if (!AskRecording(1, [&] { writer.Start(path.utf8_string()); }, [&] { writer.Stop(); }))
        return;
    m_Player->StartProgressSave();
}

// ---- the dialog ------------------------------------------------------------------------

CAudioPlayer::CAudioPlayer(CLift* lift, wxWindow* parent, IAudioPlayerHost& host)
    : wxDialog(parent, wxID_ANY, _W_(35004) + toWxString(lift->RAdr()), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      PlayTimer(this, s_PlayTimer), SaveTimer(this, s_SaveTimer), m_Lift(lift), m_Host(host)
{
    // The dialog opens on a period ending now, with an empty list: nothing is asked of the server
    // until Select is pressed.
    m_To = DBTime::CurDateTime();
    m_From = m_To - 30;

    auto* top = new wxBoxSizer(wxVERTICAL);
    List = new CListVoice(this, host);
    top->Add(List, 1, wxALL | wxEXPAND, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _W_(35005)), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    StartPicker = new CDatePicker(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                       wxDP_DROPDOWN);
    EndPicker = new CDatePicker(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                     wxDP_DROPDOWN);
    row->Add(StartPicker, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    row->Add(EndPicker, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    SelectButton = new wxButton(this, wxID_ANY, _W_(35007));
    SelectButton->SetDefault();
    row->Add(SelectButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    Gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(120, -1), wxGA_HORIZONTAL);
    row->Add(Gauge, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    PlayButton = new wxBitmapButton(this, wxID_ANY, DialogArt::Make("play_0", 24, 24));
    row->Add(PlayButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    top->Add(row, 0, wxALL | wxEXPAND, 4);
    // Nothing is chosen yet; reading a row enables the button through SetPlay.
    PlayButton->Disable();
    SetSizerAndFit(top);
    ShowPeriod();

    Bind(wxEVT_CLOSE_WINDOW, &CAudioPlayer::OnClose, this);
    Bind(wxEVT_TIMER, &CAudioPlayer::OnPlayTimer, this, s_PlayTimer);
    Bind(wxEVT_TIMER, &CAudioPlayer::OnSaveTimer, this, s_SaveTimer);
    StartPicker->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) {
        wxCommandEvent ev;
        OnDatetimechange(ev);
    });
    EndPicker->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) {
        wxCommandEvent ev;
        OnDatetimechange(ev);
    });
    SelectButton->Bind(wxEVT_BUTTON, &CAudioPlayer::OnBnClickedSelAudio, this);
    PlayButton->Bind(wxEVT_BUTTON, &CAudioPlayer::OnBnClickedOnOffAudio, this);
}

CAudioPlayer::~CAudioPlayer()
{
    PlayTimer.Stop();
    SaveTimer.Stop();
}

CMesDisp CAudioPlayer::StopRequest(int liftId, int talk)
{
    // The talk number travels in the first four bytes of the GUID, lowest byte first, and the
    // other twelve are zero: talk 1000 (0x3E8) gives E8 03 00 00.
    unsigned char guid[16] = {static_cast<unsigned char>(talk), static_cast<unsigned char>(talk >> 8),
                              static_cast<unsigned char>(talk >> 16), static_cast<unsigned char>(talk >> 24)};
    DBGUID g;
    g.Set(guid, sizeof guid);
    static const unsigned char zero[97] = {};
    CMesDisp m;
    m.Create_VoiceExt(liftId, 1, 97, zero, 0, g);
    return m;
}

void CAudioPlayer::ShowPeriod()
{
    StartPicker->SetValue(wxDateTime(static_cast<time_t>(m_From.GetTime())));
    EndPicker->SetValue(wxDateTime(static_cast<time_t>(m_To.GetTime())));
}

void CAudioPlayer::SetPlay()
{
    PlayButton->SetBitmapLabel(DialogArt::Make("play_0", 24, 24));
    PlayButton->Enable();
    // Records which picture is up. A click on the button is decided by the engines' own state, not
    // by this flag.
    m_ShowsStop = false;
}

void CAudioPlayer::SetStop()
{
    PlayButton->SetBitmapLabel(DialogArt::Make("stop_ico_0", 24, 24));
    PlayButton->Enable();
    m_ShowsStop = true;
}

void CAudioPlayer::StartProgressPlay()
{
    // The gauge counts in frames, so a talk of 500 frames is half done at 250. A talk without
    // frames still gets a range of 1.
    Gauge->SetRange(std::max(List->m_Frames, 1));
    PlayTimer.Start(500);
}

void CAudioPlayer::StartProgressSave()
{
    Gauge->SetRange(std::max(List->m_Frames, 1));
    SaveTimer.Start(500);
}

void CAudioPlayer::SendCancel()
{
    m_Host.SendMes(StopRequest(m_Lift->m_IdDB, List->m_Current));
}

void CAudioPlayer::OnDatetimechange(wxCommandEvent&)
{
    // Select is disabled once a period has been requested; a changed date makes a new request
    // worthwhile.
    SelectButton->Enable();
}

void CAudioPlayer::OnBnClickedSelAudio(wxCommandEvent&)
{
    // The pickers' dates (the generic picker passes its validator on to its inner field,
    // whose transfer fails; the dates are read from the pickers themselves).
    const wxDateTime a = StartPicker->GetValue(), b = EndPicker->GetValue();
    if (!a.IsValid() || !b.IsValid())
        return;
    // wxDateTime counts months from 0 and DBTime is given them from 1, hence the + 1.
    m_From = DBTime(a.GetYear(), a.GetMonth() + 1, a.GetDay(), 0, 0, 0);
    m_To = DBTime(b.GetYear(), b.GetMonth() + 1, b.GetDay(), 0, 0, 0);
    const DBTime from(m_From.Year(), m_From.Mon(), m_From.Day(), 0, 0, 0);
    // The last day counts in full. The same date in both pickers gives 00:00:00 to 23:59:59 and
    // passes the test below, while a start one day after the end is refused with the box.
    const DBTime to(m_To.Year(), m_To.Mon(), m_To.Day(), 23, 59, 59);
    if (!(from < to))
    {
        TavrMessageBox(_W_(35006), wxT("Zandor"), wxOK, this);
        return;
    }
    m_From = from;
    m_To = to;
    SelectButton->Disable();
    // The rows are about to be replaced, so playing waits until one of the new rows is pressed.
    PlayButton->Disable();
    try
    {
        m_Host.GetVoiceSelect(from, to, m_Lift->m_IdDB);
    }
    catch (ErrorXML& e)
    {
        // Goes to the host without a box, and the list is still rebuilt from whatever replies the
        // host holds.
        m_Host.PutErr(e.m_Text, e.m_Code, false);
    }
    List->ReInit();
}

void CAudioPlayer::OnBnClickedOnOffAudio(wxCommandEvent&)
{
    if (m_Host.Player().IsRun())
    {
        // Stopping a playback also tells the server to stop streaming; ending an export just stops
        // the writer. In both cases the progress timer is left running, and its next tick clears
        // the gauge and stops itself.
        SendCancel();
        m_Host.Player().Stop();
        SetPlay();
        return;
    }
    if (m_Host.Writer().IsRun())
    {
        m_Host.Writer().Stop();
        SetPlay();
        return;
    }
    // Neither engine runs, so the button acts as the menu's Play for the talk read last.
    wxCommandEvent ev;
    List->OnPlay(ev);
}

void CAudioPlayer::OnPlayTimer(wxTimerEvent&)
{
    PlayWav& p = m_Host.Player();
    if (p.IsPlaying())
    {
        // Clamped because the count may pass the announced length: 510 frames of 500 show as a
        // full gauge.
        Gauge->SetValue(std::min<int>(static_cast<int>(p.Count()), Gauge->GetRange()));
        return;
    }
    // The server's end message (or the stop button) ended it.
    p.Stop();
    Gauge->SetValue(0);
    PlayTimer.Stop();
    SetPlay();
}

void CAudioPlayer::OnSaveTimer(wxTimerEvent&)
{
    SaveWav& w = m_Host.Writer();
    if (w.IsRun())
    {
        Gauge->SetValue(std::min<int>(static_cast<int>(w.Count()), Gauge->GetRange()));
        return;
    }
    Gauge->SetValue(0);
    // The timer ends before the failure is reported, so a box left open cannot be followed by
    // another tick reporting the same error.
    SaveTimer.Stop();
    SetPlay();
    if (w.Error() != 0)
        m_Host.PutErr(SaveFailureText(w.Path(), w.Error()), 0, true);
}

void CAudioPlayer::OnClose(wxCloseEvent& event)
{
    // A running export holds the dialog open with a warning sound. When the close cannot be
    // vetoed, the sound still plays and the dialog goes.
    if (m_Host.Writer().IsRun())
    {
        m_Host.PlayWarning();
        if (event.CanVeto())
        {
            event.Veto();
            return;
        }
    }
    // A modal run hands the dialog back to its caller, who still owns it; a modeless one has to
    // delete itself.
    if (IsModal())
        EndModal(CDrivLiftRules::s_IdOk);
    else
        Destroy();
}
