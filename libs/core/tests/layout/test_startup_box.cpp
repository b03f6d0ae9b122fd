// A box shown before any window exists (a start-up refusal: keys missing, unreadable or
// broken, a wrong option, a link refused) on a private screen of each size the programs must fit:
// its text is broken into lines, the whole box stands on the screen, and nothing of the
// text is cut off, whatever the language.
#include "base/FileSave.h"
#include "layout/LayoutCheck.h"
#include "text/StringTable.h"
#include "ui/ConfigFile.h"
#include "ui/MessageBox.h"
#include "ui/ScreenFrame.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/generic/msgdlgg.h>
#include <wx/toplevel.h>

namespace {

// The refusal `id` of the keys file with its values, as a program writes it: the paths of
// an account with a long name, the group of the machine's keys.
wxString KeysRefusal(unsigned short id, bool english)
{
    const DBString format = english ? LoadStringFromResourceENU(id) : LoadStringFromResource(id);
    const std::wstring home = L"/home/dispatcher-of-the-night-shift/TAVR/etc/TAVRKeys.xml";
    const std::wstring system = L"/etc/TAVR/TAVRKeys.xml";
    std::vector<std::wstring> values = {L"DispMask", system};
    if (id == 43900)
        values = {L"DispMask", home, system};
    else if (id == 43906)
        values = {L"DispMask", system, L"3", L"4"};
    else if (id == 43907)
        values = {L"DispMask", system, L"tavr", L"tavr"};
    auto fill = [](const std::wstring& f, const std::vector<std::wstring>& values) {
        std::wstring text;
        size_t next = 0;
        for (size_t i = 0; i < f.size(); ++i) {
            if (f.compare(i, 2, L"%s") == 0 && next < values.size()) {
                text += values[next++];
                ++i;
                continue;
            }
            text += f[i];
        }
        return text;
    };
    std::wstring text = fill(format.c_str(), values);
    // A file that is there and cannot be used is told with what to do about it.
    if (id >= 43901 && id <= 43906) {
        const DBString remedy = english ? LoadStringFromResourceENU(43909) : LoadStringFromResource(43909);
        text += L". " + fill(remedy.c_str(), {L"sudo tavr-make-keys --system --force",
                                              L"sudo scripts/make-keys --system --force"});
    }
    return wxString(text);
}

struct Seen
{
    bool found = false;
    wxRect rect;
    wxString message;
    std::vector<std::string> problems;
};

// The toolkit's assertions (a debug build's failures: a window asked to move before it
// exists, say) while it lives.
struct Assertions
{
    Assertions()
    {
        Said().clear();
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            Said().push_back(file.utf8_string() + ":" + std::to_string(line) + " " + func.utf8_string() + ": " +
                             cond.utf8_string() + " " + msg.utf8_string());
        });
    }
    ~Assertions() { wxSetAssertHandler(nullptr); }
    static std::vector<std::string>& Said()
    {
        static std::vector<std::string> said;
        return said;
    }
};

// Shows `text` as a start-up box (no window of the program exists) and looks at it while it
// is open, then closes it as its OK button would.
Seen ShowStartupBox(const wxString& text, const std::string& shot)
{
    Seen seen;
    const Assertions assertions;
    wxTheApp->CallAfter([&seen, shot] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxGenericMessageDialog*>(w);
            if (box == nullptr || !box->IsShown())
                continue;
            seen.found = true;
            EXPECT_TRUE(tavrlayout::AwaitPlaced(box)) << "the box was not placed";
            seen.rect = FramedRectOf(box->GetHandle()).value_or(box->GetScreenRect());
            seen.message = box->GetMessage();
            tavrlayout::LayoutShot(box, shot);
            seen.problems = tavrlayout::CheckLayout(box);
            box->EndModal(wxID_OK);
            return;
        }
    });
    EXPECT_EQ(TavrMessageBox(text, "Brannik", wxOK | wxICON_ERROR), wxOK);
    for (const std::string& said : Assertions::Said())
        ADD_FAILURE() << "the toolkit asserted: " << said;
    return seen;
}

