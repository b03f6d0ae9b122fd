#include "shell/TessarineFrame.h"

#include "pages/Connect.h"
#include "pages/PageDescriptor.h"
#include "pages/PageDirect.h"
#include "pages/PageG4.h"
#include "pages/PageLink.h"
#include "pages/PageMQTT.h"
#include "pages/PageOwn.h"
#include "pages/PageRIN.h"
#include "pages/PageStatistic.h"
#include "pages/PageSystem.h"
#include "pages/PageUtil.h"
#include "pages/PageVoice.h"
#include "pages/PageWiFi.h"
#include "shell/TessarineApp.h"
#include "strings/TessarineRes.h"

#include "base/ErrorXML.h"
#include "text/StringTable.h"
#include "ui/ConfigFile.h"
#include "ui/MessageBox.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include <ctime>

#include <wx/aboutdlg.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <algorithm>

#include <wx/config.h>
#include <wx/sizer.h>

wxDEFINE_EVENT(MNG_PACK, wxCommandEvent);
wxDEFINE_EVENT(ID_CMD_CONNECT, wxCommandEvent);
wxDEFINE_EVENT(NO_LINK, wxCommandEvent);
wxDEFINE_EVENT(LINK_BACK, wxCommandEvent);
wxDEFINE_EVENT(ID_REFR_DIRECT, wxCommandEvent);
wxDEFINE_EVENT(TAVR_CLR_UTIL, wxCommandEvent);

namespace {
// The frame stands beside the application object in the shell and reaches it directly.
TessarineApp& App()
{
    return wxGetApp();
}
}  // namespace

