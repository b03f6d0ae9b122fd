// The unviewed-faults list of a console without windows (its tests and a console before its
// main frame exists): it keeps the lifts the window would list, in the order they came.
#pragma once

#include "common/AppServices.h"

#include <mutex>
#include <vector>

class CNewErrKeeper : public INewErrWindow
{
public:
    void Insert(CLift* lift) override;
    void Remove(CLift* lift) override;
    std::vector<CLift*> Lifts();

private:
    std::mutex m_Mutex;
    std::vector<CLift*> m_Lifts;
};
