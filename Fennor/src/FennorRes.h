// Texts of the client settings configurator that the library's tables do not hold.
#pragma once

enum : unsigned short
{
    IDS_LANGUAGE = 10000,      // title of the language page
    IDS_RUSSIAN = 10001,       // item 0 of the language list
    IDS_ENGLISH = 10002,       // item 1 of the language list
    IDS_SAVE = 10003,          // label of the Save (Apply) button
    IDS_ABOUT = 10004,         // label of the About (Help) button
    IDS_SAVE_CHANGES = 10005,  // question on closing with unsaved changes
    IDS_FINISH = 10006,        // question on closing when the page keeps its choice
    IDS_SAVED = 10007,         // the settings file was written
    IDS_DESCRIPTION = 10008,   // description in the About box
};

// Russian rows.
void Fennor_rc();
// English rows.
void FennorENU_rc();
