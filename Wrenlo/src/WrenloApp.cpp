#include "WrenloApp.h"

#include "LoadingDialog.h"
#include "WrenloFrame.h"
#include "WrenloRes.h"

#include "base/ErrorXML.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

WrenloApp::WrenloApp() : m_Core({App, Version, "WrenloApp", "nusaivqgehk", &Wrenlo_rc, &WrenloENU_rc}) {}

WrenloApp::~WrenloApp() = default;

bool WrenloApp::OnInit()
{
    // A load that ended after its box (or because the starter ended the link) ends the
    // program as a closed window does, in OnRun: only a refused start fails OnInit.
    return Start(CToolAppCore::Args(*this)) || m_LoadEnded;
}

int WrenloApp::OnRun() { return m_LoadEnded ? 0 : wxApp::OnRun(); }

bool WrenloApp::Start(const std::vector<std::string>& args)
{
    m_Pult.reset();
    m_LoadEnded = false;
    m_lastSavedWords.clear();
    m_defaultWords.clear();
    const CAppArgs cmd = m_Core.Begin(*this, args);
    try {
        const DBString suffix =
            m_Core.PrepareUnitTool(cmd, 0, true, {IDS_NO_SUBNET, IDS_NO_UM, IDS_NO_SLOT, IDS_NO_ADDR});
        m_Pult = std::make_unique<CPellmarPult>(*m_Core.Link());
        if (!m_Pult->Connect()) {
            m_Pult.reset();
            m_Core.Finish();
            return false;
        }
        int result = wxID_CANCEL;
        bool told = false;
        {
            LoadingDialog dialog(nullptr, toWxString(suffix), *m_Pult, m_lastSavedWords, m_defaultWords);
            m_Core.Host().SetFrame(&dialog);
            dialog.Centre(wxBOTH);
            result = dialog.ShowModal();
            told = dialog.Told();
            m_Core.Host().ClearFrame();
        }
        // The starter's relay ended the link while the words were loading: said as the editor
        // says it, in one box and the same line of the error log (only the line when the
        // load's own box has said why it gave up).
        if (result != wxID_OK) {
            CToolLink& link = m_Pult->Link();
            if (const DBString ended = RelayEndText(link); !ended.empty()) {
                link.Stop();
                link.Bad().Put(ended, false);
                if (!told)
                    TavrMessageBox(toWxString(ended), "Wrenlo", wxOK | wxICON_ERROR);
                told = true;
            }
        }
        // The relay ended the link, the unit ended it (the log says so), or the load has said
        // why it gave up: one failure, one box.
        if (result == wxID_ABORT || (result != wxID_OK && told)) {
            m_Pult.reset();
            m_Core.Finish();
            m_LoadEnded = true;
            return false;
        }
        if (result != wxID_OK) {
            // Closed before the words were in: the words could not be loaded, said in one box
            // and the same line of the error log, and the program ends as a closed window does
            // (status 0). The box stands alone: the loading window it would stand over is gone.
            const DBString text = _S_(IDS_NO_LINK);
            m_Pult->Link().Stop();
            m_Pult->Link().Bad().Put(text, false);
            TavrMessageBox(toWxString(text), "Wrenlo", wxOK | wxICON_ERROR);
            m_Pult.reset();
            m_Core.Finish();
            m_LoadEnded = true;
            return false;
        }
        const wxString title = wxString(App) + toWxString(suffix) + " - " + toWxString(m_Pult->Dev()->TypLB());
        auto* frame = new WrenloFrame(title, *m_Pult, m_Core.Host(), m_lastSavedWords, m_defaultWords);
        m_Frame = frame;
        frame->Show();
        return true;
    } catch (ErrorXML& e) {
        m_Core.Refuse(e);
        m_Pult.reset();
        return false;
    }
}

int WrenloApp::OnExit()
{
    if (m_Core.Link())
        m_Core.Link()->Stop();
    m_Core.Finish();
    m_Pult.reset();
    return wxApp::OnExit();
}
