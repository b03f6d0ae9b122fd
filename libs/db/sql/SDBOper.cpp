/*
 * Builds SQL text for PostgreSQL and MS SQL Server, runs it over ODBC and moves the fetched rows
 * into column objects. Derived classes supply the table, columns and conditions through virtual
 * methods, and the loops here ask for columns by index until they get null. A select goes through
 * InitSel, which builds, executes and binds, and then GetSel once a row until it returns false;
 * Cancel closes it earlier. Put, Update and Delete use the same text member and the same execute.
 * Objects on one connection share its statement handle, so a later statement ends an earlier
 * select, which is noticed by comparing generation numbers.
 */
#include "sql/SDBOper.h"

#include "sql/SDBApp.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <cwchar>

// One level for all query objects of the process, set through Init.
int SDBOper::s_TypDebug = SDBOper::debNone;

namespace {

// A block of fetched rows stays below this many bytes (and 2048 rows).
constexpr size_t kBlockBytes = 1 << 20;
constexpr size_t kBlockRows = 2048;
// Blocks of a select: the one being read and those read ahead, at least this many and,
// while they fit in the bytes below, enough for the read-ahead to hold a whole answer of
// the server.
constexpr size_t kBlocks = 4;
constexpr size_t kReadAheadBytes = 16 << 20;
// The room of a time that comes as text (the longest the server writes is
// "-infinity" or "NNNNN-MM-DD HH:MM:SS.FFFFFF BC").
constexpr size_t kDateText = 40;

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
size_t Align8(size_t n)
{
    return (n + 7) & ~static_cast<size_t>(7);
}

}  // namespace

// With rows of 200 bytes and an answer of 10000 rows, 5242 rows would fit in a block, the clamp
// makes that 2048, the answer takes 5 blocks, and one more for the caller gives 6. With rows of
// 3000 bytes, 349 rows are rounded down to 256; the answer would take 40 blocks, but 21 fit in the
// read-ahead bytes, so 21 are used.
SDBBlockPlan SDBPlanBlocks(size_t rowBytes, size_t answerRows)
{
    SDBBlockPlan p;
    rowBytes = std::max<size_t>(rowBytes, 1);
    p.Rows = std::bit_floor(std::clamp<size_t>(kBlockBytes / rowBytes, 1, kBlockRows));
    const size_t ahead = (answerRows + p.Rows - 1) / p.Rows;
    const size_t fit = kReadAheadBytes / (p.Rows * rowBytes);
    // The minimum of four blocks wins over the byte limit: for very wide rows `fit` can be below
    // 4, even 0.
    p.Blocks = std::max(kBlocks, std::min(ahead + 1, fit));
    return p;
}

SDBOper::SDBOper(const wchar_t* name, SDBConnect* connect) : m_OperName(name ? name : L""), m_pConnect(connect) {}

SDBOper::~SDBOper()
{
    // The reader writes into this object's blocks: it ends before they go.
    if (m_Fetch.Running() && m_pConnect)
        m_pConnect->StopFetch();
    EndRemoteTransaction();
}

// The pointer is stored even when it is null, so a refused call leaves the object without a
// connection.
bool SDBOper::SetConnect(SDBConnect* connect)
{
    m_pConnect = connect;
    if (!connect) {
        SDBApp::Log(m_OperName + L" not defined connect", true);
        return false;
    }
    return true;
}

bool SDBOper::IsValidConnect() const
{
    return m_pConnect && m_pConnect->IsOpen() && m_pConnect->Stmt();
}

DBString SDBOper::IDConnect() const
{
    return m_pConnect ? m_pConnect->IDConnect() : DBString(L"DBConnect not defined:");
}

// Without a connection this returns false and leaves *result unwritten.
bool SDBOper::LockConnect(const wchar_t* name, int seconds, bool* result)
{
    return m_pConnect && m_pConnect->Lock(name, seconds, result);
}

void SDBOper::UnlockConnect()
{
    if (m_pConnect)
        m_pConnect->Unlock();
}

bool SDBOper::Init(int level)
{
    s_TypDebug = level;
    return true;
}

// ---------------------------------------------------------------------------------------
// text building

SDBOper& SDBOper::operator<<(wchar_t ch)
{
    m_SQL += ch;
    return *this;
}

// The step through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
// character 0xE9, not a negative value.
SDBOper& SDBOper::operator<<(char ch)
{
    m_SQL += static_cast<wchar_t>(static_cast<unsigned char>(ch));
    return *this;
}

