// Telling the person a save that failed: one line in the program's error log and an error
// box in the program's language, naming the file and the reason. The writer (the one file
// writer of file/AtomicFile.h) has left the old file as it was.
#pragma once

#include <string>

#include <wx/string.h>

class CBaseLog;
class wxWindow;

// `log` may be null (a program without a log); returns the text told.
wxString TellSaveFailure(CBaseLog* log, const std::string& path, int error, const wxString& caption,
                         wxWindow* parent = nullptr);
