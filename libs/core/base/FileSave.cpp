#include "base/FileSave.h"

#include "text/StringTable.h"

#include <libxml/xmlsave.h>

int XMLSaveDocFile(xmlDoc* doc, const std::string& path, CAtomicFile::typMode mode, const char* encoding,
                   int options)
{
    if (doc == nullptr)
        return CAtomicFile::errContent;
    return CAtomicFile::WriteWith(
        path,
        [&](CAtomicFile& file) {
            xmlSaveCtxt* save = xmlSaveToIO(CAtomicFile::IoWrite, CAtomicFile::IoClose, &file, encoding,
                                            options < 0 ? XML_SAVE_FORMAT : options);
            if (save == nullptr)
                return false;
            const long written = xmlSaveDoc(save, doc);
            return xmlSaveClose(save) >= 0 && written >= 0 && !file.Failed();
        },
        mode);
}

DBString SaveFailureText(const std::string& path, int error, int lead)
{
    DBString text = _S_(static_cast<unsigned short>(lead != 0 ? lead : IDS_FILE_NOT_SAVED));
    text += ": ";
    text += DBString(path);
    text += " - ";
    text += DBString(FileErrorReason(error, g_StringENU));
    return text;
}

DBString ErrorSaveToText(const std::string& path, int error)
{
    DBString text = DBString(L"Error save to ") + DBString(path);
    if (error != 0)
        text += DBString(" - ") + DBString(FileErrorReason(error, g_StringENU));
    return text;
}

ErrorXML SaveError(const std::string& path, int error, int lead)
{
    ErrorXML e("");
    e.m_Text = SaveFailureText(path, error, lead != 0 ? lead : ERRXML_SAVE);
    return e;
}
