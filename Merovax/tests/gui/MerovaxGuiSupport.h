#pragma once
// The configurator run in-process under Xvfb: each test starts the application object as
// the program does (OnInit), connects it to the stand-in configuration interface through the
// connect page, works the dialog by its events, and ends it (OnExit), with a temporary HOME,
// the test installation keys and scripted message boxes.

#include "shell/MerovaxApp.h"
#include "shell/MerovaxDialog.h"
#include "pages/PanelConnect.h"
#include "pages/PanelMenu.h"

#include "support/CfgStandIn.h"
#include "support/MerovaxTestSupport.h"

#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

class wxCheckBox;

namespace merovaxgui {

using namespace merovaxtest;

// Runs the pending events, the event loop's queue and idle processing a few times.
void Pump();
// How long a condition that is sure to come is waited for: a bound, never a pace. The
// thread-checking build runs many times slower, on a machine that is busy besides.
inline constexpr int kPatienceMs = 30000;
// Pumps until the condition holds (at most `ms`).
bool PumpUntil(const std::function<bool()>& done, int ms = kPatienceMs);
// Sends a button's click event to it.
void Click(wxWindow* button);
// Sets a check box as a click does: the value, then its event.
void Tick(wxCheckBox* box, bool value);
// A PNG of the window as the screen shows it, in the build folder.
bool Screenshot(wxWindow* window, const std::string& name);
// Another writer: the stand-in's document `name` with one text replaced (the whole text must
// be there).
void Replace(CCfgServer& s, const std::string& name, const std::string& from, const std::string& to);

// Answers the modal dialogs that open meanwhile: the handler decides per dialog
// (wxID_NONE shows the dialog for real).
class ModalAnswers : public wxModalDialogHook
{
public:
    explicit ModalAnswers(std::function<int(wxDialog*)> answer) : m_Answer(std::move(answer)) { Register(); }
    int Enter(wxDialog* dialog) override { return m_Answer(dialog); }

private:
    std::function<int(wxDialog*)> m_Answer;
};

// The name dialog answered as an administrator would: first an empty name (refused), then
// the given one, through the dialog's own Create button.
class NameDialog : public ModalAnswers
{
public:
    explicit NameDialog(const wxString& name)
        : ModalAnswers([this](wxDialog* d) {
              auto* dialog = dynamic_cast<CDialAddTeam*>(d);
              if (dialog == nullptr)
                  return static_cast<int>(wxID_CANCEL);
              m_Preset = dialog->m_Name;
              dialog->CallAfter([this, dialog] {
                  dialog->NameField()->SetValue("");
                  Press(dialog);
                  dialog->NameField()->SetValue(m_Name);
                  Press(dialog);
              });
              return static_cast<int>(wxID_NONE);
          }),
          m_Name(name)
    {
    }
    wxString m_Preset;

private:
    static void Press(CDialAddTeam* dialog)
    {
        wxCommandEvent click(wxEVT_BUTTON);
        dialog->OnBnClickedCreate(click);
    }
    wxString m_Name;
};

// While it lives, the bounds of a lost answer are short: a wait cycle shorter than the
// stand-in's late delay of 1200 ms, a short bound of the whole request (the time the server may
// still be doing a save), frequent readings.
struct ShortSaveBounds
{
    ShortSaveBounds();
    ~ShortSaveBounds();
    ShortSaveBounds(const ShortSaveBounds&) = delete;
    ShortSaveBounds& operator=(const ShortSaveBounds&) = delete;
};

class MerovaxGui : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static MerovaxApp& App() { return wxGetApp(); }
    static MerovaxDialog* Dialog() { return wxGetApp().Dialog(); }
    wxBookCtrlBase* Book() const { return Dialog()->GetBookCtrl(); }
    std::vector<std::string> Tabs() const;
    // The book index of the page, -1 when it is not in the book.
    int IndexOf(wxWindow* page) const;

    // One run of the program up to its shown dialog, with these arguments after the
    // program's name.
    void Start(const std::vector<std::string>& args = {"enu"});
    // The end of the run, after the dialog has gone.
    void Stop();
    // Fills the connect page with the server and presses Connect; true when the pages came.
    bool Connect(const CCfgServer& server, bool tls = false, const std::string& host = "localhost");
    static bool Gone() { return Dialog() == nullptr; }
    // The requests the stand-in recorded, as "METHOD command".
    static std::vector<std::string> Summaries(CCfgServer& server);
    // The last `n` of them (fewer when fewer were made).
    static std::vector<std::string> LastSummaries(CCfgServer& server, std::size_t n);
    // After connecting: the entry dialogs as the administrator opens them (a new key, the
    // first team, a new address, the import of a team), one after the other.
    static void OpenEntryDialogs();
    // The dialogs opened from dialogs: the first user of the first team, and the check of
    // the first key.
    static void OpenNestedDialogs();
    // The error log's lines that contain the text (read after the run has ended).
    static std::vector<std::string> LogWith(const std::string& part)
    {
        return LinesWith(ReadLogLines(MerovaxApp::PathLogs() + "bad"), part);
    }

    std::unique_ptr<Env> m_Env;
    std::unique_ptr<TavrMessageBoxScript> m_Boxes;
    bool m_Running = false;
};

}  // namespace merovaxgui
