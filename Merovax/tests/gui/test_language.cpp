// The configurator in each language under the system locale of the other: the connect page,
// the boxes of a failed connection and of a server open to any address, every page of the
// stand-in server after connecting and the entry dialogs the pages open speak only the
// program's language.
#include "DrvGuiSupport.h"
#include "MerovaxGuiSupport.h"

#include "pages/PanelIP.h"
#include "pages/PanelKey.h"
#include "pages/PanelTeam.h"
#include "pages/SettingsPages.h"

#include "language/LanguageWalk.h"

#include <set>
#include <string>
#include <vector>

using namespace merovaxgui;

namespace {

using MerovaxLanguage = MerovaxGui;

// Words the Russian interface writes in Latin letters as the English one does: protocol and
// service names inside the pages' texts, the files the import and export pages name, the
// lists' fixed entries (the OPC UA security modes, the language codes, the sound device of
// the system, the server's serial ports) and the unit list's "Ident" column.
const std::set<std::wstring> kAlike = {
    L"OPC", L"SSL", L"SMTP", L"POST", L"PUSH", L"Android", L"iOS", L"DTMF", L"URL", L"Port", L"Ident",
    L"TAVRAlertsBot", L"TAVRDispStruct", L"TAVRDispUsers", L"TAVRDomain", L"TAVRDomainStruct",
    L"TAVRDomainUnits", L"TAVRServerStruct", L"TAVRServerUnits", L"Basic", L"Sha", L"Sign", L"Encrypt",
    L"None", L"EN", L"RU", L"pulse", L"ttyUSB"};

// The problems of every shown window, each once.
void CheckShown(bool english, std::set<std::string>& problems)
{
    for (const std::string& p : tavrlang::CheckShownWindows(english, kAlike))
        problems.insert(p);
}

std::string Describe(const std::set<std::string>& problems)
{
    return tavrlang::Describe(std::vector<std::string>(problems.begin(), problems.end()));
}

TEST_F(MerovaxLanguage, EveryTextIsInTheProgramsLanguage)
{
    for (const bool english : {false, true})
    {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        // No allowed addresses: connecting warns that any address may configure the server.
        auto server = StartStandIn(false, false, ConfigDoc(0, 48000, 0));
        // The bus-network pages' documents, so that every page shows its lists.
        server->SetDocument("ConfigDrv", DrvDoc());
        server->SetDocument("UnitZevr", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Status><Unit SubNet=\"1\" UM=\"5\" "
                                        "Slot=\"2\" Address=\"1\" TypDev=\"11\" Vers=\"100\"/></Status>\n");
        tavrlang::StartLanguage(english);
        Start(english ? std::vector<std::string>{"enu"} : std::vector<std::string>{});
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, kAlike)), "") << "the connect page";

        // A server that fails a request: the boxes say what failed and why, in the program's
        // language.
        server->CommandFault("GetStruct", CfgFault::Status500);
        EXPECT_FALSE(Connect(*server, false, "::1"));
        EXPECT_EQ(m_Boxes->Count(), 2u);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(m_Boxes->Calls(), english, {})), "");
        m_Boxes->Clear();
        server->CommandFault("GetStruct", CfgFault::None);

        ASSERT_TRUE(Connect(*server, false, "::1"));
        EXPECT_EQ(m_Boxes->Count(), 1u) << "the warning of no allowed addresses";
        std::set<std::string> problems;
        for (size_t i = 0; i < Book()->GetPageCount(); ++i)
        {
            Book()->SetSelection(i);
            Pump();
            CheckShown(english, problems);
        }
        EXPECT_EQ(Describe(problems), "") << "the server's pages";

        // The entry dialogs of the keys, the teams and the allowed addresses.
        std::set<std::string> dialogs;
        int shown = 0;
        {
            ModalAnswers walk([&](wxDialog* d) {
                d->CallAfter([&, d] {
                    Pump();
                    ++shown;
                    CheckShown(english, dialogs);
                    d->EndModal(wxID_CANCEL);
                });
                return static_cast<int>(wxID_NONE);
            });
            wxCommandEvent e;
            Dialog()->Key()->List()->OnInsertKey(e);
            Dialog()->Team()->List()->Select(0);
            Dialog()->Team()->List()->OnUpdateTeam(e);
            Dialog()->IP()->List()->OnInsertIP(e);
        }
        EXPECT_EQ(shown, 3);
        EXPECT_EQ(Describe(dialogs), "") << "the entry dialogs";
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(m_Boxes->Calls(), english)), "");

        Dialog()->Destroy();
        Stop();
        m_Boxes->Clear();
    }
    tavrlang::StartLanguage(false);
}

}  // namespace