TessarineFrame::TessarineFrame() : m_TimerLink(this, s_TimerLinkId), m_TimerSave(this, s_TimerSaveId)
{
    Create(nullptr, wxID_ANY, wxString::FromUTF8(CTessarineCore::App), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    CreateButtons(wxAPPLY | wxNO | wxCLOSE | wxHELP);
    m_BtnSave = wxDynamicCast(FindWindow(wxID_APPLY), wxButton);
    m_BtnMore = wxDynamicCast(FindWindow(wxID_NO), wxButton);
    // The button is as wide as its longest label, so that "Saving parameters..." is not cut
    // while a save is under way.
    m_BtnSave->SetLabel(_W_(IDS_SAVING));
    const wxSize saving = m_BtnSave->GetBestSize();
    m_BtnSave->SetLabel(_W_(IDS_SAVE));
    m_BtnSave->SetMinSize(wxSize(std::max(saving.x, m_BtnSave->GetBestSize().x), -1));
    m_BtnMore->SetLabel(_W_(IDS_MORE));
    if (auto* help = wxDynamicCast(FindWindow(wxID_HELP), wxButton))
        help->SetLabel(_W_(IDS_ABOUT));
    // The toolkit's own label would stay English in the Russian interface.
    if (auto* close = wxDynamicCast(FindWindow(wxID_CLOSE), wxButton))
        close->SetLabel(_W_(IDS_CLOSE));
    GetInnerSizer()->AddSpacer(2);

    wxBookCtrlBase* book = GetBookCtrl();
    m_PageConnect = new CConnect(book);
    m_PageConnect->Init();
    m_PageSystem = new CSystem(book);
    m_PageSystem->Init();
    m_PageVoice = new CVoice(book);
    m_PageVoice->Init();
    m_PageLink = new CLink(book);
    m_PageLink->Init();
    m_PageOwn = new COwn(book);
    m_PageOwn->Init();
    m_PageDirect = new CDirect(book);
    m_PageDirect->Init();
    m_PageStatistic = new CStatistic(book);
    m_PageStatistic->Init();
    m_PageDescriptor = new CDescriptor(book);
    m_PageDescriptor->Init();
    m_PageWiFi = new CWiFi(book);
    m_PageWiFi->Init();
    m_PageRIN = new CRIN(book);
    m_PageRIN->Init();
    m_PageMQTT = new CMQTT(book);
    m_PageMQTT->Init();
    m_PageG4 = new CG4(book);
    m_PageG4->Init();
    for (PropertySheetPanel* p : {static_cast<PropertySheetPanel*>(m_PageSystem),
                                  static_cast<PropertySheetPanel*>(m_PageVoice),
                                  static_cast<PropertySheetPanel*>(m_PageLink),
                                  static_cast<PropertySheetPanel*>(m_PageOwn),
                                  static_cast<PropertySheetPanel*>(m_PageDirect),
                                  static_cast<PropertySheetPanel*>(m_PageStatistic),
                                  static_cast<PropertySheetPanel*>(m_PageDescriptor),
                                  static_cast<PropertySheetPanel*>(m_PageWiFi),
                                  static_cast<PropertySheetPanel*>(m_PageRIN),
                                  static_cast<PropertySheetPanel*>(m_PageMQTT),
                                  static_cast<PropertySheetPanel*>(m_PageG4)})
        p->Hide();
    book->AddPage(m_PageConnect, _W_(IDS_CONNECTION), true);

    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &TessarineFrame::OnPageChanged, this);
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &TessarineFrame::OnPageChanging, this);
    Bind(wxEVT_CLOSE_WINDOW, &TessarineFrame::OnClose, this);
    Bind(wxEVT_BUTTON, &TessarineFrame::OnCloseButton, this, wxID_CLOSE);
    Bind(wxEVT_BUTTON, &TessarineFrame::OnAbout, this, wxID_HELP);
    Bind(wxEVT_BUTTON, &TessarineFrame::OnApply, this, wxID_APPLY);
    Bind(wxEVT_BUTTON, &TessarineFrame::OnMoreUtil, this, wxID_NO);
    Bind(wxEVT_MENU, &TessarineFrame::OnTool, this, IDS_TOOL_PELLICK);
    Bind(wxEVT_MENU, &TessarineFrame::OnWrenlo, this, IDS_TOOL_WRENLO);
    Bind(wxEVT_MENU, &TessarineFrame::OnNVRAM, this, IDS_TOOL_SORVANE);
    Bind(wxEVT_MENU, &TessarineFrame::OnDovrin, this, IDS_TOOL_VASSEN);
    Bind(wxEVT_MENU, &TessarineFrame::OnBattery, this, IDS_TOOL_AMBREL);
    Bind(wxEVT_MENU, &TessarineFrame::OnDisp, this, IDS_TOOL_KORDALE);
    Bind(wxEVT_TIMER, &TessarineFrame::OnTimerSendLink, this, s_TimerLinkId);
    Bind(wxEVT_TIMER, &TessarineFrame::OnTimerSave, this, s_TimerSaveId);
    Bind(MNG_PACK, &TessarineFrame::OnMngPack, this);
    Bind(NO_LINK, &TessarineFrame::OnNoLink, this);
    Bind(LINK_BACK, &TessarineFrame::OnLinkBack, this);
    Bind(TAVR_CLR_UTIL, &TessarineFrame::OnClrUtil, this);

    LayoutDialog();
    Centre(wxBOTH);
    m_BtnSave->Enable(false);
    m_BtnMore->Enable(false);
    m_PageConnect->SetActive();

    // A size past what a window can take is told and the default taken.
    wxConfigBase* cfg = wxConfigBase::Get();
    wxString refused;
    const long height = ReadStoreNumber(*cfg, wxS("/Param/height"), 1, 32767, 600, refused);
    const long width = ReadStoreNumber(*cfg, wxS("/Param/width"), 1, 32767, 800, refused);
    App().TellSettings(refused);
    SetClientSize(static_cast<int>(width), static_cast<int>(height));
}

TessarineFrame::~TessarineFrame()
{
    m_TimerLink.Stop();
    m_TimerSave.Stop();
    App().ForgetFrame();
    if (App().m_Frame == this)
        App().m_Frame = nullptr;
}

void TessarineFrame::Start()
{
    m_PageConnect->SetFocus();
}

void TessarineFrame::EnableSave()
{
    if (!m_Save.Active())
        m_BtnSave->Enable(true);
}

bool TessarineFrame::Connect()
{
    GetBookCtrl()->SetPageText(0, _W_(IDS_DISCONNECTION));
    return true;
}

bool TessarineFrame::Disconnect()
{
    GetBookCtrl()->SetPageText(0, _W_(IDS_CONNECTION));
    return true;
}

void TessarineFrame::StartLink()
{
    m_TimerLink.Start(20000);
}

void TessarineFrame::StopLink()
{
    m_TimerLink.Stop();
}

PropertySheetPanel* TessarineFrame::CurrentPage()
{
    return dynamic_cast<PropertySheetPanel*>(GetBookCtrl()->GetCurrentPage());
}

void TessarineFrame::AddPage(PropertySheetPanel* page, unsigned short text, bool select)
{
    // The toolkit's notebook does not switch to a page whose window is hidden.
    page->Show();
    GetBookCtrl()->AddPage(page, _W_(text), select);
}