SDBOper& SDBOper::operator<<(short v)
{
    DBString t;
    t.Format(L"%d", static_cast<int>(v));
    m_SQL.AddValue(t, SDBValue::Int(v));
    return *this;
}

// The literal form is hexadecimal, 255 becoming 0xff, while the parameter carries the same number
// as an int.
SDBOper& SDBOper::operator<<(unsigned short v)
{
    DBString t;
    t.Format(L"0x%x", static_cast<unsigned>(v));
    m_SQL.AddValue(t, SDBValue::Int(v));
    return *this;
}

SDBOper& SDBOper::operator<<(int v)
{
    DBString t;
    t.Format(L"%d", v);
    m_SQL.AddValue(t, SDBValue::Int(v));
    return *this;
}

// Values above 2147483647 do not fit a 32-bit int, so the parameter is a bigint, and the cast
// gives the literal form that type too.
SDBOper& SDBOper::operator<<(unsigned int v)
{
    DBString t;
    t.Format(L"%u", v);
    m_SQL += L"cast(";
    m_SQL.AddValue(t, SDBValue::BigInt(v));
    m_SQL += L" as bigint)";
    return *this;
}

SDBOper& SDBOper::operator<<(long long v)
{
    // Signed: a negative code printed as unsigned would be out of the bigint range.
    DBString t;
    t.Format(L"%lld", v);
    m_SQL += L"cast(";
    m_SQL.AddValue(t, SDBValue::BigInt(v));
    m_SQL += L" as bigint)";
    return *this;
}

// The parameter is read back from the rounded text, so both forms of the statement carry the same
// number: 2.00006 is sent as 2.0001 in either. Digits past the fourth decimal are lost.
SDBOper& SDBOper::operator<<(double v)
{
    DBString t;
    t.Format(L"%.4f", v);
    m_SQL.AddValue(t, SDBValue::Double(std::wcstod(t.c_str(), nullptr)));
    return *this;
}

// Goes into the statement as it stands, without quoting. Text that is a value belongs in AddText.
SDBOper& SDBOper::operator<<(const wchar_t* text)
{
    m_SQL += text;
    return *this;
}

SDBOper& SDBOper::operator<<(const char* text)
{
    if (text)
        for (const char* p = text; *p; ++p)
            m_SQL += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return *this;
}

// An empty time is written as 1900-01-01 00:00:00, not as null. Fractions of a second are not
// carried.
SDBOper& SDBOper::operator<<(const DBTime& t)
{
    SQL_TIMESTAMP_STRUCT s{1900, 1, 1, 0, 0, 0, 0};
    DBString lit = L"{ts '1900-01-01 00:00:00'}";
    if (!t.IsEmpty()) {
        s.year = static_cast<SQLSMALLINT>(t.Year());
        s.month = static_cast<SQLUSMALLINT>(t.Mon());
        s.day = static_cast<SQLUSMALLINT>(t.Day());
        s.hour = static_cast<SQLUSMALLINT>(t.Hour());
        s.minute = static_cast<SQLUSMALLINT>(t.Min());
        s.second = static_cast<SQLUSMALLINT>(t.Sec());
        lit.Format(L"{ts '%04d-%02d-%02d %02d:%02d:%02d'}", s.year, s.month, s.day, s.hour, s.minute, s.second);
    }
    m_SQL.AddValue(lit, SDBValue::Time(s));
    return *this;
}

// Writes the column's name, not its value; values are added by the field's AddTo.
SDBOper& SDBOper::operator<<(const SDBField& f)
{
    m_SQL += f.Name();
    return *this;
}

// The literal is quoted, but the parameter takes the text unquoted, since quotes there would
// become part of the value.
SDBOper& SDBOper::AddText(const DBString& text)
{
    m_SQL.AddValue(SDBQuote(text, true), SDBValue::Text(text));
    return *this;
}

// The first call after select() writes " where " and later ones " and ", so each condition in
// filtr() can start with this call without knowing whether it comes first.
void SDBOper::BegWhere()
{
    m_SQL += m_bWhere ? L" where " : L" and ";
    m_bWhere = false;
}

void SDBOper::BegHaving()
{
    m_SQL += m_bHaving ? L" having " : L" and ";
    m_bHaving = false;
}

