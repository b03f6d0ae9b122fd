#pragma once
// Reading a local select ahead: while the caller works on one block of rows, a thread of
// the select's own fetches the next blocks from the driver, so the report's work and the
// driver's (the server's answer to each fetch, the conversion of every value) overlap
// instead of taking turns. Memory stays flat: a few blocks, whatever the number of rows.
//
// The rows are bound row-wise once, at block 0 of one buffer; block k is filled through
// the statement's bind offset (k times the block's bytes). Only one thread uses the
// statement handle at a time: the reader while it runs, the caller once Stop has returned.

#include <sql.h>
#include <sqlext.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

class SDBFetch
{
public:
    // What one fetch brought: the driver's return code and the rows it wrote.
    struct Block
    {
        size_t Index = 0;
        SQLRETURN Result = SQL_SUCCESS;
        SQLULEN Rows = 0;
    };

    SDBFetch() = default;
    ~SDBFetch();
    SDBFetch(const SDBFetch&) = delete;
    SDBFetch& operator=(const SDBFetch&) = delete;

    // Starts reading into blocks first, first + 1, ... (modulo `blocks`) of the buffer the
    // columns are bound at; `fetched` is the statement's rows-fetched field. The caller holds
    // block `first - 1` (or none) until it calls Next.
    void Start(SQLHSTMT statement, size_t blocks, size_t blockBytes, SQLULEN* fetched, size_t first);
    // Gives the caller's block back and waits for the next one the reader filled.
    Block Next();
    // Ends the reader (after the fetch under way) and hands the statement back untouched.
    // Does nothing when the reader is not running.
    void Stop();
    bool Running() const { return m_Thread.joinable(); }

private:
    void Run(size_t first);

    SQLHSTMT m_Statement = SQL_NULL_HSTMT;
    size_t m_Blocks = 0;
    size_t m_BlockBytes = 0;
    SQLULEN* m_Fetched = nullptr;
    SQLULEN m_Offset = 0;  // the statement's bind offset (read by the driver at each fetch)

    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::deque<Block> m_Ready;
    size_t m_Held = 1;  // blocks filled or held by the caller, not yet given back
    bool m_Stop = false;
    bool m_Ended = false;
    std::thread m_Thread;
};
