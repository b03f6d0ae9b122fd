#include "ui/ConfigFile.h"

#include "base/BaseLog.h"
#include "base/FileSave.h"
#include "file/AtomicFile.h"
#include "base/AppStart.h"
#include "text/NumberText.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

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
    words.Format(_S_(41409).c_str(), DBString(ArgForLog(key.utf8_string())).c_str(),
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

CConfigFile::CConfigFile(const wxString& application, const wxString& vendor, const wxString& localFile, long style)
    : wxFileConfig(application, vendor, localFile, wxEmptyString, style),
      m_Path(localFile.utf8_string())
{
    // The toolkit's own write (a temporary file without a sync, its failure in its own
    // words) is never used: this store writes itself, also when it is destroyed.
    DisableAutoSave();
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
    const DBString text = SaveFailureText(m_Path, m_Error);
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
    // The toolkit removes the file itself here; nothing is left to write.
    const bool done = wxFileConfig::DeleteAll();
    if (done)
        m_Dirty = false;
    return done;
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