bool TessarineFrame::AddParam()
{
    wxBookCtrlBase* book = GetBookCtrl();
    if (book->GetPageCount() != 1)
        return true;
    TessarineApp& app = App();
    m_BtnMore->Enable(true);
    m_PageConnect->EnableButton();
    long openLink = 0;
    wxConfigBase::Get()->Read(wxS("/Param/OpenLink"), &openLink, 0L);
    AddPage(m_PageSystem, IDS_TAB_SYSTEM, true);
    AddPage(m_PageVoice, IDS_TAB_VOICE);
    if (openLink != 0)
        AddPage(m_PageLink, IDS_TAB_PARAMS);
    AddPage(m_PageOwn, IDS_TAB_ETHERNET);
    if (app.IsV7())
    {
        AddPage(m_PageWiFi, IDS_TAB_WIFI);
        AddPage(m_PageRIN, IDS_TAB_RIN);
    }
    if (app.m_HasMQTT)
        AddPage(m_PageMQTT, IDS_TAB_MQTT);
    if (app.m_Has4G)
        AddPage(m_PageG4, IDS_T_4G);
    AddPage(m_PageDirect, IDS_TAB_LINKS);
    AddPage(m_PageStatistic, IDS_TAB_STATISTICS);
    AddPage(m_PageDescriptor, IDS_TAB_DESCRIPTORS);

    app.m_RelayDisp.Start();
    try
    {
        app.m_RelayV7.Start();
    }
    catch (const ErrorXML&)
    {
        // Logged and shown by the relay; tools then get the relay's previous port.
    }
    DBString line = L"OwnIdent=" + app.m_Receiv.m_Ident.GetString();
    line.AppendFormat(L" UtilPort=%d UtilPortV7=%d UtilIdent=", app.m_RelayDisp.BoundPort(), app.m_RelayV7.BoundPort());
    line += app.m_RelayV7.m_Ident.GetString();
    app.m_BadLog.Put(line, false);
    return true;
}

void TessarineFrame::RemovePage(PropertySheetPanel* page)
{
    wxBookCtrlBase* book = GetBookCtrl();
    const int i = book->FindPage(page);
    if (i != wxNOT_FOUND)
    {
        book->RemovePage(static_cast<size_t>(i));
        page->Hide();
    }
}

bool TessarineFrame::RemoveParam()
{
    if (GetBookCtrl()->GetPageCount() <= 1)
        return true;
    App().CloseRelays();
    if (m_Save.Active())
    {
        m_Save.End();
        m_TimerSave.Stop();
        m_BtnSave->SetLabel(_W_(IDS_SAVE));
    }
    // The pages go whatever the switches say now: every page in the notebook but the first.
    for (PropertySheetPanel* p : {static_cast<PropertySheetPanel*>(m_PageSystem),
                                  static_cast<PropertySheetPanel*>(m_PageVoice),
                                  static_cast<PropertySheetPanel*>(m_PageLink),
                                  static_cast<PropertySheetPanel*>(m_PageOwn),
                                  static_cast<PropertySheetPanel*>(m_PageWiFi),
                                  static_cast<PropertySheetPanel*>(m_PageRIN),
                                  static_cast<PropertySheetPanel*>(m_PageMQTT),
                                  static_cast<PropertySheetPanel*>(m_PageG4),
                                  static_cast<PropertySheetPanel*>(m_PageDirect),
                                  static_cast<PropertySheetPanel*>(m_PageStatistic),
                                  static_cast<PropertySheetPanel*>(m_PageDescriptor)})
        RemovePage(p);
    m_BtnSave->Enable(false);
    m_BtnMore->Enable(false);
    return true;
}

void TessarineFrame::OnPageChanged(wxBookCtrlEvent& event)
{
    if (m_Closing)
        return;
    App().m_BadLog.Put(DBString().Format(L"OnPageChanged old=%d, cur=%d", event.GetOldSelection(), event.GetSelection()),
                       false);
    if (PropertySheetPanel* p = CurrentPage())
        p->SetActive();
}

void TessarineFrame::OnPageChanging(wxBookCtrlEvent& event)
{
    if (m_Closing)
        return;
    App().m_BadLog.Put(
        DBString().Format(L"OnPageChanging old=%d, cur=%d", event.GetOldSelection(), event.GetSelection()), false);
    const int old = event.GetOldSelection();
    if (old == wxNOT_FOUND)
        return;
    auto* p = dynamic_cast<PropertySheetPanel*>(GetBookCtrl()->GetPage(static_cast<size_t>(old)));
    if (p && !p->KillActive())
    {
        event.Veto();
        // The toolkit's notebook may show the other page although the change was refused:
        // the page that refused is put back in front.
        CallAfter([this, old] {
            if (!m_Closing && GetBookCtrl()->GetSelection() != old)
                GetBookCtrl()->ChangeSelection(static_cast<size_t>(old));
        });
    }
}

