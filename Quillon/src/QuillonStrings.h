// The report program's string tables: ids 3000 to 3299 in Russian and English, and a few
// texts of the program's own (ids from 3401) that the windows need besides them.
#pragma once

void Quillon_rc();
void QuillonENU_rc();
void QuillonMore_rc();
void QuillonMoreENU_rc();

// Ids of the program's own texts.
enum : unsigned short
{
    IDS_CONNECT_RUNNING = 3401,   // closing the connection dialog while it connects
    IDS_NO_TEAM = 3402,           // a structure without any team
    IDS_SQL_INCOMPLETE = 3403,    // a remote SQL answer whose parts did not all come
    IDS_PERIOD_TOO_LONG = 3404,   // a report with a column per day, asked for more than 31 days
    IDS_DB_REPORT_FAILED = 3405,  // a report whose rows could not be read whole (the cause follows)
    IDS_DB_LIST_PARTIAL = 3406,   // a list that shows only the rows read before a failure
    IDS_DB_PARTIAL_MARK = 3407,   // the mark of such a list in its window
    // Causes of a database failure, told in the operator's language (the driver's own text
    // follows them).
    IDS_DBC_LOST = 3408,           // the session with the database server was lost
    IDS_DBC_NO_SERVER = 3409,      // no connection could be made
    IDS_DBC_NOT_ACCEPTING = 3410,  // the database refuses new connections
    IDS_DBC_STARTING = 3411,       // the server is starting up or shutting down
    IDS_DBC_LOGIN = 3412,          // user name or password refused
    IDS_DBC_NO_DATABASE = 3413,    // no such database
    IDS_DBC_RESOURCES = 3414,      // too many connections, no memory or disk space
    IDS_DBC_NO_RIGHTS = 3415,      // no right to read
    IDS_DBC_QUERY = 3416,          // the query was not accepted
    IDS_DBC_CANCELLED = 3417,      // the query was cancelled
    IDS_DBC_OTHER = 3418,          // any other error of the database
    IDS_DBC_SETTINGS = 3419,       // the connection settings cannot be used as they are
    IDS_SQL_NO_ANSWER = 3420,      // transit: no whole answer from the dispatch server in time
    IDS_SQL_BAD_ROW = 3421,        // transit: a row record that cannot be read
    IDS_SQL_TOO_LONG = 3422,       // transit: a select too long for its request
    IDS_NOT_A_DATE = 3423,         // a report's date field that names no day
    IDS_DATE_TOO_EARLY = 3424,     // a report's date before the first day the times hold
    IDS_TRANSIT_MARK = 3425,       // the main window's title names transit mode so
    IDS_CACHE_SET_ASIDE = 3426,    // a structure cache that could not be read was set aside
    IDS_SQL_BROKEN = 3427,         // transit: a request the person broke off
    IDS_CACHE_NO_TEAM = 3428,      // a structure cache that holds no team (no cache of ours)
    IDS_SQL_LINK_OVERDUE = 3429,   // transit: the link's answers came so late that the fetch was given up
    IDS_ROWS_FETCHED = 3430,       // transit: a report's progress in rows received from the server
    // The steps of a connect, as the connection dialog names them while it waits, and what
    // to check when one did not answer in the connect's time.
    IDS_STEP_PARAMS = 3440,
    IDS_STEP_STRUCTURE = 3441,
    IDS_STEP_DATABASE = 3442,
    IDS_CONNECT_EXPIRED = 3443,  // the connect took longer than its limit (seconds, step)
    IDS_CHECK_PARAMS = 3444,
    IDS_CHECK_STRUCTURE = 3445,
    IDS_CHECK_DATABASE = 3446,
    // A connect whose structure cache could not be written (a full disk, a folder that
    // cannot be written): the refusal's first words, and what to check after the reason.
    IDS_CACHE_NOT_SAVED = 3450,
    IDS_CACHE_NOT_SAVED_CHECK = 3451,
    // The list of connections could not be written at a connect: the connect goes on.
    IDS_LIST_NOT_SAVED_GOES_ON = 3452,
};
