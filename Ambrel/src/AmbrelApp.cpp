#include "AmbrelApp.h"

#include "AmbrelFrame.h"
#include "AmbrelRes.h"

#include "base/ErrorXML.h"
#include "ui/AppStartUI.h"

// -p is the relay port here, not a password: the start line keeps it. Only the key is left out.
AmbrelApp::AmbrelApp() : m_Core({App, Version, "Ambrel", "nusaipqmlgtehk", &Ambrel_rc, &AmbrelENU_rc, "k"}) {}

AmbrelApp::~AmbrelApp() = default;

bool AmbrelApp::OnInit() { return Start(CToolAppCore::Args(*this)); }

bool AmbrelApp::Start(const std::vector<std::string>& args)
{
    const CAppArgs cmd = m_Core.Begin(*this, args);
    try {
        CToolOptions& o = m_Core.Link()->m_Opt;
        battery::ReadOptions(cmd, o);
        const battery::Setup setup = battery::Decide(o, cmd.Has('m'));
        auto* frame = new AmbrelFrame(*m_Core.Link(), m_Core.Host(), setup, DBString(cmd.Value('l').c_str()));
        m_Frame = frame;
        frame->Show();
        return true;
    } catch (ErrorXML& e) {
        m_Core.Refuse(e);
        return false;
    }
}

int AmbrelApp::OnExit()
{
    m_Core.Finish();
    CAppStartUI::FlushConfig();
    return wxApp::OnExit();
}
