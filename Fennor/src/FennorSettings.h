// What the client settings configurator edits and the rules of its dialog, without
// windows: the settings document, the modified flag, what saving does and which
// question closing asks. The dialog calls this class; the tests call it directly.
#pragma once

#include "base/ClientCFG.h"
#include "text/DBString.h"

class FennorSettings
{
public:
    // Languages of the list, in list order; the same numbers as CClientCFG::m_TypLanguage.
    enum typLanguage : int { Russian = 0, English = 1 };

    // What a save ended with.
    enum class typSave {
        Saved,       // the file was written: report "saved" (and where the unread old file is
                     // kept, in the error text) and close
        Unchanged,   // nothing was changed in this run: close without writing
        Failed,      // the library refused: report the error and stay open
    };

    // The question that a close request asks first.
    enum class typCloseAsk {
        None,          // nothing changed: close at once
        SaveChanges,   // "Save changes?" with Yes, No and Cancel
        FinishAnyway,  // the page keeps its choice: "Finish work without saving?" with Yes and No
    };
    enum class typAnswer { Yes, No, Cancel };
    // What follows the answer to a close question.
    enum class typCloseStep { Close, Save, Stay };

    // The settings file's document; the language flag is the list index.
    CClientCFG m_ClientCFG;

    // Loads TAVRClient.xml; a missing or broken file gives an empty document (Russian).
    // Throws ErrorXML only when not even the empty document can be made.
    void Load();

    // The language the file held at load, or the one last stored.
    int Language() const { return m_ClientCFG.m_TypLanguage; }
    bool IsEnglish() const { return m_ClientCFG.m_TypLanguage == English; }
    // What the load could not read, in the program's language; empty when nothing.
    DBString ReadProblem() const { return m_ClientCFG.ReadProblem(); }

    // Set once the user has changed a setting in this run; never cleared.
    bool IsModified() const { return m_Modified; }
    void SetModified() { m_Modified = true; }

    // The page stores the shown language: it becomes the document's language.
    void StoreLanguage(int language);

    // Writes the language into the document and, when something was changed, the
    // document into the file. On failure `error` and `code` describe it; the document,
    // the choice and the modified flag stay, so the user may try again.
    typSave Save(DBString& error, int& code);

    // The first question of a close request. `pageStored` is what the page answered when
    // asked to store its choice.
    typCloseAsk CloseQuestion(bool pageStored) const;
    // What the answer to that question does.
    static typCloseStep CloseAnswer(typCloseAsk ask, typAnswer answer);

private:
    bool m_Modified = false;
};