// Unlike BegWhere, a second call writes nothing; the caller puts the comma between the columns.
void SDBOper::BegOrder()
{
    if (m_bOrder)
        m_SQL += L" order by ";
    m_bOrder = false;
}

void SDBOper::BegGroup()
{
    if (m_bGroup)
        m_SQL += L" group by ";
    m_bGroup = false;
}

// Appends this object's condition to another object's statement. The where flag is borrowed first
// and handed back afterwards, so the joined conditions get a single " where ". This object's own
// text is overwritten on the way. A true result means that no condition has been written yet.
bool SDBOper::filtrAdd(SDBOper& other)
{
    m_bWhere = other.m_bWhere;
    m_SQL.Clear();
    filtr();
    other.m_SQL.Append(m_SQL);
    other.m_bWhere = m_bWhere;
    return m_bWhere;
}

// Keeps a pointer to the partner, not a copy: it must still exist when select() runs. Partners can
// be chained, but the chain must end, because select() follows it recursively.
SDBOper& SDBOper::operator+=(SDBOper& partner)
{
    m_pUnion = &partner;
    return *this;
}

// By default a grouped select is ordered by its group columns. group() runs a second time, and
// since m_bGroup is already false its BegGroup adds nothing, which turns " group by a,b" into "
// group by a,b order by a,b". Without a group clause no order is written.
void SDBOper::order()
{
    if (!m_bGroup) {
        BegOrder();
        group();
    }
}

// In MS SQL Server the hint lets selects read without waiting for writers, so they can see
// uncommitted rows. PostgreSQL has no such hint and gets an empty text.
DBString SDBOper::NameLock() const
{
    return SDBApp::PG() ? DBString() : DBString(L"(NOLOCK)");
}

namespace {

// The hint has to follow each table: "Orders o,Items i" becomes "Orders o(NOLOCK),Items
// i(NOLOCK)". The text is split at commas, so a comma may only separate tables here.
DBString WithHint(const DBString& tables, const DBString& hint)
{
    if (hint.empty())
        return tables;
    std::vector<DBString> parts;
    tables.Parse(L",", parts);
    DBString r;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            r += L',';
        r += parts[k] + hint;
    }
    return r;
}

}  // namespace

DBString SDBOper::TableLock()
{
    return WithHint(table(), NameLock());
}

DBString SDBOper::TableModifyLock()
{
    return WithHint(tableForUpdate(tableModify()), NameLock());
}

// Drops the alias, which the insert, update and delete statements here do not use: "Orders o"
// gives "Orders". Everything from the last space on is cut, so the table must come first.
DBString SDBOper::tableForUpdate(const DBString& table)
{
    const int p = table.ReverseFind(L' ');
    return p < 0 ? table : table.Left(p);
}

// Takes the part after the last dot, so "dbo.Orders" gives "Orders".
DBString SDBOper::tableForIndex() const
{
    const int p = m_OperName.ReverseFind(L'.');
    return p < 0 ? m_OperName : m_OperName.SubStr(p + 1);
}

void SDBOper::StartText()
{
    m_SQL.Clear();
    m_bEnd = false;
}

// Rebuilds the whole statement from the virtual methods on each call. The clause flags are raised
// first, since BegWhere and its siblings rely on them to write their keywords once.
void SDBOper::select()
{
    StartText();
    Link();
    m_bWhere = m_bHaving = m_bOrder = m_bGroup = true;
    const bool pg = SDBApp::PG();
    m_SQL += L"select ";
    if (m_bDistinct)
        m_SQL += L"distinct ";
    // The row limit stands in a different place in each dialect: top(n) before the columns in MS
    // SQL Server, LIMIT n at the very end in PostgreSQL.
    if (!pg && m_Top > 0) {
        DBString t;
        t.Format(L"top(%d) ", m_Top);
        m_SQL += t;
    }
    for (int i = 0;; ++i) {
        SDBField* f = allField(i);
        if (!f)
            break;
        if (i)
            m_SQL += L',';
        if (m_bTextDates && f->Type() == SQL_DATETIME)
            m_SQL += L"(" + f->Name() + L")::text";
        else
            m_SQL += f->Name();
    }
    // An empty table text gives a select without a from clause, for plain expressions.
    const DBString t = table();
    if (!t.empty())
        m_SQL += L" from " + TableLock();
    filtr();
    group();
    having();
    if (m_pUnion) {
        m_SQL += L" union ";
        if (!m_bUnionNoAll)
            m_SQL += L"all ";
        // The partner's time columns must come in the same form as this object's, since both parts
        // feed the same bound columns. The flag is lowered again so that the partner's own later
        // selects are not affected.
        m_pUnion->m_bTextDates = m_bTextDates;
        m_pUnion->select();
        m_pUnion->m_bTextDates = false;
        m_SQL.Append(m_pUnion->m_SQL);
        // Returning here leaves out this object's order and LIMIT: an order by may stand only
        // after the last part of a union, so it comes from the last partner in the chain.
        return;
    }
    order();
    if (pg && m_Top > 0) {
        DBString lim;
        lim.Format(L" LIMIT %d", m_Top);
        m_SQL += lim;
    }
}

