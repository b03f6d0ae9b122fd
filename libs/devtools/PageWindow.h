// The window of a firmware programmer, the part both programmers share: the nine pages and
// their rows (CPageRows), the menu, the commands of the rows' buttons, Refresh and the page
// menu, the image file dialog, the About box, the close, and the next step of a batch run.
// What each program does on its own (its link, the device's messages, the error line, the
// end of a batch run) is its subclass's, through CPageHost and Stop.
#pragma once

#include "IapPage.h"
#include "PageRows.h"
#include "ThreadSafeCtrl.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/frame.h>

class CToolBadLog;
class wxStaticText;

// What tells one programmer's window from the other's: its texts by id, its command and
// control ids, its picture's colours.
struct CPageWindowLook
{
    struct Rgb
    {
        unsigned char r, g, b;
    };
    CPageRowTexts rows;
    int idMenuClear, idMenuActiv;  // the page menu's commands
    int idBtnRefresh, idBtnJob0;   // Refresh, and the row buttons from row 0 on
    int idQuit;                    // the Close item's standard id
    unsigned short about, pageClear, filter, fileTitle, description;
    const char* version;
    Rgb iconPen, iconBody;  // the chip's outline and body
    // Refresh and the buttons of rows 1 to 8 empty the error line first.
    bool clearErrOnClick;
};

class CPageWindow : public wxFrame, public CPageHost
{
public:
    // The next job of a batch run: clear a page, or write the image into it.
    struct BatchStep
    {
        int job;  // CPage::askClear or CPage::askLoad
        int page;
    };
    // What a batch run knows of each row (page states as CPage::m_Sost).
    struct BatchRow
    {
        int sost = 0;
        bool activ = false;
        long long length = -1;  // the program's length, of a page that holds one
        std::string name;       // its descriptor's name
    };
    // The batch choice, once the image is known not to be in the device already: the first
    // empty page of the `total` (at most 8) takes the image; else the first page that needs
    // clearing is cleared; else the page after the current one (the loader counts as page 0
    // where `loaderCounts`), or page 1 after the last or when none is current.
    static BatchStep ChooseBatchStep(const std::array<BatchRow, 9>& rows, int total, bool loaderCounts);
    // The pages of the `total` (at most 8) that hold a program of the image's name and length
    // and are not current: a page's descriptor tells neither the version nor the content of
    // what it holds, so a batch run never takes one of them for its image (it would make
    // current a program nobody checked); it writes the image and tells each page it left.
    static std::vector<int> PagesLeft(const std::array<BatchRow, 9>& rows, int total, const std::string& name,
                                      long long length);

    CPageWindow(const wxString& title, long style, const CPageWindowLook& look, CToolBadLog& log,
                wxEventType needLoadFile, wxEventType needActivPage);
    ~CPageWindow() override;

    CPage& Page(int i) { return *m_Page[static_cast<size_t>(i)]; }
    CPageShared& Shared() { return m_Shared; }
    void ClrErr() { ShowErr(DBString()); }
    void ClearPage(int n);
    void CurrPage(int n);
    void ClickedJob(int n);
    // Stops the program's link (the pages' jobs are closed before, see Shutdown).
    virtual void Stop() = 0;

    ButtonThreadSafe* m_pBtnRefresh = nullptr;
    // Tests answer the image file dialog (empty: Cancel).
    std::optional<std::string> m_DialogAnswer;

    // CPageHost, the same in both programs.
    bool DeviceIdent(CDeviceIdent& out) override;
    void Log(const DBString& text, bool box) override;
    void LogErr(const DBString& text, int code, bool box) override;
    void LogMes(const DBString& text, const unsigned char* bytes, int n) override;
    std::optional<std::string> AskImageFile() override;
    void PopupPageMenu(CPage& page) override;

protected:
    // Called first by the subclass's constructor, once the pages may ask it for texts:
    // the picture, the menu, the pages on `pool` and their rows, fitted.
    void BuildWindow(BasePoolThread& pool);
    // The pages' jobs are cancelled and waited for, then the link stops; once. The
    // subclass's destructor calls it: in this class's own, the subclass's Stop is gone.
    void Shutdown();
    // What the device told of itself (any thread reads it through DeviceIdent).
    void SetDevice(const CDeviceIdent& device, bool told);
    // A batch job has ended well: find and clear lead to the choice of the next page, a
    // write to the page's activation; the end of the run is the subclass's.
    void ChainBatch(CPage& page, int job);
    // Asks page n to become current, from the queue (the job that asks is still ending).
    void QueueActivPage(int n);
    // The batch choice acted on: the image `file` goes into the chosen page, or it is cleared.
    // The pages that hold a program of the image's `name` and `length` but were not written
    // by this run are told in the log once each (PagesLeft).
    void TakeBatchStep(const std::string& file, bool loaderCounts, const DBString& name, long long length);

    // A wait that keeps the window working runs on the window's own stack (a connect waiting
    // for the unit's answer): a close asked meanwhile (the Close item, the window manager's,
    // a signal) is kept, the wait told to end (CancelWait), and carried out once the wait's
    // caller has returned to the guard; destroyed under it, the window took the stack's
    // `this` with it. The caller shows no box for a wait that ended on a close.
    class NestedWait
    {
    public:
        explicit NestedWait(CPageWindow& w) : m_W(w) { ++m_W.m_Waits; }
        ~NestedWait() { --m_W.m_Waits; }
        NestedWait(const NestedWait&) = delete;
        NestedWait& operator=(const NestedWait&) = delete;

    private:
        CPageWindow& m_W;
    };
    // Ends the nested wait running now (the subclass's; nothing by default).
    virtual void CancelWait() {}
    // A close came during a nested wait.
    bool CloseAsked() const { return m_CloseAsked; }
    // The end of the window: its jobs and link stopped, then destroyed once no modal loop
    // runs (a box over it returns to its caller first). Every end passes here.
    void EndWindow();

    const CPageWindowLook& m_Look;
    wxStaticText* m_pStaticErr = nullptr;
    CPageShared m_Shared;
    std::array<std::unique_ptr<CPage>, 9> m_Page;
    int m_SelPage = 0;
    bool m_Closed = false;

private:
    void OnClose(wxCloseEvent& e);
    void OnQuit(wxCommandEvent& e);
    void OnAbout(wxCommandEvent& e);
    void OnClearPage(wxCommandEvent& e);
    void OnCurrPage(wxCommandEvent& e);
    void OnNeedActivPage(wxCommandEvent& e);
    void OnBnClickedRefresh(wxCommandEvent& e);
    void OnBnClickedJob(wxCommandEvent& e);

    CToolBadLog& m_Log;
    wxEventType m_NeedLoadFile, m_NeedActivPage;
    // A batch run: the page its own write filled (0: none yet), the only page it makes
    // current; the pages it has told as left.
    int m_BatchWritten = 0;
    int m_Waits = 0;
    bool m_CloseAsked = false;
    bool m_Ending = false;
    unsigned m_PagesToldLeft = 0;
    std::mutex m_IdentMutex;
    CDeviceIdent m_Device;
    bool m_DeviceTold = false;
};
