// Fennor in each language under the system locale of the other: the dialog, its stock
// buttons and the boxes it asks show only the program's language.
#include "FennorApp.h"
#include "FennorDialog.h"
#include "support/FennorTestSupport.h"

#include "language/LanguageWalk.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>

using namespace fennortest;

TEST(FennorLanguage, EveryTextIsInTheProgramsLanguage)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        TempHome home;
        if (english)
            WriteFile(home.SettingsFile(), "<?xml version=\"1.0\"?>\n<TAVRClient Language=\"enu\"> </TAVRClient>\n");
        TavrMessageBoxScript boxes({wxCANCEL});
        ResetStringTables();
        tavrlang::StartLanguage(english);
        FennorApp& app = wxGetApp();
        ASSERT_TRUE(app.OnInit());
        tavrlang::Pump();
        FennorDialog* dialog = app.Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english)), "");
        // The stock Close button speaks the program's language.
        EXPECT_EQ(wxStripMenuCodes(dialog->FindWindow(wxID_CLOSE)->GetLabel()), english ? wxString("Close") : wxString::FromUTF8("Закрыть"));

        // A changed language asks on closing.
        wxComboBox* combo = dialog->Language()->Combo();
        combo->SetSelection(english ? 0 : 1);
        wxCommandEvent changed(wxEVT_COMBOBOX, combo->GetId());
        changed.SetEventObject(combo);
        changed.SetInt(combo->GetSelection());
        combo->GetEventHandler()->ProcessEvent(changed);
        dialog->Close();
        tavrlang::Pump();
        EXPECT_GE(boxes.Count(), 1u);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english)), "");

        if (FennorDialog* d = app.Dialog())
            d->Destroy();
        tavrlang::Pump();
        app.OnExit();
        ResetStringTables();
    }
    tavrlang::StartLanguage(false);
}