// Addresses the row by its key columns, joined with " and ". A class without key columns gets no
// where clause, and then Update and Delete apply to the whole table. The keyword is written
// directly and m_bWhere is left alone, so this does not combine with BegWhere.
bool SDBOper::where()
{
    Link();
    for (int i = 0;; ++i) {
        SDBField* k = keyField(i);
        if (!k)
            break;
        m_SQL += i == 0 ? L" where " : L" and ";
        m_SQL += k->Name() + L"=";
        k->AddTo(m_SQL);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// execution

bool SDBOper::execute()
{
    m_bFailed = false;
    if (!IsValidConnect()) {
        SDBApp::Log(IDConnect());
        SDBConnect::PutLogSQL(m_SQL.ForLog());
        // A connection lost earlier (its reopen failed then) is reopened now, and once it is
        // open the statement runs on it: the first request after the database is back gets
        // its rows, and a failure carries the reopen's own cause, not the old one.
        if (m_pConnect)
            m_pConnect->ReConnect();
        if (!IsValidConnect()) {
            m_bFailed = true;
            return false;
        }
    }
    SDBConnect& c = *m_pConnect;
    // The reader must be stopped before the handle is touched, because it may be fetching on that
    // same handle for an earlier select.
    c.StopFetch();
    c.SettleCancels();
    SQLHSTMT st = c.Stmt();
    SQLCancel(st);
    SQLFreeStmt(st, SQL_CLOSE);
    // Columns bound by an earlier select point into another object's memory, or into a block that
    // has since been replaced, so they are released before the handle is used again.
    SQLFreeStmt(st, SQL_UNBIND);
    bool refused = false;
    SQLRETURN r = c.ExecText(m_SQL, refused);
    if (r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO || r == SQL_NO_DATA)
        return true;
    if (!refused) {
        // A remote select is not run again on a reopened connection: its read-only
        // transaction went with the old one.
        if (GetDiagRecs(c.Stmt(), SQL_HANDLE_STMT) && IsValidConnect() && !m_bRemoteTxn) {
            // The handle is read again, since a reopened connection may have given out a new one.
            st = c.Stmt();
            SQLCancel(st);
            SQLFreeStmt(st, SQL_UNBIND);
            r = c.ExecText(m_SQL, refused);
            if (r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO || r == SQL_NO_DATA) {
                SDBApp::Log(L"Successful re-execution of SQL");
                return true;
            }
            if (!refused)
                GetDiagRecs(c.Stmt(), SQL_HANDLE_STMT);
        }
    }
    Cancel();
    m_bFailed = true;
    return false;
}

// Lays out one row as value, padding to 8, length indicator, padding to 8, and binds the columns
// for rows of that size. With an 8-byte SQLLEN, a 4-byte column has its value at 0 and indicator
// at 8; a 16-byte column after it has them at 16 and 32, and the row takes 40 bytes. Must follow
// execute(), which unbinds columns and may change the handle.
bool SDBOper::BindColumns(const std::vector<SDBField*>& fields)
{
    SDBConnect& c = *m_pConnect;
    SQLHSTMT st = c.Stmt();
    m_Bound = fields;
    m_Offset.assign(fields.size(), 0);
    m_Width.assign(fields.size(), 0);
    m_AsText.assign(fields.size(), false);
    size_t off = 0;
    for (size_t k = 0; k < fields.size(); ++k) {
        m_AsText[k] = m_bTextDates && fields[k]->Type() == SQL_DATETIME;
        m_Width[k] = m_AsText[k] ? kDateText : fields[k]->BufLen();
        m_Offset[k] = off;
        off = Align8(off + m_Width[k]) + sizeof(SQLLEN);
        off = Align8(off);
    }
    m_RowSize = std::max<size_t>(Align8(off), 8);
    const SDBBlockPlan plan = SDBPlanBlocks(m_RowSize, SDBConnect::s_FetchRows);
    m_BlockRows = plan.Rows;
    m_Blocks = plan.Blocks;
    m_BlockBytes = m_BlockRows * m_RowSize;
    // Left uninitialised: the pages of blocks a short select never fills are never touched
    // and so take no memory.
    if (m_BlockRoom < m_Blocks * m_BlockBytes) {
        // The room only grows, so a later select that needs less reuses the memory.
        m_BlockRoom = m_Blocks * m_BlockBytes;
        m_Block.reset(new unsigned char[m_BlockRoom]);
    }
    *c.FetchedRows() = 0;
    m_BlockPos = 0;
    m_BlockFilled = 0;
    m_BlockGood = 0;
    m_BlockAt = 0;
    m_ReadAhead = false;
    m_StampRefused = false;
    // Without a bind offset the first fetch lands in block 0, which is where NextBlock looks for a
    // block it fetches itself.
    SQLSetStmtAttr(st, SQL_ATTR_ROW_BIND_OFFSET_PTR, nullptr, 0);
    // A row size here selects row-wise binding: the driver finds row n of a column at its bound
    // address plus n times this size, the same arithmetic FetchRow uses.
    SQLSetStmtAttr(st, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(m_RowSize), 0);
    SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(m_BlockRows), 0);
    SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, c.FetchedRows(), 0);
    m_RowStatus = c.RowStatus(m_BlockRows);
    SQLSetStmtAttr(st, SQL_ATTR_ROW_STATUS_PTR, m_RowStatus, 0);
    for (size_t k = 0; k < fields.size(); ++k) {
        SDBField* f = fields[k];
        f->Indicator() = 0;
        unsigned char* value = m_Block.get() + m_Offset[k];
        auto* ind = reinterpret_cast<SQLLEN*>(value + Align8(m_Width[k]));
        SQLRETURN r = SQLBindCol(st, static_cast<SQLUSMALLINT>(k + 1),
                                 static_cast<SQLSMALLINT>(m_AsText[k] ? SQL_C_CHAR : f->TypBind()), value,
                                 static_cast<SQLLEN>(m_Width[k]), ind);
        if (!SQL_SUCCEEDED(r)) {
            GetDiagRecs(st, SQL_HANDLE_STMT);
            m_bFailed = true;
            return false;
        }
    }
    // Marks which statement the cursor belongs to. FetchRow and Cancel compare it before they
    // touch the handle.
    m_Generation = c.Generation();
    return true;
}

