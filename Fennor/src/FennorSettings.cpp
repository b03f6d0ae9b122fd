#include "FennorSettings.h"

#include "base/ErrorXML.h"

void FennorSettings::Load() { m_ClientCFG.XMLLoadFile(); }

void FennorSettings::StoreLanguage(int language)
{
    m_ClientCFG.m_TypLanguage = language;
    m_Modified = true;
}

FennorSettings::typSave FennorSettings::Save(DBString& error, int& code)
{
    try {
        m_ClientCFG.XMLUpdate();
        if (!m_Modified)
            return typSave::Unchanged;
        m_ClientCFG.XMLSaveFile();
        return typSave::Saved;
    } catch (ErrorXML& e) {
        error = e.m_Text;
        code = e.m_Code;
        return typSave::Failed;
    }
}

FennorSettings::typCloseAsk FennorSettings::CloseQuestion(bool pageStored) const
{
    if (!pageStored)
        return typCloseAsk::FinishAnyway;
    return m_Modified ? typCloseAsk::SaveChanges : typCloseAsk::None;
}

FennorSettings::typCloseStep FennorSettings::CloseAnswer(typCloseAsk ask, typAnswer answer)
{
    switch (ask) {
    case typCloseAsk::None:
        return typCloseStep::Close;
    case typCloseAsk::SaveChanges:
        return answer == typAnswer::Yes  ? typCloseStep::Save
               : answer == typAnswer::No ? typCloseStep::Close
                                         : typCloseStep::Stay;
    case typCloseAsk::FinishAnyway:
        return answer == typAnswer::Yes ? typCloseStep::Close : typCloseStep::Stay;
    }
    return typCloseStep::Stay;
}
