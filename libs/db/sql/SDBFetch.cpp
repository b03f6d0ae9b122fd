#include "sql/SDBFetch.h"

SDBFetch::~SDBFetch()
{
    Stop();
}

SQLULEN SDBFetch::GoodRows(const SQLUSMALLINT* status, SQLULEN rows)
{
    if (status == nullptr)
        return rows;
    for (SQLULEN k = 0; k < rows; ++k)
        if (status[k] == SQL_ROW_ERROR)
            return k;
    return rows;
}

void SDBFetch::Start(SQLHSTMT statement, size_t blocks, size_t blockBytes, SQLULEN* fetched,
                     const SQLUSMALLINT* status, size_t first)
{
    Stop();
    m_Statement = statement;
    m_Blocks = blocks;
    m_BlockBytes = blockBytes;
    m_Fetched = fetched;
    m_Status = status;
    m_Ready.clear();
    m_Held = 1;
    m_Stop = false;
    m_Ended = false;
    m_Offset = 0;
    SQLSetStmtAttr(m_Statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, &m_Offset, 0);
    m_Thread = std::thread(&SDBFetch::Run, this, first);
}

void SDBFetch::Run(size_t first)
{
    for (size_t k = first;; ++k) {
        {
            std::unique_lock lk(m_Mutex);
            m_Cond.wait(lk, [this] { return m_Stop || m_Held < m_Blocks; });
            if (m_Stop)
                break;
        }
        Block b;
        b.Index = k % m_Blocks;
        m_Offset = static_cast<SQLULEN>(b.Index * m_BlockBytes);
        b.Result = SQLFetch(m_Statement);
        b.Rows = SQL_SUCCEEDED(b.Result) ? *m_Fetched : 0;
        b.Good = GoodRows(m_Status, b.Rows);
        // After a row in error the statement's diagnostics are the caller's to read.
        const bool last = !SQL_SUCCEEDED(b.Result) || b.Rows == 0 || b.Good < b.Rows;
        {
            std::lock_guard lk(m_Mutex);
            m_Ready.push_back(b);
            ++m_Held;
            m_Ended = last;
        }
        m_Cond.notify_all();
        if (last)
            break;
    }
}

SDBFetch::Block SDBFetch::Next()
{
    std::unique_lock lk(m_Mutex);
    --m_Held;
    m_Cond.notify_all();
    m_Cond.wait(lk, [this] { return !m_Ready.empty() || m_Ended || m_Stop; });
    if (m_Ready.empty()) {
        Block none;
        none.Result = SQL_NO_DATA;
        return none;
    }
    Block b = m_Ready.front();
    m_Ready.pop_front();
    return b;
}

void SDBFetch::Stop()
{
    if (!m_Thread.joinable())
        return;
    {
        std::lock_guard lk(m_Mutex);
        m_Stop = true;
    }
    m_Cond.notify_all();
    m_Thread.join();
    // The statement is left as it is: the diagnostics of a failed fetch are still to be
    // read from it, and the next select binds afresh (its bind offset included).
    m_Offset = 0;
    m_Ready.clear();
}