void TessarineFrame::OnApply(wxCommandEvent&)
{
    TessarineApp& app = App();
    if (m_Save.Active())
        return;
    if (PropertySheetPanel* p = CurrentPage())
        if (!p->KillActive())
            return;
    const wxString caption = wxString::FromUTF8(CTessarineCore::App);
    if (app.m_DefaultKey && !app.m_KeyEntered)
    {
        TavrMessageBox(_W_(IDS_NO_KEY_SAVE), caption, wxOK | wxICON_ERROR);
        return;
    }
    if (app.m_HasTimeZone && m_PageSystem->m_TimeZone > 49)
    {
        TavrMessageBox(_W_(IDS_NO_TIME_ZONE_SAVE), caption, wxOK | wxICON_ERROR);
        return;
    }
    if (app.m_Image.GetEth(1051 - 1024) != 0)
    {
        if (CDirectData::CountDefined(app.m_Image, app.IsCM3OrV7()) == 0)
        {
            TavrMessageBox(_W_(IDS_STATIC_NO_LINKS), caption, wxOK | wxICON_ERROR);
            return;
        }
        TavrMessageBox(_W_(IDS_STATIC_ONLY_WARN), caption, wxOK | wxICON_INFORMATION);
    }
    if (TavrMessageBox(_W_(IDS_ASK_SAVE_RESTART), caption, wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    const std::vector<CSaveBlock> blocks = ChangedBlocks(app.m_Image, app.m_ImageRead, app.IsCM3OrV7(), app.m_HasDNS);
    if (blocks.empty())
    {
        FinishSave(0, 0);
        return;
    }
    // The unit restarts only after it has confirmed every block: a lost or refused write
    // must not count as saved.
    m_Save.Begin(blocks, app.m_Image);
    m_BtnSave->Enable(false);
    m_BtnSave->SetLabel(_W_(IDS_SAVING));
    m_TimerSave.Start(1000);
    for (const CSaveBlock& b : blocks)
    {
        const std::vector<unsigned char> d = WriteAskData(app.m_Image, b);
        app.PutAsk(1, d.data(), static_cast<int>(d.size()));
    }
}

void TessarineFrame::FinishSave(unsigned short failText, int code)
{
    TessarineApp& app = App();
    const bool wasActive = m_Save.Active();
    const int total = m_Save.Total(), notWritten = m_Save.NotWritten(), pending = m_Save.Pending();
    // What the unit is known to hold is what the next save starts from: the blocks it took
    // are not written again, those it did not stay to be saved.
    CLBNVRAM held = app.m_ImageRead;
    m_Save.Settle(held);
    m_Save.End();
    m_TimerSave.Stop();
    m_BtnSave->SetLabel(_W_(IDS_SAVE));
    const wxString caption = wxString::FromUTF8(CTessarineCore::App);
    if (failText != 0)
    {
        m_BtnSave->Enable(true);
        wxString text = _W_(failText);
        if (failText == IDS_SAVE_REFUSED)
            text = wxString::Format(text, code);
        else if (failText == IDS_SAVE_PARTLY)
            text = wxString::Format(text, total - notWritten, total, notWritten);
        else if (failText == IDS_SAVE_UNKNOWN)
            text = wxString::Format(text, pending, total);
        app.m_BadLog.Put(toDBString(text), false);
        app.m_ImageRead = held;
        TavrMessageBox(text, caption, wxOK | wxICON_ERROR);
        return;
    }
    // A new key of the unit is written and confirmed: the unit codes with it once it has
    // restarted, and the link follows it then.
    CKeySys key;
    if (KeyTakenAtRestart(app.m_Image, app.m_ImageRead, app.m_KindConnect, app.m_Receiv.m_Key, key))
        app.m_Receiv.ExpectKey(key);
    app.PutAsk(2, nullptr, 0);
    m_BtnSave->Enable(false);
    app.m_ImageRead = app.m_Image;
    if (wasActive)
        TavrMessageBox(_W_(IDS_SAVED), caption, wxOK | wxICON_INFORMATION);
}

void TessarineFrame::HandleWrite(const unsigned char* data, int n)
{
    int code = 0;
    switch (m_Save.Answer(data, n, code))
    {
    case CSaveJob::ansConfirmed:
    case CSaveJob::ansNotWritten:
        if (m_Save.Done())
            FinishSave(m_Save.NotWritten() == 0 ? 0 : IDS_SAVE_PARTLY, 0);
        break;
    case CSaveJob::ansRefused:
        FinishSave(IDS_SAVE_REFUSED, code);
        break;
    case CSaveJob::ansMismatch:
        FinishSave(IDS_SAVE_NOT_CONFIRMED, 0);
        break;
    case CSaveJob::ansNotOurs:
        break;
    }
}

void TessarineFrame::SaveTick()
{
    switch (m_Save.Tick())
    {
    case CSaveJob::tickReadBack:
    {
        // A write whose answer was lost may have been done: what the unit holds tells.
        TessarineApp& app = App();
        const std::vector<CSaveBlock> blocks = m_Save.PendingBlocks();
        app.m_BadLog.Put(DBString().Format(_S_(IDS_SAVE_READING_BACK).c_str(), static_cast<int>(blocks.size()),
                                           m_Save.Total()),
                         false);
        for (const CSaveBlock& b : blocks)
        {
            const unsigned char read[4] = {static_cast<unsigned char>(b.offset & 0xFF),
                                           static_cast<unsigned char>(b.offset >> 8),
                                           static_cast<unsigned char>(b.count), 0};
            app.PutAsk(1, read, 4);
        }
        break;
    }
    case CSaveJob::tickUnknown:
        FinishSave(IDS_SAVE_UNKNOWN, 0);
        break;
    case CSaveJob::tickWait:
        break;
    }
}

void TessarineFrame::OnTimerSave(wxTimerEvent&)
{
    SaveTick();
}

void TessarineFrame::OnTimerSendLink(wxTimerEvent&)
{
    TessarineApp& app = App();
    const unsigned long long ntp = static_cast<unsigned long long>(std::time(nullptr)) + 2208988800ULL;
    const unsigned char d[4] = {static_cast<unsigned char>(ntp & 0xFF), static_cast<unsigned char>((ntp >> 8) & 0xFF),
                                static_cast<unsigned char>((ntp >> 16) & 0xFF),
                                static_cast<unsigned char>((ntp >> 24) & 0xFF)};
    CPackV7 p;
    p.SetLink(0, d, 4);
    p.SetID(app.m_Receiv.m_Ident, app.m_Net.m_Ident);
    app.m_Net.SendSocket(p);
}

void TessarineFrame::OnNoLink(wxCommandEvent&)
{
    m_PageConnect->ShowErr(_W_(IDS_LOST_LINK));
}

void TessarineFrame::OnLinkBack(wxCommandEvent&)
{
    // Only the loss is taken back: a text the page showed since stays.
    m_PageConnect->ClrErr(_W_(IDS_LOST_LINK));
}

void TessarineFrame::OnClrUtil(wxCommandEvent&)
{
    App().m_RelayDispLinks.DeleteClose();
    App().m_RelayV7Links.DeleteClose();
}

void TessarineFrame::OnClose(wxCloseEvent&)
{
    Destroy();
}

void TessarineFrame::OnCloseButton(wxCommandEvent&)
{
    Destroy();
}

bool TessarineFrame::Destroy()
{
    if (m_Closing)
        return true;
    wxConfigBase* cfg = wxConfigBase::Get();
    const wxPoint pos = GetPosition();
    const wxSize size = GetClientSize();
    cfg->Write(wxS("/Param/x"), static_cast<long>(pos.x));
    cfg->Write(wxS("/Param/y"), static_cast<long>(pos.y));
    cfg->Write(wxS("/Param/width"), static_cast<long>(size.x));
    cfg->Write(wxS("/Param/height"), static_cast<long>(size.y));
    cfg->Flush();
    m_TimerLink.Stop();
    m_TimerSave.Stop();
    // A save still waiting for the unit is cut here: nobody is told, so the log says what the
    // unit may hold (no answer that comes later is read).
    if (m_Save.Active())
    {
        App().m_BadLog.Put(toDBString(wxString::Format(_W_(IDS_SAVE_CUT), m_Save.Pending(), m_Save.Total())), false);
        m_Save.End();
    }
    App().ForgetFrame();
    m_Closing = true;
    return wxPropertySheetDialog::Destroy();
}

void TessarineFrame::OnAbout(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    info.SetName(wxString::FromUTF8(CTessarineCore::App));
    info.SetVersion(wxString::FromUTF8(CTessarineCore::Version));
    info.SetDescription(_W_(IDS_ABOUT_TEXT));
    info.SetWebSite(_W_(43089));
    info.AddDeveloper(_W_(43090));
    ShowAboutBox(info, this);
}
