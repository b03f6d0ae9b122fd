#pragma once
// What the main dialog's Save sends and what closing asks, by the change marks of the
// pages: settings changed, log settings changed, keys changed, structure modified, units
// with a pending edit.

struct CSaveMarks
{
    bool domain = false;
    bool log = false;
    bool keys = false;
    bool structure = false;
    bool units = false;
};

class CSaveRules
{
public:
    // SetConfig goes when any of the three settings marks is set.
    static bool NeedConfig(const CSaveMarks& m) { return m.domain || m.log || m.keys; }
    // "UpdLog" tells the server that only the logging or the keys changed.
    static bool UpdLog(const CSaveMarks& m) { return (m.log || m.keys) && !m.domain; }
    static bool NothingToSave(const CSaveMarks& m) { return !NeedConfig(m) && !m.structure && !m.units; }
    // The question on closing with something to save: 10285 (save and restart the server)
    // when settings or structure changed, else 10286.
    static unsigned short CloseQuestion(const CSaveMarks& m) { return m.domain || m.structure ? 10285 : 10286; }
    // Every settings page is shown unless the server is in its initial setup or has no
    // connection to its database (state bits 0 and 1).
    static bool AllPages(int srvState) { return (srvState & 3) == 0; }
};
