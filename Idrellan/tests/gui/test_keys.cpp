// Keyboard habits of the connection dialog: Enter connects, and Tab goes through the
// method, the device and the fields of both columns before it reaches Connect.
#include "Connect.h"
#include "IdrellanApp.h"
#include "IdrellanRes.h"
#include "keys/KeyboardCheck.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

TEST(IdrellanKeys, EnterConnectsAndTabEndsOnConnect)
{
    wxGetApp().m_CmdConnect = false;
    wxGetApp().m_PresetKey.clear();
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Russian");
        tavrtest::ScopedHome home;
        delete wxConfigBase::Set(nullptr);
        tavrtest::ResetStringTables();
        TAVRLib_rc();
        TAVRLibENU_rc();
        Idrellan_rc();
        IdrellanENU_rc();
        g_StringENU = english;
        auto* dlg = new CConnect(false);
        dlg->Show();
        dlg->InitDialog();
        tooltest::PumpFor(100);
        EXPECT_EQ(tavrkeys::DefaultLabel(dlg), wxStripMenuCodes(_W_(IDS_IL_CONNECT)));
        EXPECT_EQ(tavrkeys::Describe(tavrkeys::CheckTabOrder(dlg)), "");
        // A port out of range: Enter runs Connect, which refuses and says why.
        dlg->m_pKind[1]->SetValue(true);
        dlg->m_TypConnect = 1;
        dlg->m_pAddr->SetValue("::1");
        dlg->m_pPort->SetValue("4999");
        EXPECT_NE(tavrkeys::PressEnter(dlg), wxID_NONE);
        EXPECT_EQ(dlg->Refusal(), _W_(IDS_IL_BAD_PORT));
        dlg->Destroy();
        tooltest::PumpFor(50);
        delete wxConfigBase::Set(nullptr);
    }
    g_StringENU = false;
    tavrtest::ResetStringTables();
}
