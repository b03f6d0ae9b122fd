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
};
