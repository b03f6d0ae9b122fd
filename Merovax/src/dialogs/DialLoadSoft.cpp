#include "dialogs/DialLoadSoft.h"

#include "documents/ConfigDomain.h"
#include "strings/LURes.h"
#include "dialogs/LURules.h"
#include "host/AppHost.h"
#include "host/MerovaxEvents.h"
#include "host/ErrLog.h"

#include "base/ErrorXML.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "ui/WindowFit.h"

#include <cstdlib>

#include <wx/filedlg.h>
#include <wx/sizer.h>

// ---- what both dialogs share --------------------------------------------------------------

std::function<bool(wxWindow*, const wxString&, const wxString&, const wxString&, wxString&)>
    CLoadSoftBase::s_ChooseFile = [](wxWindow* parent, const wxString& message, const wxString& dir,
                                     const wxString& wildcard, wxString& path) {
        wxFileDialog dialog(parent, message, dir, wxEmptyString, wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        StandardDialogFit fit(parent);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        path = dialog.GetPath();
        return true;
    };

CLoadSoftBase::CLoadSoftBase(wxWindow* parent, const wxString& title, wxEventType resultType)
    : wxDialog(parent, wxID_ANY, title),
      m_Thread(AppHost().Pool(), "DialLoadSoft::Load", &CLoadSoftBase::Load, this),
      m_ResultType(resultType)
{
    Bind(wxEVT_CLOSE_WINDOW, &CLoadSoftBase::OnClose, this);
    Bind(wxEventTypeTag<wxCommandEvent>(resultType), &CLoadSoftBase::OnUploadResult, this);
}

CLoadSoftBase::~CLoadSoftBase()
{
    StopLoading();
}

void CLoadSoftBase::StopLoading()
{
    // Also after the last programmer: the worker has cleared m_Loading but may still be
    // posting its end to this window.
    m_Stop = true;
    m_Thread.Stop();
}

bool CLoadSoftBase::Load(void* dialog)
{
    static_cast<CLoadSoftBase*>(dialog)->Work();
    return true;
}

void CLoadSoftBase::Work()
{
    CErrLog* log = AppHost().BadLog();
    for (std::size_t i = 0; i < Count() && !m_Stop; ++i)
    {
        const CToolCmd cmd = Command(i);
        const std::string text = CFirmwareRules::CommandText(cmd);
        const CToolExit end = CToolStart::RunAndWait(cmd, -1);
        if (end.error != 0)
        {
            if (log != nullptr)
                log->PutErr(DBString(text).c_str(), end.error, true);
            continue;
        }
        // The wait status as the system reports it: 256 times the exit code, or the signal.
        const int status = end.exited ? end.status << 8 : end.signal;
        if (log != nullptr)
            log->Put(DBString(text + " ExitCode=" + std::to_string(status)).c_str(), false);
        const int result = CFirmwareRules::Result(status);
        if (result == 0)
            continue;
        SetResult(i, result);
        auto* event = new wxCommandEvent(m_ResultType, wxID_ANY);
        event->SetInt(static_cast<int>(i));
        wxQueueEvent(this, event);
    }
    m_Loading = false;
    // The end of the batch: a dialog closed meanwhile can now end.
    auto* done = new wxCommandEvent(m_ResultType, wxID_ANY);
    done->SetInt(-1);
    wxQueueEvent(this, done);
}

bool CLoadSoftBase::PrepareImage(int hard, bool checkDesign, int typExt, const wxString& wildcard, const Texts& texts,
                                 CFirmwareRules::Image& info)
{
    const char* home = std::getenv("HOME");
    const wxString dir = wxString::FromUTF8(home != nullptr ? home : "") + "/TAVR/bin/";
    wxString path;
    if (!s_ChooseFile(this, _W_(texts.choose), dir, wildcard, path))
    {
        m_Stop = true;
        return false;
    }
    m_File = path.utf8_str().data();
    const auto refuse = [this](unsigned short id) {
        TavrMessageBox(_W_(id), CAppHost::App, wxOK | wxICON_ERROR, nullptr);
        m_Stop = true;
        return false;
    };
    const auto ask = [this](unsigned short id) {
        if (TavrMessageBox(_W_(id), CAppHost::App, wxYES_NO | wxICON_QUESTION, nullptr) == wxYES)
            return true;
        m_Stop = true;
        return false;
    };
    CFirmware image;
    try
    {
        image.Load(m_File.c_str());
    }
    catch (const ErrorXML&)
    {
        return refuse(texts.badFile);
    }
    switch (CFirmwareRules::Check(image, hard, checkDesign, typExt, info))
    {
    case CFirmwareRules::NoDescriptor: return ask(texts.noIfd);
    case CFirmwareRules::BadChecksum: return refuse(texts.badCrc);
    case CFirmwareRules::OtherBoot: return refuse(texts.otherBoot);
    case CFirmwareRules::OtherDesign: return ask(texts.otherDesign);
    case CFirmwareRules::Good: break;
    }
    return true;
}

void CLoadSoftBase::StartLoading(wxListCtrl* list)
{
    m_List = list;
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(list, 0, 0, 0);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    m_Loading = true;
    m_Thread.Start(0, 0);
}

void CLoadSoftBase::OnUploadResult(wxCommandEvent& event)
{
    const int i = event.GetInt();
    if (i == -1 && m_Closing)
    {
        m_Thread.Stop();
        if (IsModal())
            EndModal(wxID_OK);
        return;
    }
    if (i < 0 || static_cast<std::size_t>(i) >= Count() || m_List == nullptr)
        return;
    wxColour colour;
    if (!CFirmwareRules::ResultColour(ResultOf(static_cast<std::size_t>(i)), colour))
        return;
    m_List->SetItemBackgroundColour(i, colour);
    m_List->SetItemTextColour(i, *wxBLACK);
}

void CLoadSoftBase::OnClose(wxCloseEvent& /*event*/)
{
    m_Stop = true;
    if (m_Loading)
    {
        // The programmer in progress runs to its end (a half-written device is worse than a
        // late close); the window stays responsive and ends when the worker has returned.
        m_Closing = true;
        SetTitle(_W_(IDL_WAIT_PROGRAMMER));
        return;
    }
    m_Thread.Stop();
    if (IsModal())
        EndModal(wxID_OK);
}

// ---- lift units and their terminal devices ---------------------------------------------------

DialLoadSoft::DialLoadSoft(Unit7* unit, int typTerm, int vers, bool allUnits, wxWindow* parent)
    : CLoadSoftBase(parent, _W_(IDL_LOAD_TITLE), UPLOAD_RESULT),
      m_Unit(unit),
      m_TypTerm(typTerm),
      m_Vers(vers),
      m_AllUnits(allUnits)
{
    CDev dev(!g_StringENU);
    dev.m_Typ = typTerm != -1 ? 13 : unit->TypDev;
    dev.m_SubTyp = unit->TypExt;
    dev.m_TermCode = typTerm;
    dev.m_Vers = static_cast<unsigned short>(vers & 0xFFFF);
    const int hard = dev.HardBoot();
    CFirmwareRules::Image info;
    const Texts texts{IDL_CHOOSE_FILE, IDL_BAD_FILE, IDL_NO_IFD, IDL_BAD_CRC, IDL_OTHER_BOOT, IDL_OTHER_DESIGN};
    if (!PrepareImage(hard, typTerm == -1, unit->TypExt, CFirmwareRules::Wildcard(_W_(IDL_IMAGES), hard), texts, info))
        return;
    SetTitle(_W_(IDL_LIST) + " " + toWxString(dev.TypLB()) + " " + _W_(IDL_TO_DOWNLOAD));
    m_Units = Choose(*AppHost().Units7(), *unit, typTerm, allUnits, info.series, info.version);
    auto* list = new CListLoads(this);
    list->Init(this);
    StartLoading(list);
}

CToolCmd DialLoadSoft::Command(std::size_t i) const
{
    CAppHost& app = AppHost();
    const Unit7ForLoad& e = m_Units[i];
    // -d always: 0 names the unit itself.
    CToolCmd cmd = LURules::UnitTool("Idrellan", app.Server().m_StrAddrServer, app.Domain()->UDPLU, e.m_Ident.GetNode(),
                                     e.m_Key, g_StringENU, e.m_Ident.GetDev());
    cmd.args.push_back("-m" + m_File);
    return cmd;
}

CListLoads::CListLoads(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES)
{
}

void CListLoads::Init(DialLoadSoft* dialog)
{
    m_Dial = dialog;
    InsertColumn(0, _W_(IDL_IDENT_COLUMN), wxLIST_FORMAT_LEFT, 80);
    InsertColumn(1, _W_(IDL_NOTE), wxLIST_FORMAT_LEFT, 160);
    InsertColumn(2, _W_(IDL_VERSION_FW), wxLIST_FORMAT_LEFT, 100);
    for (std::size_t i = 0; i < m_Dial->m_Units.size(); ++i)
    {
        const Unit7ForLoad& e = m_Dial->m_Units[i];
        const long row = InsertItem(static_cast<long>(i), toWxString(e.m_Ident.GetString()));
        SetItem(row, 1, e.m_Note);
        SetItem(row, 2, LURules::VersText(e.m_Vers));
        SetItemData(row, static_cast<long>(i));
    }
    SetMinSize(wxSize(360, 240));
}

// ---- units of the bus network ------------------------------------------------------------------

DialLoadSoftZevr::DialLoadSoftZevr(UnitZevr* unit, int /*typTerm*/, int vers, wxWindow* parent)
    : CLoadSoftBase(parent, _W_(IDL_ZEVR_LOAD_TITLE), UPLOAD_RESULT_ZEVR), m_Unit(unit), m_Vers(vers)
{
    CDev dev(!g_StringENU);
    dev.m_Typ = unit->TypDev;
    dev.m_SubTyp = unit->TypExt;
    dev.m_Vers = static_cast<unsigned short>(vers & 0xFFFF);
    const int hard = dev.HardBoot();
    const wxString wildcard =
        hard != 0 ? wxString::Format(_W_(IDL_ZEVR_FILTER_HARD), hard, hard) : _W_(IDL_ZEVR_FILTER_ANY);
    CFirmwareRules::Image info;
    const Texts texts{IDL_ZEVR_CHOOSE_FILE,  IDL_ZEVR_BAD_FILE,    IDL_ZEVR_NO_IFD,
                      IDL_ZEVR_BAD_CRC,      IDL_ZEVR_OTHER_BOOT,  IDL_ZEVR_OTHER_DESIGN};
    if (!PrepareImage(hard, true, unit->TypExt, wildcard, texts, info))
        return;
    SetTitle(_W_(IDL_ZEVR_LIST) + toWxString(dev.TypLB()) + _W_(IDL_ZEVR_TO_UPLOAD));
    m_Units = Choose(*AppHost().UnitsZevr(), *unit, info.series, info.version);
    auto* list = new CListLoadsZevr(this);
    list->Init(this);
    StartLoading(list);
}

CToolCmd DialLoadSoftZevr::Command(std::size_t i) const
{
    CAppHost& app = AppHost();
    const UnitZevrForLoad& e = m_Units[i];
    CToolCmd cmd;
    cmd.program = "Idrell";
    if (g_StringENU)
        cmd.args.push_back("enu");
    cmd.args.push_back("-n" + std::to_string(e.m_SubNet));
    cmd.args.push_back("-u" + std::to_string(e.m_UM));
    cmd.args.push_back("-s" + std::to_string(e.m_Slot));
    cmd.args.push_back("-a" + std::to_string(e.m_Address));
    cmd.args.push_back("-p" + std::to_string(app.Domain()->UDPDrv));
    cmd.args.push_back("-q" + app.Server().m_StrAddrServer);
    cmd.args.push_back("-m" + m_File);
    return cmd;
}

CListLoadsZevr::CListLoadsZevr(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES)
{
}

void CListLoadsZevr::Init(DialLoadSoftZevr* dialog)
{
    m_Dial = dialog;
    InsertColumn(0, _W_(IDL_ZEVR_ADDRESS), wxLIST_FORMAT_LEFT, 80);
    InsertColumn(1, _W_(IDL_NOTE_ZEVR), wxLIST_FORMAT_LEFT, 160);
    InsertColumn(2, _W_(IDL_VERSION_MP), wxLIST_FORMAT_LEFT, 100);
    DeleteAllItems();
    for (std::size_t i = 0; i < m_Dial->m_Units.size(); ++i)
    {
        const UnitZevrForLoad& e = m_Dial->m_Units[i];
        const long row = InsertItem(static_cast<long>(i), wxString::Format("%5d:%03d:%02d:%02d", e.m_SubNet, e.m_UM,
                                                                          e.m_Slot, e.m_Address));
        SetItem(row, 1, toWxString(e.Note));
        SetItem(row, 2, LURules::VersText(e.VersSoft));
        SetItemData(row, static_cast<long>(i));
    }
    SetMinSize(wxSize(360, 240));
}
