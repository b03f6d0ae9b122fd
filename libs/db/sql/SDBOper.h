#pragma once
// The query object: the base of every table class, report query and catalogue query. It
// names a table or expression, lists its columns through virtual operations, builds SQL
// texts for the two dialects, runs them on its connection, fetches rows into the bound
// columns and writes rows (insert, update, delete). It also carries the schema operations,
// the identity and bulk-update operations and both halves of the remote select format.
//
// Values go into a statement through SDBText: literals in the text that logs and remote
// selects carry, parameters in the statement the connection runs.

#include "sql/SDBConnect.h"
#include "sql/SDBFetch.h"
#include "sql/SDBField.h"
#include "sql/SDBText.h"

#include "base/DBTime.h"
#include "text/DBString.h"

#include <cstdint>
#include <memory>
#include <vector>

// How a local select's rows of `rowBytes` are fetched: rows a block holds (a power of two, so
// the driver's answer of `answerRows` from the server is a whole number of blocks; otherwise
// it asks the server for one block's rows at a time) and the blocks (the one being read and
// those read ahead). The blocks read ahead hold a whole answer, so the caller still has an
// answer's rows to work on while the reader waits for the server's next one, also when wide
// rows make the blocks short; their bytes stay bounded whatever the number of rows.
struct SDBBlockPlan
{
    size_t Rows = 0;
    size_t Blocks = 0;
};
SDBBlockPlan SDBPlanBlocks(size_t rowBytes, size_t answerRows);

class SDBOper
{
public:
    enum typDebug : int
    {
        debNone = 0,    // nothing (statements written with the log flag aside)
        debAll = 1,     // selects, inserts, updates, deletes and the set-up statements
        debModify = 2,  // inserts, updates, deletes and the set-up statements
        debDelete = 3,  // deletes
    };
    // The condition of UpdApp, UpdOr and UpdAnd.
    enum typUpd : int
    {
        updKey = 0,    // the row of the current key
        updFiltr = 1,  // the rows of the class's own condition
        updAll = 2,    // every row of the table
    };

    // The server half's binding of one result column of a remote select.
    struct RemoteField
    {
        virtual ~RemoteField() = default;
        short m_Type = 0;
        int m_Size = 0;
        SQLLEN m_Ind = 0;
        std::unique_ptr<unsigned char[]> m_Buf;
    };

    static int s_TypDebug;

    SDBOper(const wchar_t* name, SDBConnect* connect);
    virtual ~SDBOper();
    SDBOper(const SDBOper&) = delete;
    SDBOper& operator=(const SDBOper&) = delete;

    // ---- virtual operations (slot order of the layer) ----
    virtual void unLink() {}
    virtual void filtr() {}
    virtual void having() {}
    virtual void group() {}
    virtual void order();
    virtual bool AddIndex() { return true; }
    virtual DBString table() { return m_OperName; }
    virtual DBString tableModify() { return table(); }
    virtual SDBField* allField(int) { return nullptr; }
    virtual SDBField* modifyField(int i) { return allField(i); }
    virtual SDBField* keyField(int) { return nullptr; }
    virtual bool InitSel();
    virtual bool GetSel();
    virtual bool Cancel();
    virtual void Link() {}

    // ---- connection ----
    bool SetConnect(SDBConnect* connect);
    bool IsValidConnect() const;
    SDBConnect* GetConnect() const { return m_pConnect; }
    DBString IDConnect() const;
    bool LockConnect(const wchar_t* name, int seconds, bool* result);
    void UnlockConnect();
    static bool Init(int level);

    // ---- text building ----
    SDBOper& operator<<(wchar_t ch);
    SDBOper& operator<<(char ch);
    SDBOper& operator<<(short v);
    SDBOper& operator<<(unsigned short v);
    SDBOper& operator<<(int v);
    SDBOper& operator<<(unsigned int v);
    SDBOper& operator<<(long long v);
    SDBOper& operator<<(double v);
    SDBOper& operator<<(const wchar_t* text);
    SDBOper& operator<<(const char* text);
    SDBOper& operator<<(const DBString& text) { return *this << text.c_str(); }
    SDBOper& operator<<(const DBTime& t);
    SDBOper& operator<<(const SDBField& f);
    // A text compared by the database: a national-character literal in the literal form, a
    // parameter in the bound form.
    SDBOper& AddText(const DBString& text);

