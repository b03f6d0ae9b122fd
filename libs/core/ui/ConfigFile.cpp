#include "ui/ConfigFile.h"

#include "base/BaseLog.h"
#include "base/FileSave.h"
#include "file/AtomicFile.h"
#include "base/AppStart.h"
#include "text/NumberText.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/log.h>
#include <wx/stream.h>

CBaseLog* CConfigFile::s_Log = nullptr;

long ReadStoreNumber(wxConfigBase& store, const wxString& key, long lo, long hi, long def, wxString& refusal)
{
    wxString text;
    if (!store.Read(key, &text))
        return def;
    long long v = 0;
    if (ReadNumber(std::wstring_view(text.ToStdWstring()), static_cast<long long>(lo), static_cast<long long>(hi), v))
        return static_cast<long>(v);
    DBString words;
    words.Format(_S_(NumberPastRange(text.utf8_string(), lo) ? 41409 : 41416).c_str(),
                 DBString(ArgForLog(key.utf8_string())).c_str(),
                 DBString(ArgForLog(text.utf8_string())).c_str(), static_cast<long long>(lo),
                 static_cast<long long>(hi), static_cast<long long>(def));
    if (!refusal.empty())
        refusal += "\n";
    refusal += toWxString(words);
    return def;
}

namespace {

// The toolkit's store writes its text to a stream: this one hands it to the writer.
class CAtomicFileStream : public wxOutputStream
{
public:
    explicit CAtomicFileStream(CAtomicFile& file) : m_File(file) {}

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        if (m_File.Write(buffer, size))
            return size;
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }

private:
    CAtomicFile& m_File;
};

}  // namespace

// Counts what the toolkit says while it builds a store from its text: each line it passes
// over (a group header with text after it, a line that is no entry, a key given twice) is a
// warning or an error of its own, and a store that passed one over was read only in part.
class CConfigParseWatch : public wxLog
{
public:
    CConfigParseWatch() : m_Enabled(wxLog::EnableLogging(true)), m_Old(wxLog::SetActiveTarget(this)) {}
    ~CConfigParseWatch() override
    {
        wxLog::SetActiveTarget(m_Old);
        wxLog::EnableLogging(m_Enabled);
    }
    int Count() const { return m_Count; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            ++m_Count;
    }

private:
    bool m_Enabled;
    wxLog* m_Old;
    int m_Count = 0;
};

CConfigFileSource::CConfigFileSource(const wxString& localFile)
    : m_Read(localFile.empty() ? CFileRead{} : ReadSettingsFile(localFile.utf8_string())),
      m_Stream(m_Read.text.data(), m_Read.text.size())
{
    std::wstring chars;
    if (m_Read.Read() && !DBString::DecodeUtf8(m_Read.text.data(), m_Read.text.size(), chars))
        m_Partly = true;
    m_Watch = std::make_unique<CConfigParseWatch>();
}

CConfigFileSource::~CConfigFileSource() = default;

void CConfigFileSource::EndParse()
{
    if (m_Watch && m_Watch->Count() > 0 && m_Read.Read())
        m_Partly = true;
    m_Watch.reset();
}

CConfigFile::CConfigFile(const wxString& application, const wxString& vendor, const wxString& localFile, long style)
    : CConfigFileSource(localFile),
      // Read as the toolkit reads a file by its name: UTF-8, and bytes that are none taken
      // one character each, so that one bad value does not cost the others.
      wxFileConfig(m_Stream, wxConvAuto()),
      m_Path(localFile.utf8_string())
{
    EndParse();
    // The store is built from what the opener read, never by the toolkit from the name (a
    // pipe there held the start for ever, another user's link was followed); a file of the
    // whole system is not read either: every setting is the user's own, in HOME.
    static_cast<void>(style);
    SetAppName(application);
    SetVendorName(vendor);
    // The toolkit's own write (a temporary file without a sync, its failure in its own
    // words) is never used: this store writes itself, also when it is destroyed.
    DisableAutoSave();
}