TEST(StartupBox, TheLongestRefusalsAreBrokenIntoLinesAndStandWhollyOnTheScreen)
{
    TAVRKeysLib_rc();
    TAVRKeysLibENU_rc();
    TAVRUiLib_rc();
    TAVRUiLibENU_rc();
    const wxRect area = wxDisplay(0u).GetClientArea();
    for (const bool english : tavrlayout::Languages()) {
        g_StringENU = english;
        const char* lang = english ? "enu" : "rus";
        // Every refusal of the keys file, the longest (a broken file, with what to do about
        // it; no permission, with the group and the command that gives it) first.
        for (const unsigned short id : {43907, 43900, 43906, 43905, 43904, 43901}) {
            const wxString text = KeysRefusal(id, english);
            const std::string name = "startup-box-" + std::to_string(id) + "-" + lang + "-" + tavrlayout::ScreenName();
            const Seen seen = ShowStartupBox(text, name);
            const std::string what = std::string(lang) + " " + std::to_string(id) + " on " + tavrlayout::ScreenName();
            ASSERT_TRUE(seen.found) << what << ": no box was shown";
            EXPECT_TRUE(area.Contains(seen.rect))
                << what << ": the box stands at " << seen.rect.x << "," << seen.rect.y << " " << seen.rect.width
                << "x" << seen.rect.height << ", off the work area";
            EXPECT_LE(seen.rect.width, 640) << what << ": the text was not broken into lines";
            const wxPoint off = seen.rect.GetPosition() + seen.rect.GetSize() / 2 - (area.GetPosition() + area.GetSize() / 2);
            EXPECT_LE(std::abs(off.x), 40) << what << ": not centred on the screen";
            EXPECT_LE(std::abs(off.y), 40) << what << ": not centred on the screen";
            EXPECT_TRUE(seen.problems.empty()) << what << ":\n" << tavrlayout::Describe(seen.problems);
            // Only the breaks between words changed: every word is there, the last one too.
            wxString joined = seen.message;
            joined.Replace("\n", " ");
            EXPECT_EQ(joined, text) << what;
            if (id == 43907 || id == 43906) {
                EXPECT_TRUE(seen.message.Contains("\n")) << what << ": one line";
            }
        }
    }
    g_StringENU = false;
}

// A settings file that cannot be written while the program starts (its OnInit: no window of
// its own yet, the main loop not running) is told in a real box of the program's, and the
// start goes on once the box is answered; the same failure at the next write holds the
// start up with no second box.
TEST(StartupBox, ASettingsFileFailingBeforeTheFirstWindowIsToldInTheProgramsBoxAndTheStartGoesOn)
{
    ASSERT_TRUE(wxTopLevelWindows.empty()) << "a window is already open";
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string path = std::string(home) + "/no-such-folder/.Brannik";
    static int boxes;
    static wxString title, message;
    static bool error;
    boxes = 0;
    title.clear();
    message.clear();
    error = false;
    const auto answerBoxes = [] {
        wxTheApp->CallAfter([] {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* box = dynamic_cast<wxGenericMessageDialog*>(w);
                if (box == nullptr || !box->IsShown())
                    continue;
                ++boxes;
                title = box->GetTitle();
                message = box->GetMessage();
                error = (box->GetMessageDialogStyle() & wxICON_ERROR) != 0;
                box->EndModal(wxID_OK);
                return;
            }
        });
    };
    {
        CConfigFile config("Brannik", "TAVR", wxString::FromUTF8(path));
        config.Write("/Window/Left", 20L);
        answerBoxes();
        EXPECT_FALSE(config.Flush());
        EXPECT_EQ(config.Error(), ENOENT);
        ASSERT_EQ(boxes, 1) << "no box was shown";
        EXPECT_EQ(title, "Brannik");
        EXPECT_TRUE(error) << "the box has no error icon";
        wxString joined = message;
        joined.Replace("\n", " ");
        EXPECT_EQ(joined, toWxString(SaveFailureText(path, ENOENT)));

        config.Write("/Window/Left", 21L);
        answerBoxes();
        EXPECT_FALSE(config.Flush());
        answerBoxes();  // the store writes once more as it goes
    }
    wxTheApp->ProcessPendingEvents();  // the answers that found no box
    EXPECT_EQ(boxes, 1) << "the same failure was told twice";
}

}  // namespace