    void BegWhere();
    void BegHaving();
    void BegOrder();
    void BegGroup();
    bool filtrAdd(SDBOper& other);
    SDBOper& operator+=(SDBOper& partner);

    DBString NameLock() const;
    DBString TableLock();
    DBString TableModifyLock();
    static DBString tableForUpdate(const DBString& table);
    DBString tableForIndex() const;
    void select();
    bool where();

    // ---- execution and fetch ----
    bool execute();
    bool GetOneFirst();
    uint32_t GetRowCount();
    void truncatSel();
    void Clear();
    void ModClear();
    bool TestMod();
    // True when the last select of this object ended by a failure rather than at the end of
    // its rows (a report can tell a lost connection from an empty period).
    bool SelFailed() const { return m_bFailed; }

    // ---- writing rows ----
    bool Put(bool log = false, bool queue = false);
    bool Update(bool log = false, bool queue = false);
    bool Delete(bool queue = false);

    // ---- logging ----
    void printSQL();
    void printUpdSQL();
    void printDelSQL();
    void PutLogSQL();
    bool GetDiagRecs(SQLHANDLE handle, SQLSMALLINT type);

    // ---- schema maintenance ----
    bool Create();
    bool AddForeignKey(SDBField& column, const wchar_t* refTable, SDBField& refColumn);
    static bool isExistBase(const wchar_t* base, SDBConnect* connect);
    bool isExistTable();
    bool isExistField(const SDBField& field);
    int LenField(const SDBField& field);
    bool CreateDatabase(const wchar_t* name);
    bool ClearLog(const wchar_t* base);
    bool DropTable();
    bool PurgeTable();
    bool SetStandardConformingStrings();
    bool SetAppName(const wchar_t* name);
    // Statement forms shared by the index builders and migrations of the table classes.
    bool CreateIndex(const SDBField& column);
    bool CreateIndex2(const wchar_t* suffix, const SDBField& a, const SDBField& b);
    // The foreign key of a column to the key column of a table object built for the purpose.
    template <class Target, class Base, class Column>
    bool ForeignKeyTo(SDBField& column, Column Base::*refColumn)
    {
        Target target(nullptr, nullptr);
        return AddForeignKey(column, target.table().c_str(), target.*refColumn);
    }
    bool AddColumn(const SDBField& column);
    // Any other statement of a table's index builder or migration (logged at level 1).
    bool RunDDL(const DBString& text);
    // Several columns added in one statement: in MS SQL Server in one add clause, in
    // PostgreSQL with "add" before each column (its only form).
    bool AddColumns(std::initializer_list<const SDBField*> columns, bool addEach = false);

    // ---- identities, keys, stamps, bulk updates ----
    bool PutIdentity();
    bool SetMaxIdentity();
    int GetIdentity();
    bool selectKey();
    bool GetKey();
    bool GetKeyFul();
    bool TestStamp(const unsigned char* expected, unsigned char* stored = nullptr);
    bool UpdApp(typUpd type);
    bool UpdOr(typUpd type);
    bool UpdAnd(typUpd type);
    bool UpdSel();
    bool Purge();

    // ---- remote select format ----
    int CreateRemoteSQL(unsigned char* buffer, int size);
    int CreateRemoteSel(unsigned char* buffer, int size);
    int CreateRemotePar(unsigned char* buffer, int offset, int size);
    bool AcceptRemoteSel(const unsigned char* record, int length);
    bool InitRemoteSel(const unsigned char* request, int length);
    int GetRemoteSel(unsigned char* buffer, int size);
    // Whether a text is one select statement and nothing else (what the server half runs).
    static bool IsSingleSelect(const DBString& text);