DBString CConfigFile::ReadProblem() const
{
    if (!m_Read.Unread() && !m_Partly)
        return DBString();
    DBString text;
    const DBString why = m_Read.Unread() ? DBString(FileReadReason(m_Read.error, g_StringENU)) : _S_(41414);
    text.Format(_S_(41406).c_str(), DBString(m_Path).c_str(), why.c_str());
    return text;
}

CConfigFile::~CConfigFile()
{
    Flush();
}

bool CConfigFile::Changed(bool done)
{
    if (done)
        m_Dirty = true;
    return done;
}

namespace {

// The settings files' failures, in the program's box: a file that fails at every flush
// tells it once, until a flush goes through.
TavrLogBoxes& SettingsBoxes()
{
    static TavrLogBoxes boxes;
    return boxes;
}

}  // namespace

bool CConfigFile::Flush(bool)
{
    if (!m_Dirty || m_Path.empty())
        return true;
    // What stands in the file's place and was not read stays as it is: the settings of this
    // run are not kept.
    if (m_Read.Unread()) {
        m_Error = m_Read.error;
        DBString text = _S_(IDS_FILE_NOT_SAVED);
        text += ": ";
        text += ReadProblem();
        return Failed(text);
    }
    // A file read only in part is kept beside the new one, once, before it is replaced.
    if (m_Partly) {
        const std::string beside = m_Path + ".unread";
        CAtomicFile old(beside, CAtomicFile::modePrivate);
        if (!(old.Open() && old.Write(m_Read.text) && old.Commit())) {
            m_Error = old.Error();
            return Failed(SaveFailureText(beside, m_Error));
        }
        m_KeptBeside = beside;
        m_Partly = false;
        DBString kept;
        kept.Format(_S_(41408).c_str(), DBString(m_Path).c_str(), DBString(beside).c_str());
        if (s_Log != nullptr)
            s_Log->Put(kept.c_str());
        TavrMessageBoxAsync(toWxString(kept), GetAppName(), wxOK | wxICON_WARNING, [](int) {});
    }
    CAtomicFile file(m_Path, m_Private ? CAtomicFile::modePrivate : CAtomicFile::modeKeep);
    if (file.Open()) {
        CAtomicFileStream out(file);
        if (!Save(out, wxConvUTF8))
            file.Fail();
        file.Commit();
    }
    if (file.Committed()) {
        m_Dirty = false;
        m_Error = 0;
        SettingsBoxes().Good();
        return true;
    }
    m_Error = file.Error();
    return Failed(SaveFailureText(m_Path, m_Error));
}

bool CConfigFile::Failed(const DBString& text)
{
    if (s_Log != nullptr)
        s_Log->Put(text.c_str());
    SettingsBoxes().Show(toWxString(text), wxICON_ERROR, GetAppName());
    return false;
}

bool CConfigFile::RenameEntry(const wxString& oldName, const wxString& newName)
{
    return Changed(wxFileConfig::RenameEntry(oldName, newName));
}

bool CConfigFile::RenameGroup(const wxString& oldName, const wxString& newName)
{
    return Changed(wxFileConfig::RenameGroup(oldName, newName));
}

bool CConfigFile::DeleteEntry(const wxString& key, bool groupIfEmptyAlso)
{
    return Changed(wxFileConfig::DeleteEntry(key, groupIfEmptyAlso));
}

bool CConfigFile::DeleteGroup(const wxString& key)
{
    return Changed(wxFileConfig::DeleteGroup(key));
}

bool CConfigFile::DeleteAll()
{
    // The store is emptied; the next write leaves an empty file (the toolkit, which knows no
    // file of this store, removes none).
    return Changed(wxFileConfig::DeleteAll());
}

bool CConfigFile::DoWriteString(const wxString& key, const wxString& value)
{
    return Changed(wxFileConfig::DoWriteString(key, value));
}

bool CConfigFile::DoWriteLong(const wxString& key, long value)
{
    return Changed(wxFileConfig::DoWriteLong(key, value));
}

#if wxUSE_BASE64
bool CConfigFile::DoWriteBinary(const wxString& key, const wxMemoryBuffer& buf)
{
    return Changed(wxFileConfig::DoWriteBinary(key, buf));
}
#endif