// Takes a block from the reader if it runs, otherwise fetches one into block 0. A short select
// never starts the reader: a first block that is not full is followed by another direct fetch,
// which reports the end.
bool SDBOper::NextBlock(SDBConnect& c)
{
    SQLRETURN r;
    if (m_Fetch.Running()) {
        const SDBFetch::Block b = m_Fetch.Next();
        r = b.Result;
        m_BlockFilled = b.Rows;
        m_BlockGood = b.Good;
        m_BlockAt = b.Index;
    } else {
        r = c.Fetch();
        m_BlockFilled = SQL_SUCCEEDED(r) ? *c.FetchedRows() : 0;
        // Rows after the first unreadable one are not handed out, even if the driver filled them.
        m_BlockGood = SDBFetch::GoodRows(m_RowStatus, m_BlockFilled);
        m_BlockAt = 0;
    }
    if (r == SQL_NO_DATA) {
        Cancel();
        return false;
    }
    if (!SQL_SUCCEEDED(r)) {
        // The failed fetch's diagnostics are still on the statement: nothing has been
        // called on it since.
        c.StopFetch();
        GetDiagRecs(c.Stmt(), SQL_HANDLE_STMT);
        m_bFailed = true;
        return false;
    }
    m_BlockPos = 0;
    if (m_BlockFilled == 0) {
        Cancel();
        return false;
    }
    // A full first block: the select has more rows, which are read ahead from now on.
    if (!m_ReadAhead && m_BlockFilled == m_BlockRows && m_BlockGood == m_BlockFilled) {
        m_ReadAhead = true;
        c.StartFetch(m_Fetch, m_Blocks, m_BlockBytes, m_RowStatus, 1);
    }
    return true;
}

