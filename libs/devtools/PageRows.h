// The rows of a firmware programmer's window, the same in both programmers: a header with
// the Refresh button, the loader row, eight page rows and the error line; and what a row's
// button does (the page's own action while it is idle, a question to cancel while it runs,
// a note when the device lacks the page).
#pragma once

#include "IapPage.h"

#include <array>
#include <functional>
#include <memory>

#include <wx/string.h>

class wxSizer;
class wxStaticText;
class wxWindow;

struct CPageRowTexts
{
    unsigned short length, hard, soft, descr, refresh, loader, page, activate, noOperation, askCancel, missing;
    const char* caption;  // the program's name on boxes
};

class CPageRows
{
public:
    using Pages = std::array<std::unique_ptr<CPage>, 9>;

    // Creates the controls (the pages get theirs) and returns the window's sizer.
    static wxSizer* Build(wxWindow* w, Pages& pages, const CPageRowTexts& t, int idRefresh, int idJob0,
                          ButtonThreadSafe*& refresh, wxStaticText*& errLine);
    // The button of page n (1..8); sel becomes n when the page is asked to act.
    static void ClickJob(wxWindow* w, const CPageRowTexts& t, CPageShared& shared, CPage& page, int n, int& sel);
    // The loader's button: make the loader current, or cancel the running job.
    static void ClickLoader(wxWindow* w, const CPageRowTexts& t, CPage& page0, int& sel);
    // Window thread: the error line says `text`, broken into lines of its width (a path
    // too); the window grows to show it whole, and back when it is short again.
    static void ShowErrLine(wxStaticText* errLine, const wxString& text);
    // The type (points) and width (pixels) the error line takes: its own (20 points, 644
    // wide) while the text's `height` at them fits `roomHeight`, else the least width up to
    // `roomWidth` at which it fits, else the largest type down to 12 points that fits at
    // `roomWidth` (12 when none does). No room known (0): its own.
    struct ErrLineLayout
    {
        int points = 20;
        int width = 644;
        bool operator==(const ErrLineLayout&) const = default;
    };
    static ErrLineLayout FitErrLine(const std::function<int(int points, int width)>& height, int roomWidth,
                                    int roomHeight);
};