    // ---- state ----
    const DBString& GetName() const { return m_OperName; }
    const DBString& GetSQL() const { return m_SQL.Literal(); }
    SDBText& GetSQLText() { return m_SQL; }
    bool IsEnd() const { return m_bEnd; }
    void SetDistinct(bool on) { m_bDistinct = on; }
    void SetTop(int rows) { m_Top = rows; }
    void SetUnionNoAll(bool on) { m_bUnionNoAll = on; }

protected:
    // Binds the given columns for a block fetch (the local select path).
    bool BindColumns(const std::vector<SDBField*>& fields);
    // Fetches the next row of the bound block into the columns; false at the end or on
    // failure (m_bFailed tells which).
    bool FetchRow();
    // Runs a one-column catalogue select and reads its first row; -1 statement or binding
    // failed, 0 no row, 1 a row.
    int SelectOne(SDBOper& query, bool readToEnd);
    void StartText();
    void EndRemoteTransaction();
    // After an update ran: true when the driver counts at least one changed row.
    bool RowsChanged();
    // " where <key> in (select <key> from <table text><own condition>)": the rows of the
    // class's condition found by their keys (the updated table named once).
    void KeysOfFilter(const DBString& outerKey, SDBField& key);
    // how: 0 addition, 1 OR, 2 AND, 3 assignment; without `link` the columns are taken as
    // they stand (the caller has marked what is to be written).
    bool UpdateBy(typUpd type, int how, bool link = true);

    std::vector<std::unique_ptr<RemoteField>> m_Remote;
    // A query that reads the times of many rows has PostgreSQL send them as text when it
    // runs its select on the program's own connection: the driver's conversion of a
    // timestamp costs a third of its work on every row, the text is read here at a fraction
    // of that (the rows are the same; a remote select is not changed).
    bool m_bDatesAsText = false;
    SDBOper* m_pUnion = nullptr;
    bool m_bWhere = true;
    bool m_bHaving = true;
    bool m_bOrder = true;
    bool m_bGroup = true;
    bool m_bEnd = true;
    bool m_bUnionNoAll = false;
    bool m_bDistinct = false;
    int m_Top = 0;
    DBString m_OperName;
    SDBText m_SQL;
    SDBConnect* m_pConnect = nullptr;

private:
    // The next block of the select's rows, read ahead or fetched now: false when the select
    // has ended (no rows left, or a failure, said).
    bool NextBlock(SDBConnect& c);
    // One fetched row's columns into their fields.
    void TakeRow(const unsigned char* row);
    // The block fetch of the local select path.
    std::vector<SDBField*> m_Bound;
    std::vector<size_t> m_Offset;  // per bound column: value offset within a row
    std::vector<size_t> m_Width;   // per bound column: the bytes bound for its value
    std::vector<bool> m_AsText;    // per bound column: a time that comes as text
    bool m_bTextDates = false;     // the select being built and bound asks for times as text
    size_t m_RowSize = 0;
    std::unique_ptr<unsigned char[]> m_Block;  // m_Blocks blocks of m_BlockBytes
    size_t m_BlockRoom = 0;                     // its bytes
    size_t m_Blocks = 0;
    size_t m_BlockRows = 0;              // rows a block holds
    size_t m_BlockBytes = 0;
    size_t m_BlockAt = 0;                // the block being read
    SQLULEN m_BlockFilled = 0;           // its rows
    SQLULEN m_BlockGood = 0;             // those before the first the driver could not give
    SQLUSMALLINT* m_RowStatus = nullptr;  // the connection's row status of the statement
    size_t m_BlockPos = 0;               // the next of them
    bool m_ReadAhead = false;            // the select's rows are read ahead
    bool m_StampRefused = false;         // a time column's text was refused (logged once a select)
    SDBFetch m_Fetch;
    uint64_t m_Generation = 0;  // the connection's statement count when the select started
    bool m_bFailed = false;
    bool m_bRemoteTxn = false;  // the server half holds a read-only transaction
};
