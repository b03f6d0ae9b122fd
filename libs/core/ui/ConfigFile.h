// The window programs' settings store (HOME/.<program>, the toolkit's file settings),
// written through the one file writer: whole or not at all, synced, with the file's mode
// kept (0600 for a store that holds secrets). A write that fails leaves the old file and is
// told: in the program's error box (TavrLogBoxes: one box for a run of one failure), and on
// the program's error log when one is named.
#pragma once

#include <wx/fileconf.h>

#include <string>

class CBaseLog;
class wxConfigBase;

// A number of the settings store (`key`, as the toolkit names it) read within lo...hi by the
// one number reader (text/NumberText.h): absent, `def`; a value of the field, that value;
// any other text (a number past the field, letters, bytes that are no text), `def`, and the
// words that tell it, naming the setting, its text and its range, are added to `refusal`
// as a line of their own: nothing is cut into the field or replaced without a word.
long ReadStoreNumber(wxConfigBase& store, const wxString& key, long lo, long hi, long def, wxString& refusal);

class CConfigFile : public wxFileConfig
{
public:
    // `style`: the toolkit's wxCONFIG_USE_* flags (the local file alone unless told).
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

    std::string m_Path;
    bool m_Dirty = false;
    bool m_Private = false;
    int m_Error = 0;
    static CBaseLog* s_Log;
};
