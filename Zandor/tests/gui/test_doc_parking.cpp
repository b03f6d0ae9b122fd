// The console parks its structure document only at a moment when no modal loop runs: while a
// dialog of the program's own or a message box of the toolkit's is up, the idle step leaves
// the document live and starts nothing, and once the window is closed it parks.
#include "cmodel/CloudStrPult.h"
#include "frame/DocParking.h"
#include "ui/ModalWindows.h"
#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include <functional>
#include <memory>

namespace {

constexpr const char* kStructure =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PULT Name=\"One\" IdDB=\"5\"><DISP Name=\"R\"/></PULT>\n"
    "<PULT Name=\"Two\" IdDB=\"6\"><DISP Name=\"Q\"/></PULT>";

// Pumps idle steps until the document is parked; whether it was.
bool ParksWithin(CDocParking& parking, CCloud& model)
{
    return zandorgui::Until([&] { return parking.AtIdle(model, false) || model.XMLParked(); }, 5000);
}

}  // namespace

TEST(DocParking, WaitsOutEveryModalLoopAndParksOnceNoneRuns)
{
    struct Case
    {
        const char* name;
        // Runs a modal window until the toolkit's loop is told to end it.
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a dialog of the program's",
         [] {
             wxDialog dialog(nullptr, wxID_ANY, "Modal");
             dialog.ShowModal();
         }},
        {"a message box of the toolkit's",
         [] {
             wxMessageDialog box(nullptr, "Modal", "Modal", wxOK | wxCANCEL);
             box.ShowModal();
         }},
    };
    for (const Case& c : cases) {
        CCloud model;
        model.XMLLoadDispStructStr(kStructure);
        ASSERT_NE(model.XMLLiveDoc(), nullptr) << c.name;
        CDocParking parking;

        bool inside = false;
        wxTheApp->CallAfter([&] {
            inside = TavrModalWindows::Running() > 0;
            for (int i = 0; i < 20; ++i) {
                EXPECT_FALSE(parking.AtIdle(model, false)) << c.name;
                EXPECT_FALSE(parking.Working()) << c.name;
                zandorgui::PumpOnce();
            }
            EXPECT_FALSE(model.XMLParked()) << c.name;
            TavrModalWindows::EndAll();
        });
        c.run();
        EXPECT_TRUE(inside) << c.name;
        EXPECT_EQ(TavrModalWindows::Running(), 0) << c.name;
        EXPECT_TRUE(ParksWithin(parking, model)) << c.name;
        EXPECT_TRUE(model.XMLParked()) << c.name;
    }
}
