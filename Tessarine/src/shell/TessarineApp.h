// The application object of the lift-unit configurator: start-up, shutdown, and the window
// thread's services for the configurator's shared state (CTessarineCore).
#pragma once

#include "link/TessarineCore.h"
#include "pages/PageUtil.h"

#include <mutex>
#include <string>

#include <wx/app.h>

class TessarineFrame;

// The program's libxml2 message handler: each call becomes one error-log line.
void foo(void* context, const char* format, ...);

class TessarineApp : public wxApp, public CTessarineCore, public page::IHost
{
public:
    TessarineApp();
    ~TessarineApp() override;

    bool OnInit() override;
    int OnExit() override;

    bool PostFrame(typFrameEvent event) override;
    bool HasFrame() override;
    void ShowErrorBox(const DBString& text, std::function<void()> closed) override;
    void PumpEvents() override;

    // The frame stops receiving events (it is being destroyed).
    void ForgetFrame();
    // What the settings store held that could not be taken (ReadStoreNumber's words): its
    // error log and one box; nothing when `refused` is empty.
    void TellSettings(const wxString& refused) override;

    // ---- the pages' host
    CTessarineCore& Core() override { return *this; }
    page::IFrame* Frame() override;

    TessarineFrame* m_Frame = nullptr;

private:
    std::mutex m_FrameMutex;
    TessarineFrame* m_PostTarget = nullptr;
};

wxDECLARE_APP(TessarineApp);
