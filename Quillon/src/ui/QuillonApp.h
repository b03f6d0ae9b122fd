// The report program's application object: the toolkit's application over everything the
// program keeps for its run (QuillonCore). It starts the program, runs the connection
// dialog, and takes the dropped connection (TAVR_CLR_CONNECT) to the main window.
#pragma once

#include "core/QuillonCore.h"
#include "report/RepStrmW.h"

#include <wx/app.h>

wxDECLARE_EVENT(TAVR_CLR_CONNECT, wxCommandEvent);

class QuillonApp : public wxApp, public QuillonCore
{
public:
    QuillonApp();
    ~QuillonApp() override;

    bool OnInit() override;
    std::string SetLocales() override;
    void PostClrConnect() override;
    void PostInfoMsg(const DBString& text, bool alarm, int seconds) override;

    void OnConnectionRefused(wxCommandEvent& event);
    // Runs the connection dialog; true when it connected (the main window is up then).
    bool RunConnection();
    // Hands a finished report data file to the viewer with the blank; when it cannot be
    // started, says so (text 3098). The title is not used.
    bool Report(RepStrmW& stream, const char* blank, const char* title);

private:
    bool m_Ending = false;  // the end after a lost link is being told
};

wxDECLARE_APP(QuillonApp);
