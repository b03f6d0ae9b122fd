#pragma once
// Reading a local select ahead: while the caller works on one block of rows, a thread of
// the select's own fetches the next blocks from the driver, so the report's work and the
// driver's (the server's answer to each fetch, the conversion of every value) overlap
// instead of taking turns. Memory stays flat: a few blocks, whatever the number of rows.
//
// The rows are bound once, at block 0 of one buffer; block k is filled through the
// statement's bind offset (k times the block's bytes). Only one thread uses the statement
// handle at a time: the reader while it runs, the caller once Stop has returned.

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
    // What one fetch brought: the driver's return code, the rows it wrote and how many of
    // them, from the first, it could read (the rest from the first row in error on).
    struct Block
    {
        size_t Index = 0;
        SQLRETURN Result = SQL_SUCCESS;
        SQLULEN Rows = 0;
        SQLULEN Good = 0;
    };
    // The rows of a fetch before the first that the driver marks in error in `status`
    // (the statement's row status of `rows` rows; none: all of them).
    static SQLULEN GoodRows(const SQLUSMALLINT* status, SQLULEN rows);

    SDBFetch() = default;
    ~SDBFetch();
    SDBFetch(const SDBFetch&) = delete;
    SDBFetch& operator=(const SDBFetch&) = delete;

    // Starts reading into blocks first, first + 1, ... (modulo `blocks`) of the buffer the
    // columns are bound at; `fetched` and `status` are the statement's rows-fetched field and
    // row status (or null). The caller holds block `first - 1` (or none) until it calls Next.
    // A block with a row in error is the last one read.
    void Start(SQLHSTMT statement, size_t blocks, size_t blockBytes, SQLULEN* fetched, const SQLUSMALLINT* status,
               size_t first);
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
    const SQLUSMALLINT* m_Status = nullptr;
    SQLULEN m_Offset = 0;  // the statement's bind offset (read by the driver at each fetch)

    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::deque<Block> m_Ready;
    size_t m_Held = 1;  // blocks filled or held by the caller, not yet given back
    bool m_Stop = false;
    bool m_Ended = false;
    std::thread m_Thread;
};
