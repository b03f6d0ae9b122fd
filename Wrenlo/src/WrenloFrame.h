// The editor's main window: the unit's parameter words on a service-values page and a
// configuration grid, marked against the unit's defaults; writing changed bytes back (each
// byte confirmed by the unit), reverting to the defaults or the last saved words,
// restarting the unit, and the words saved to and loaded from .046 files.
#pragma once

#include "GridHelpers.h"
#include "ParamWords.h"
#include "WordExchange.h"

#include "link/PellmarPult.h"
#include "ui/RefusalOnce.h"
#include "ui/ToolWindow.h"

#include <map>

#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

// Why the starter's relay ended the link, read once from it (empty: it did not): the relay
// that fell silent, or the relay that closed the link and the unit it reached. The editor and
// its loading window tell it alike.
DBString RelayEndText(CToolLink& link);

class WrenloFrame : public wxFrame
{
public:
    // How long a write may wait for the unit's confirmations; tests shorten it.
    static int s_ConfirmMs;
    static constexpr int s_IdConfirm = 501;

    WrenloFrame(const wxString& title, CPellmarPult& pult, CToolFrameHost& host, words::WordMap& lastSaved,
                words::WordMap& defaults);
    ~WrenloFrame() override;

    // Stops the links when they failed, leaves the host and goes.
    bool Destroy() override;

    // The user's commands; the menus call them, tests may too.
    void OnStartWrenlo();
    void OnDefault();
    void OnReturnToLastSaved();
    void OnWriteNVRAM();
    void OnSendRestart();
    // Save and load a file of the words (the dialogs ask for the path).
    bool SaveFile(const wxString& path);
    bool LoadFile(const wxString& path);
    void OnSaveIntoFileNVRAM();
    void OnLoadFromFileNVRAM();

    // A change of a service-page control or of a grid cell, as the user makes it.
    void ServiceChanged(int id, int value);
    void CellClicked(int row, int col);
    void CellChosen(int row, int code);

    void DrainBus();
    void DrainV7();
    void NoLink();
    // A failure's text, then who fell silent and what to check.
    DBString Told(unsigned short text);
    void ConfirmTimeout();

    const words::WordMap& Words() const { return m_words; }
    int UnitKind() const { return m_unitKind; }
    bool DefaultsKnown() const { return m_defaultsKnown; }
    bool AwaitingSave() const { return m_write.Awaiting(); }
    wxMenuItem* MenuItem(int id) const;
    wxGrid* Grid() const { return m_grid; }
    wxWindow* Control(int id) const;
    const words::CServicePage& Page() const { return m_page; }
    // Whether a label is highlighted (differs from the defaults).
    bool Highlighted(int labelId) const;
    wxNotebook* Book() const { return m_book; }

private:
    void SetNVRAM();
    void SyncPage();
    void LoadGrid();
    void CheckDefault();
    void CheckButtonsEnabled();
    void ColourCell(int row, int col);
    void MngMsg(const CMes& mes);
    // False when the unit's device is missing (nothing was sent).
    bool SendRequestSaveNVRAM(int address, int value);
    void Fail(unsigned short text);
    // Stops the link, writes `shown` to the error log, shows it in a box and goes.
    void Fail(const DBString& shown);
    wxWindow* CreateServiceValuesTab(wxNotebook* book);
    wxWindow* CreateConfigTab(wxNotebook* book);

    CPellmarPult& m_Pult;
    CToolFrameHost& m_Host;
    words::WordMap& m_lastSavedWords;
    words::WordMap& m_defaultWords;
    int m_unitKind = 0;
    bool m_defaultsKnown = false;
    words::CWriteTracker m_write;
    wxGrid* m_grid = nullptr;
    wxNotebook* m_book = nullptr;
    wxMenuItem* m_menuDefault = nullptr;
    wxMenuItem* m_menuLastSaved = nullptr;
    wxMenuItem* m_menuWrite = nullptr;
    wxMenuItem* m_menuRestart = nullptr;
    words::WordMap m_words;
    words::CServicePage m_page;
    std::map<int, wxWindow*> m_controls;  // service-page controls and labels by id
    wxTimer m_confirm;
    bool m_destroying = false;
    CRefusalOnce m_Refusal;  // the failure's box shown once
};
