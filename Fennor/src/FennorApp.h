// The application object of the client settings configurator: start-up, the error log,
// the settings document and shut-down. Its only window is FennorDialog.
#pragma once

#include "BadLog.h"
#include "FennorSettings.h"

#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/weakref.h>

class FennorDialog;

// The program's libxml2 message handler: each call becomes one error-log line.
void foo(void* context, const char* format, ...);

class FennorApp : public wxApp
{
public:
    static constexpr const char* App = "Fennor";
    static constexpr const char* Version = "v1.0.2";

    FennorApp();
    ~FennorApp() override;

    bool OnInit() override;
    int OnExit() override;

    // HOME/TAVR/logs/Fennor/
    static std::string PathLogs();
    // HOME/TAVR/etc/
    static std::string PathEtc();

    // Enables or disables the dialog's Save button; IsModified tells whether it is
    // enabled.
    void SetModified(bool modified);
    bool IsModified() const;

    FennorSettings& Settings() { return *m_Settings; }
    // Null before start-up and after the program's last run.
    CBadLog* BadLog() { return m_BadLog.get(); }
    // The dialog while it lives.
    FennorDialog* Dialog() const { return m_Dialog.get(); }

private:
    std::unique_ptr<FennorSettings> m_Settings;
    wxWeakRef<FennorDialog> m_Dialog;
    std::unique_ptr<CBadLog> m_BadLog;
};

wxDECLARE_APP(FennorApp);