// Copies the values out of the block, so the fields keep their row after the block is refilled or
// the cursor closed.
void SDBOper::TakeRow(const unsigned char* row)
{
    for (size_t k = 0; k < m_Bound.size(); ++k) {
        SDBField* f = m_Bound[k];
        const unsigned char* value = row + m_Offset[k];
        SQLLEN ind;
        std::memcpy(&ind, value + Align8(m_Width[k]), sizeof ind);
        if (m_AsText[k]) {
            // The driver sets the session's date style to ISO; a text in any other form
            // counts as no value.
            SQL_TIMESTAMP_STRUCT ts{};
            // A length equal to the width or more means the text was cut, because the terminator
            // needs one of the bytes: of 40 bytes, 39 can hold characters. A null has a negative
            // indicator and fails the first test without being logged.
            const bool ok = ind > 0 && static_cast<size_t>(ind) < m_Width[k] &&
                            SDBParseStamp(reinterpret_cast<const char*>(value), static_cast<size_t>(ind), ts);
            if (ok)
                std::memcpy(f->Buffer(), &ts, sizeof ts);
            else if (ind > 0 && !m_StampRefused) {
                // Said once a select: the column then reads as no value, and a table of
                // such rows would bury the log.
                m_StampRefused = true;
                const size_t n = std::min(static_cast<size_t>(ind), m_Width[k] - 1);
                SDBApp::LogErr(IDConnect() + L" the column " + f->Name() + L" gave a time that is not one: \"" +
                                   DBString(std::string(reinterpret_cast<const char*>(value), n)) +
                                   L"\"; read as no value",
                               0, false);
            }
            f->Indicator() = ok ? static_cast<SQLLEN>(sizeof ts) : SQL_NULL_DATA;
            continue;
        }
        f->Indicator() = ind;
        size_t n = f->BufLen();
        // Copies just the bytes in use rather than the whole buffer. The cap is needed because the
        // indicator gives the full length even when the driver truncated the value. For a null or
        // empty value nothing is copied, so the indicator, not the buffer, tells what the column
        // holds.
        if (f->IsText() || f->Type() == SQL_BINARY)
            n = ind > 0 ? std::min<size_t>(static_cast<size_t>(ind) + 1, f->BufLen()) : 0;
        if (n)
            std::memcpy(f->Buffer(), value, n);
    }
    // The conversion of the fetched columns (the selected ones, which are also the written
    // ones of every class that fetches).
    for (SDBField* f : m_Bound) {
        f->SetConverted(false);
        f->truncate();
    }
}

// The checks run in a fixed order: cursor still ours, no break, no unreadable row, and only then
// the end of the block. If 10 of 2048 rows are good, rows 0 to 9 are returned and the next call
// fails instead of moving on to the next block.
bool SDBOper::FetchRow()
{
    if (!IsValidConnect() || m_pConnect->Generation() != m_Generation) {
        // Another statement has run on the connection since: this select's cursor is gone,
        // and fetching now would read the other statement's rows.
        SDBApp::LogErr(IDConnect() + L" the select was ended by a later statement on the same connection: " +
                       m_OperName);
        m_bEnd = true;
        m_bFailed = true;
        return false;
    }
    SDBConnect& c = *m_pConnect;
    if (c.StatementsBroken()) {
        // A person's break ends the read at once, also with rows of it in hand.
        c.StopFetch();
        SDBApp::Log(IDConnect() + L" the select is broken off: " + m_OperName);
        m_bEnd = true;
        m_bFailed = true;
        return false;
    }
    if (m_BlockPos >= m_BlockGood && m_BlockGood < m_BlockFilled) {
        // A row the driver could not give: said with the fetch's diagnostics (the reader
        // stopped after its block), never passed over.
        c.StopFetch();
        SDBApp::LogErr(IDConnect() + L" a row of the select could not be read: " + m_OperName);
        GetDiagRecs(c.Stmt(), SQL_HANDLE_STMT);
        m_bEnd = true;
        m_bFailed = true;
        return false;
    }
    if (m_BlockPos >= m_BlockFilled) {
        if (!NextBlock(c))
            return false;
        // The new block starts with an unreadable row. The repeated call reaches the check above,
        // which reports it and ends the select.
        if (m_BlockGood == 0)
            return FetchRow();
    }
    // With rows of 40 bytes and 2048 to a block, row 5 of block 2 lies at 2 * 81920 + 5 * 40 =
    // 164040.
    TakeRow(m_Block.get() + m_BlockAt * m_BlockBytes + m_BlockPos * m_RowSize);
    ++m_BlockPos;
    unLink();
    return true;
}

