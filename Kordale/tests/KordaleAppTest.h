// The running monitor in a test: the user is the test's own (so is the running-copy block),
// the program starts from a command line as its start-up would take it, and ends with its
// frame. Fixtures derive from it and call its SetUp and TearDown from their own.
// KordaleAppRun shows the program's message boxes as they are (the layout tests look at
// them); KordaleAppTest answers them from a script instead.
#pragma once

#include "KordaleApp.h"
#include "KordaleFrame.h"
#include "KordaleInfoMsg.h"
#include "ShareBlock.h"

#include "ToolGuiTest.h"

#include "support/TestHome.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

class KordaleAppRun : public ::testing::Test
{
protected:
    // `user`: the start of the test's user name (the process number follows).
    explicit KordaleAppRun(const char* user) : m_User(std::string(user) + "_" + std::to_string(getpid())) {}

    void SetUp() override
    {
        ::setenv("USER", m_User.c_str(), 1);
        // The tests' blocks lie in the test's HOME, as on a machine without runtime folders.
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("TAVR_UNIT_KEY");
        ::unlink(BlockPath().c_str());
    }
    void TearDown() override
    {
        if (m_Running) {
            if (KordaleFrame* f = App().Frame())
                f->Destroy();
            tooltest::Pump();
            App().OnExit();
            m_Running = false;
        }
        ::unlink(BlockPath().c_str());
        tavrtest::ResetStringTables();
    }

    static KordaleApp& App() { return wxGetApp(); }
    // The file of the test user's block, as the program finds it.
    static std::string BlockPath() { return CShareBlock::DefaultName(); }

    // Starts the program with these arguments after its name; the frame has added the
    // launched lift (its first event) on return. False when the start-up refused.
    bool Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), "Kordale");
        m_Words = args;
        m_Argv.clear();
        for (std::string& w : m_Words)
            m_Argv.push_back(w.data());
        // The toolkit reads the arguments in the locale's encoding, as the program's start does.
        ::setenv("LANG", "C.UTF-8", 1);
        setlocale(LC_CTYPE, "C.UTF-8");
        App().argc = static_cast<int>(m_Argv.size());
        App().argv.Init(App().argc, m_Argv.data());
        tavrtest::ResetStringTables();
        m_Running = App().OnInit();
        if (m_Running)
            tooltest::Pump();
        return m_Running;
    }

    // The notice windows over the frame now.
    static std::vector<KordaleInfoMsg*> Notices()
    {
        std::vector<KordaleInfoMsg*> found;
        if (KordaleFrame* frame = App().Frame())
            for (wxWindow* w : frame->GetChildren())
                if (auto* info = dynamic_cast<KordaleInfoMsg*>(w); info && !info->IsBeingDeleted())
                    found.push_back(info);
        return found;
    }
    // The text of a notice as it was given (the window wraps it).
    static wxString NoticeText(const KordaleInfoMsg* info)
    {
        wxString shown = info->Text()->GetLabel();
        shown.Replace("\n", " ");
        return shown;
    }
    // The notice whose text begins with `start`, once the window thread has shown it.
    static KordaleInfoMsg* AwaitNotice(const wxString& start)
    {
        KordaleInfoMsg* found = nullptr;
        tooltest::PumpUntil([&] {
            for (KordaleInfoMsg* info : Notices())
                if (NoticeText(info).StartsWith(start))
                    found = info;
            return found != nullptr;
        });
        return found;
    }

    tavrtest::ScopedHome m_Home;
    const std::string m_Keys = tavrtest::WriteTestKeys();
    std::string m_User;
    std::vector<std::string> m_Words;
    std::vector<char*> m_Argv;
    bool m_Running = false;
};

class KordaleAppTest : public KordaleAppRun
{
protected:
    using KordaleAppRun::KordaleAppRun;

    TavrMessageBoxScript m_Boxes;
};
