// The dispatcher console's application object and process entry.
#include "ZandorCore.h"

#include "base/AppStart.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"

#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

class ZandorApp : public wxApp
{
public:
    bool OnInit() override;

private:
    std::unique_ptr<CZandorCore> m_Core;
};

wxIMPLEMENT_APP_NO_MAIN(ZandorApp);

bool ZandorApp::OnInit()
{
    const std::string lang = CAppStartUI::SetLocales();
    CAppStartUI::SetNames(*this, "Zandor");
    CAppStart::InitXml(&CZandorCore::XmlError);

    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(std::string(argv[i].utf8_str()));
    std::vector<const char*> ptrs;
    for (const auto& a : args)
        ptrs.push_back(a.c_str());

    m_Core = std::make_unique<CZandorCore>();
    m_Core->Start(static_cast<int>(ptrs.size()), ptrs.data(), lang);

    // The connect sheet and the server session are not part of this build: say so and
    // stop the way a console that could not connect stops.
    const DBString text = CZandorCore::NoConnectionText();
    m_Core->BadLog->Put(text, false);
    TavrMessageBox(wxString(text.c_str()), "Zandor", wxOK | wxICON_EXCLAMATION);
    m_Core->StopNoConnection();
    return m_Core->Connected;
}

int main(int argc, char** argv) { return CAppStartUI::Main(argc, argv); }
