// The window programs' settings store (HOME/.<program>, the toolkit's file settings),
// read through the one opener (file/ReadFile.h) and written through the one file writer:
// whole or not at all, synced, with the file's mode kept (0600 for a store that holds
// secrets). A write that fails leaves the old file and is told: in the program's error box
// (TavrLogBoxes: one box for a run of one failure), and on the program's error log when one
// is named.
//
// What the store could not read is never written over by the part it read: something in the
// file's place that is no file of ours (a pipe, a folder, another user's link) or could not
// be read at all is left as it is, the store starting empty and never written; a file read
// only in part (bytes that are no UTF-8 text, lines the toolkit passed over) is kept beside
// the new one (<file>.unread) before the first write, and that is told.
#pragma once

#include "file/ReadFile.h"
#include "text/DBString.h"

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <memory>

#include <string>

class CBaseLog;
class wxConfigBase;

// A number of the settings store (`key`, as the toolkit names it) read within lo...hi by the
// one number reader (text/NumberText.h): absent, `def`; a value of the field, that value;
// any other text (a number past the field, letters, bytes that are no text), `def`, and the
// words that tell it, naming the setting, its text and its range, are added to `refusal`
// as a line of their own: nothing is cut into the field or replaced without a word.
long ReadStoreNumber(wxConfigBase& store, const wxString& key, long lo, long hi, long def, wxString& refusal);

// What the store's file held when the store was made, read through the one opener, and how
// much of it the toolkit took: the store is built from these bytes, never from the name.
class CConfigFileSource
{
protected:
    explicit CConfigFileSource(const wxString& localFile);
    // The toolkit has built the store from m_Stream: what it passed over is counted.
    void EndParse();

    CFileRead m_Read;
    wxMemoryInputStream m_Stream;
    bool m_Partly = false;  // read, but not whole
    std::unique_ptr<class CConfigParseWatch> m_Watch;

public:
    ~CConfigFileSource();
};

class CConfigFile : private CConfigFileSource, public wxFileConfig
{
public:
    // `style`: the toolkit's wxCONFIG_USE_* flags, kept for the callers; only the local file
    // is read (a file of the whole system is never a setting of this user's).
    CConfigFile(const wxString& application, const wxString& vendor, const wxString& localFile,
                long style = wxCONFIG_USE_LOCAL_FILE);
    // Writes what is not yet written, as Flush does.
    ~CConfigFile() override;

    // Writes the store when anything changed since the last write; false (Error tells why,
    // and the failure has been told) when it could not be written whole.
    bool Flush(bool currentOnly = false) override;
    // The store holds secrets (password hashes): its file is its owner's alone.
    void SetPrivate(bool secret = true) { m_Private = secret; }
    int Error() const { return m_Error; }
    const std::string& Path() const { return m_Path; }

    // What the store could not read of its file, in the program's language ("The file ...
    // could not be read: why", or that it was read only in part); empty when it was read
    // whole or is missing. The start tells it once (CAppStartUI::TellSettingsProblem).
    DBString ReadProblem() const;
    // Where the first write kept the file that was read only in part; empty when none was.
    const std::string& KeptBeside() const { return m_KeptBeside; }

    // The program's error log, where a failed write is written too (null: none). Set while
    // the log is open.
    static void SetErrorLog(CBaseLog* log) { s_Log = log; }

    bool RenameEntry(const wxString& oldName, const wxString& newName) override;
    bool RenameGroup(const wxString& oldName, const wxString& newName) override;
    bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override;
    bool DeleteGroup(const wxString& key) override;
    bool DeleteAll() override;

protected:
    bool DoWriteString(const wxString& key, const wxString& value) override;
    bool DoWriteLong(const wxString& key, long value) override;
#if wxUSE_BASE64
    bool DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf) override;
#endif

private:
    bool Changed(bool done);
    // A write that did not go through, told on the error log and in the box: false.
    bool Failed(const DBString& text);

    std::string m_Path;
    std::string m_KeptBeside;
    bool m_Dirty = false;
    bool m_Private = false;
    int m_Error = 0;
    static CBaseLog* s_Log;
};