// Columns are bound in the order in which select() listed them, so allField must return the same
// sequence both times. m_bTextDates is lowered on every way out, which keeps the text form of
// times out of selects built elsewhere.
bool SDBOper::InitSel()
{
    m_bTextDates = m_bDatesAsText && SDBApp::PG();
    select();
    printSQL();
    if (!execute()) {
        m_bTextDates = false;
        return false;
    }
    std::vector<SDBField*> fields;
    for (int i = 0;; ++i) {
        SDBField* f = allField(i);
        if (!f)
            break;
        fields.push_back(f);
    }
    const bool bound = BindColumns(fields);
    m_bTextDates = false;
    return bound;
}

// The modified marks are cleared before the fetch, also when no row follows, so a later Update
// writes what was changed after this row was read.
bool SDBOper::GetSel()
{
    for (int i = 0;; ++i) {
        SDBField* f = allField(i);
        if (!f)
            break;
        f->ClearModified();
    }
    if (m_bEnd)
        return false;
    return FetchRow();
}

// Marks the select as ended and closes its cursor. False means that no cursor was closed, which is
// also the case when the connection is not valid or a newer statement owns the handle.
bool SDBOper::Cancel()
{
    if (!IsValidConnect())
        return false;
    m_bEnd = true;
    // Only the statement that runs on the handle now may close its cursor: an object whose
    // select has already been replaced must not end the newer one.
    if (m_pConnect->Generation() != m_Generation)
        return false;
    // The reader fetches on this handle, so it has to stop before the cursor is closed.
    m_pConnect->StopFetch();
    const bool closed = SQL_SUCCEEDED(SQLCloseCursor(m_pConnect->Stmt()));
    EndRemoteTransaction();
    return closed;
}

// The cursor is closed whether or not a row came, and the row stays readable in the fields.
bool SDBOper::GetOneFirst()
{
    if (!InitSel())
        return false;
    const bool got = GetSel();
    Cancel();
    return got;
}

uint32_t SDBOper::GetRowCount()
{
    if (!IsValidConnect())
        return 0;
    SQLLEN n = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(m_pConnect->Stmt(), &n))) {
        GetDiagRecs(m_pConnect->Stmt(), SQL_HANDLE_STMT);
        return 0;
    }
    // Drivers report -1 when they do not know the count; it is returned as 0, so 0 does not prove
    // that nothing was affected.
    return n < 0 ? 0 : static_cast<uint32_t>(n);
}

// The flags of both lists are reset before the first truncate: a column present in both would
// otherwise have its flag reset between its two truncate calls.
void SDBOper::truncatSel()
{
    for (int i = 0;; ++i) {
        SDBField* f = allField(i);
        if (!f)
            break;
        f->SetConverted(false);
    }
    for (int i = 0;; ++i) {
        SDBField* f = modifyField(i);
        if (!f)
            break;
        f->SetConverted(false);
    }
    for (int i = 0;; ++i) {
        SDBField* f = allField(i);
        if (!f)
            break;
        f->truncate();
    }
    for (int i = 0;; ++i) {
        SDBField* f = modifyField(i);
        if (!f)
            break;
        f->truncate();
    }
}

void SDBOper::Clear()
{
    for (int i = 0;; ++i) {
        SDBField* f = allField(i);
        if (!f)
            break;
        f->Clear();
    }
    unLink();
}

void SDBOper::ModClear()
{
    for (int i = 0;; ++i) {
        SDBField* f = allField(i);
        if (!f)
            break;
        f->ClearModified();
    }
}

