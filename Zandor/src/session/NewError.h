// Stand-in for the unviewed-faults window until the journal's windows are built: it keeps
// the lifts the window would list, in the order they came, and shows nothing.
#pragma once

#include "session/AppServices.h"

#include <mutex>
#include <vector>

class wxWindow;

class CNewError : public INewErrWindow
{
public:
    explicit CNewError(wxWindow* parent = nullptr) : m_Parent(parent) {}

    void Insert(CLift* lift) override;
    void Remove(CLift* lift) override;
    std::vector<CLift*> Lifts();

private:
    wxWindow* m_Parent;
    std::mutex m_Mutex;
    std::vector<CLift*> m_Lifts;
};
