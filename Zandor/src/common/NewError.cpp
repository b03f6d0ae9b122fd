#include "common/NewError.h"

#include <algorithm>

void CNewErrKeeper::Insert(CLift* lift)
{
    std::lock_guard lk(m_Mutex);
    if (lift != nullptr && std::find(m_Lifts.begin(), m_Lifts.end(), lift) == m_Lifts.end())
        m_Lifts.push_back(lift);
}

void CNewErrKeeper::Remove(CLift* lift)
{
    std::lock_guard lk(m_Mutex);
    m_Lifts.erase(std::remove(m_Lifts.begin(), m_Lifts.end(), lift), m_Lifts.end());
}

std::vector<CLift*> CNewErrKeeper::Lifts()
{
    std::lock_guard lk(m_Mutex);
    return m_Lifts;
}