bool SDBOper::TestMod()
{
    for (int i = 0;; ++i) {
        SDBField* f = allField(i);
        if (!f)
            break;
        if (f->IsModified())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// writing rows

bool SDBOper::Put(bool log, bool queue)
{
    Link();
    StartText();
    const bool pg = SDBApp::PG();
    m_SQL += L"insert into " + tableForUpdate(tableModify()) + L" (";
    std::vector<SDBField*> cols;
    for (int i = 0;; ++i) {
        SDBField* f = modifyField(i);
        if (!f)
            break;
        if (f->IsIdentity() || f->IsStamp())
            continue;
        if (!cols.empty())
            m_SQL += L',';
        m_SQL += pg ? f->NameForCreate() : f->Name();
        cols.push_back(f);
    }
    m_SQL += L')';
    for (size_t k = 0; k < cols.size(); ++k) {
        m_SQL += k == 0 ? L"values(" : L",";
        cols[k]->AddTo(m_SQL);
    }
    if (cols.empty())
        m_SQL += L"values(";
    m_SQL += L')';
    // The log flag matters at level debNone; at debAll and debModify printUpdSQL already writes
    // the statement, and it would appear twice.
    if (log && s_TypDebug == debNone)
        PutLogSQL();
    printUpdSQL();
    if (queue)
        return m_pConnect && m_pConnect->PutForExecute(m_SQL);
    return execute();
}

// Writes only the modified columns of the row with the current key. Run directly, it returns false
// when no row matched that key, even though the statement succeeded; a queued update cannot tell.
bool SDBOper::Update(bool log, bool queue)
{
    Link();
    StartText();
    const bool pg = SDBApp::PG();
    m_SQL += L"update " + tableForUpdate(tableModify()) + L" set ";
    bool any = false;
    for (int i = 0;; ++i) {
        SDBField* f = modifyField(i);
        if (!f)
            break;
        if (!f->IsModified() || f->IsIdentity() || f->IsStamp())
            continue;
        if (any)
            m_SQL += L',';
        m_SQL += (pg ? f->NameForCreate() : f->Name()) + L"=";
        f->AddTo(m_SQL);
        any = true;
    }
    where();
    // With nothing modified there is no valid statement to run, and this counts as success. The
    // text is cleared so that the unfinished update cannot be picked up later.
    if (!any) {
        if (log)
            PutLogSQL();
        m_SQL.Clear();
        return true;
    }
    if (log && s_TypDebug == debNone)
        PutLogSQL();
    printUpdSQL();
    if (queue)
        return m_pConnect && m_pConnect->PutForExecute(m_SQL);
    return execute() && RowsChanged();
}

bool SDBOper::RowsChanged()
{
    SQLLEN n = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(m_pConnect->Stmt(), &n))) {
        GetDiagRecs(m_pConnect->Stmt(), SQL_HANDLE_STMT);
        return false;
    }
    if (n == -1)
        return false;
    return static_cast<int32_t>(n) > 0;
}

// m_bWhere must be true on entry: the condition sits in a select of its own, and its first
// BegWhere has to write " where ". With key Id the result is " where Id in (select Id from T where
// ...)".
void SDBOper::KeysOfFilter(const DBString& outerKey, SDBField& key)
{
    m_SQL += L" where " + outerKey + L" in (select " + key.Name() + L" from " + table();
    filtr();
    m_SQL += L')';
}

// Deletes by key, and unlike Update returns true even when no row had that key.
bool SDBOper::Delete(bool queue)
{
    Link();
    StartText();
    m_SQL += L"delete from " + tableForUpdate(tableModify());
    where();
    printDelSQL();
    if (queue)
        return m_pConnect && m_pConnect->PutForExecute(m_SQL);
    return execute();
}

// ---------------------------------------------------------------------------------------
// logging

void SDBOper::printSQL()
{
    if (s_TypDebug == debAll) {
        SDBApp::Log(IDConnect());
        SDBConnect::PutLogSQL(m_SQL.ForLog());
    }
}

void SDBOper::printUpdSQL()
{
    if (s_TypDebug == debAll || s_TypDebug == debModify) {
        SDBApp::Log(IDConnect());
        SDBConnect::PutLogSQL(m_SQL.ForLog());
    }
}

void SDBOper::printDelSQL()
{
    // Deletes are logged at all three levels above debNone.
    if (s_TypDebug >= debAll && s_TypDebug <= debDelete) {
        SDBApp::Log(IDConnect());
        SDBConnect::PutLogSQL(m_SQL.ForLog());
    }
}

void SDBOper::PutLogSQL()
{
    SDBConnect::PutLogSQL(m_SQL.ForLog());
}

// Logs the connection and the statement before the driver's messages, so that they can be matched
// in the log. execute() takes a true result as leave to try the statement once more.
bool SDBOper::GetDiagRecs(SQLHANDLE handle, SQLSMALLINT type)
{
    SDBApp::Log(IDConnect());
    SDBConnect::PutLogSQL(m_SQL.ForLog());
    return m_pConnect && m_pConnect->GetDiagRecs(handle, type);
}
