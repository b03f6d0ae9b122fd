// The window side of a service tool's link and error log: the error box shown on the
// window thread (a worker never waits for it), and the host that hands the link's news to
// the tool's main window as command events on the window thread.
#pragma once

#include "link/ToolLink.h"
#include "link/ToolLogs.h"

#include <atomic>

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

// The link's news, as command events (id wxID_ANY) handled by the tool's main window.
wxDECLARE_EVENT(ID_EXISTS_PACK, wxCommandEvent);  // the bus queue has packets
wxDECLARE_EVENT(MNG_PACK, wxCommandEvent);        // the V7 queue has packets
wxDECLARE_EVENT(NO_LINK, wxCommandEvent);         // the unit does not answer the V7 link
// Queued by a main window to itself, so its start runs once the event loop runs.
wxDECLARE_EVENT(ID_START_PELLICK, wxCommandEvent);

// The toolkit's About box of a tool over `parent`: name, version, the description text,
// the maker's site and name (texts 43089 and 43090).
void ToolAboutBox(wxWindow* parent, const char* name, const char* version, unsigned short description);

// The error log of a tool; boxes, when `boxes`, show the text captioned with the program's
// name and the error icon, one at a time: while one is open, other failures are only
// written.
class CUnitToolBadLog : public CBadLog
{
public:
    CUnitToolBadLog(const std::string& pathLogs, const char* app, int keep, bool boxes = true);

protected:
    void ShowBox(const DBString& text) override;

private:
    const bool m_Boxes;
};

// Posts the link's news to the main window. The main window registers itself with
// SetFrame and leaves with ClearFrame (in its Destroy); news that arrive after it left are
// dropped.
class CToolFrameHost : public CToolLinkHost
{
public:
    void SetFrame(wxWindow* frame);
    void ClearFrame();
    wxWindow* Frame() const { return m_Frame.get(); }

    void PostExistsPack() override;
    void PostMngPack() override;
    void PostNoLink() override;
    // Destroys the main window on the window thread (a modal one ends its run). The request
    // stands: a window registered later (a tool between its loading and its main window) is
    // closed as soon as it registers.
    void PostCloseFrame() override;
    bool FrameExists() override { return m_Has; }
    // A new start: no close request stands.
    void Reset() { m_CloseAsked = false; }

private:
    void Post(wxEventType type);
    void CloseNow();

    wxWeakRef<wxWindow> m_Frame;  // window thread only
    std::atomic<bool> m_Has{false};
    std::atomic<bool> m_CloseAsked{false};
};
