// Screenshots of the configurator's windows in both languages at the window's default size:
// the connect page, every page after connecting, the web page (which no window shows) and
// the entry dialogs. The PNG files go to the build folder to be looked at.
#include "MerovaxGuiSupport.h"

#include "pages/PanelIP.h"
#include "pages/PanelKey.h"
#include "pages/PanelMenu.h"
#include "pages/PanelTeam.h"
#include "pages/SettingsPages.h"

#include "model/Team.h"

#include <wx/button.h>
#include <wx/frame.h>

using namespace merovaxgui;

namespace {

using Shots = MerovaxGui;

// Shows the dialog for real, takes its picture and closes it.
ModalAnswers ShootDialogs(const std::string& name, int& count)
{
    return ModalAnswers([&count, name](wxDialog* d) {
        d->CallAfter([&count, name, d] {
            d->Fit();
            if (Screenshot(d, name + std::to_string(count) + ".png"))
                ++count;
            d->EndModal(wxID_CANCEL);
        });
        return static_cast<int>(wxID_NONE);
    });
}

TEST_F(Shots, BothLanguages)
{
    for (const char* lang : {"enu", "rus"})
    {
        SCOPED_TRACE(lang);
        auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0, "<CfgIP IPv6=\"::ffff:192.168.1.0\" Pref=\"120\" Note=\"Office\"/>"));
        Start(std::string(lang) == "enu" ? std::vector<std::string>{"enu"} : std::vector<std::string>{});
        EXPECT_EQ(Dialog()->GetClientSize(), wxSize(800, 600));
        EXPECT_TRUE(Screenshot(Dialog(), std::string("merovax-connect-") + lang + ".png"));
        ASSERT_TRUE(Connect(*server));
        for (size_t i = 0; i < Book()->GetPageCount(); ++i)
        {
            Book()->SetSelection(i);
            Pump();
            EXPECT_TRUE(Screenshot(Dialog(), "merovax-page" + std::to_string(i) + "-" + lang + ".png"));
        }
        // The entry dialogs, as the administrator sees them.
        int shots = 0;
        {
            auto dialogs = ShootDialogs(std::string("merovax-dialog-") + lang + "-", shots);
            OpenEntryDialogs();
        }
        EXPECT_EQ(shots, 4);
        // Dialogs opened from dialogs: the user and the key check.
        {
            int nested = 0;
            auto users = ShootDialogs(std::string("merovax-user-") + lang + "-", nested);
            OpenNestedDialogs();
            EXPECT_EQ(nested, 2);
        }
        // The web page, in a frame of the page area's size.
        {
            wxFrame frame(nullptr, wxID_ANY, "PanelWEB", wxDefaultPosition, wxSize(800, 520));
            auto* web = new PanelWEB(&frame);
            web->Init();
            web->SetActive();
            frame.Show();
            EXPECT_TRUE(Screenshot(&frame, std::string("merovax-web-") + lang + ".png"));
        }
        Dialog()->Destroy();
        Stop();
        m_Boxes->Clear();
    }
}

}  // namespace
