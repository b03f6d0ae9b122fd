#pragma once
// The node tool's application object: start-up and shut-down, the core with everything the
// program keeps while it runs, and the host through which the core reaches the windows.

#include "BrannikCore.h"
#include "NodeHost.h"

#include "base/ToolStart.h"

#include <wx/app.h>

#include <memory>
#include <mutex>

class MainFrame;
class wxDialog;

class Application : public wxApp, public CBrannikHost, public CNodeHost
{
public:
    static constexpr const char* s_AppName = "Brannik";
    static constexpr const char* s_AppVersion = "1.0.4";

    Application();
    ~Application() override;

    bool OnInit() override;
    int OnExit() override;

    void PostUpdateUI() override;
    void PostClrUtil() override;
    void PostMngPack(void* dialog, CPult* pult) override;
    void PostNodeSilence(int node, bool silent, const DBString& text) override;

    bool PackV5Received() { return m_Core->PackV5Received(); }
    bool MngPack(const CPackMes& packet) { return m_Core->MngPack(packet); }
    bool SetMngPack(wxDialog* dialog) override
    {
        m_Core->SetMngPack(dialog);
        return true;
    }
    // Starts a service tool; one that cannot be started is said in a box.
    void StartTool(const CToolCmd& cmd) override;
    // The node's answers change the slots on the serial reader's thread, under the core's
    // structure lock.
    std::recursive_mutex& SlotLock() override { return m_Core->m_StructLock; }

    CBrannikCore& Core() { return *m_Core; }
    MainFrame* Frame() const { return m_MainFrame; }
    // The frame is going: the core's threads, which run until the core stops after it, post
    // to it no more.
    void ForgetFrame();
    // The start line's text after the version (tests read it).
    std::string m_StartText;

    // Tests replace the start of tools.
    std::function<int(const CToolCmd&)> m_Spawn;

private:
    void OnClrUtil(wxCommandEvent& event);

    std::unique_ptr<CBrannikCore> m_Core;
    MainFrame* m_MainFrame = nullptr;
    std::mutex m_FrameLock;  // the window thread changes m_MainFrame, the core's threads post to it
};

wxDECLARE_APP(Application);
