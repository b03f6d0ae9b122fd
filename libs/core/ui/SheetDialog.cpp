#include "ui/SheetDialog.h"
#include "ui/WindowFit.h"

#include "ui/PropertySheetPanel.h"
#include "ui/WxText.h"

#include <wx/aboutdlg.h>
#include <wx/config.h>

namespace {

// The library's rows for the maker's site and name, shown in the About box.
constexpr unsigned short IDS_MAKER_SITE = 43089;
constexpr unsigned short IDS_MAKER = 43090;

}  // namespace

void CSheetDialog::BindPageProtocol()
{
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CSheetDialog::OnPageChanged, this);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CSheetDialog::OnPageChanging, this);
}

PropertySheetPanel* CSheetDialog::PageAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= GetBookCtrl()->GetPageCount())
        return nullptr;
    return dynamic_cast<PropertySheetPanel*>(GetBookCtrl()->GetPage(static_cast<size_t>(index)));
}

void CSheetDialog::OnPageChanging(wxBookCtrlEvent& event)
{
    if (m_Closing)
        return;
    const int old = event.GetOldSelection();
    LogPage(wxString::Format("OnPageChanging old=%d, cur=%d", old, event.GetSelection()));
    if (PropertySheetPanel* page = PageAt(old); page && !page->KillActive())
    {
        event.Veto();
        // GTK may show the new page even so (without a changed event): the page that
        // refused comes back, as it was, once the toolkit has done.
        CallAfter([this, old] {
            if (!m_Closing && GetBookCtrl()->GetSelection() != old)
                GetBookCtrl()->ChangeSelection(static_cast<size_t>(old));
        });
    }
}

void CSheetDialog::OnPageChanged(wxBookCtrlEvent& event)
{
    if (m_Closing)
        return;
    const int cur = event.GetSelection();
    LogPage(wxString::Format("OnPageChanged old=%d, cur=%d", event.GetOldSelection(), cur));
    if (PropertySheetPanel* page = PageAt(cur))
        page->SetActive();
}

void CSheetDialog::RestoreSize()
{
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath("/Param");
    const int height = static_cast<int>(config->ReadLong("height", 600));
    const int width = static_cast<int>(config->ReadLong("width", 800));
    SetClientSize(width, height);
    // Centred again at the size it now has: the corner of the small laid-out dialog,
    // kept while it grows, would push the buttons below the bottom of common screens.
    Centre(wxBOTH);
}

wxCloseEvent CSheetDialog::CloseRequest()
{
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, GetId());
    close.SetEventObject(this);
    close.SetCanVeto(true);
    return close;
}

void CSheetDialog::ShowAbout(const wxString& name, const wxString& version, const wxString& description)
{
    wxAboutDialogInfo info;
    info.SetName(name);
    info.SetVersion(version);
    info.SetDescription(description);
    info.SetCopyright("(C) TAVR");
    info.SetWebSite(_W_(IDS_MAKER_SITE));
    info.AddDeveloper(_W_(IDS_MAKER));
    ShowAboutBox(info, this);
}

bool CSheetDialog::Destroy()
{
    if (m_Closing)
        return true;
    if (!m_StorePlace)
    {
        m_Closing = true;
        return wxPropertySheetDialog::Destroy();
    }
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath("/Param");
    const wxPoint pos = GetPosition();
    const wxSize size = GetClientSize();
    config->Write("x", static_cast<long>(pos.x));
    config->Write("y", static_cast<long>(pos.y));
    config->Write("width", static_cast<long>(size.x));
    config->Write("height", static_cast<long>(size.y));
    // The book control sends page events while it is taken down; they are ignored.
    m_Closing = true;
    return wxPropertySheetDialog::Destroy();
}
