#pragma once
// What a node dialog wrote and what the node has confirmed of it. A node answers the write
// of a word with the word as it now holds it (type 10), and a memory job with its result
// (type 13); a save counts as done only when every write has come back as written.

#include <map>
#include <utility>

#include <wx/string.h>

class CMes;

class CWriteCheck
{
public:
    void Clear() { m_Words.clear(), m_Jobs.clear(), m_WordNames.clear(), m_JobNames.clear(); }
    // `name`: the value as the dialog shows it (its field's label); none: the write is told
    // by its word or bytes.
    void ExpectWord(int word, unsigned short value, const wxString& name = wxString());
    void ExpectJob(int address, int count, const wxString& name = wxString());
    // Takes an answer of the node; true when it answered an expected write.
    bool Take(const CMes& m);
    bool Empty() const { return m_Words.empty() && m_Jobs.empty(); }
    // Every write has been confirmed as written.
    bool Confirmed() const;
    // The writes not confirmed, by their names, else as "word 8, bytes 845..852" in the
    // chosen language; each name once.
    wxString Missing() const;
    // The named writes confirmed, each name once (a name of a write not confirmed is left out).
    wxString Written() const;
    // Every write has a name: the node's memory is told as the dialog shows it.
    bool Named() const;

private:
    enum state : int
    {
        waiting,
        done,
        refused,
    };
    wxString List(bool confirmed) const;

    std::map<int, std::pair<unsigned short, state>> m_Words;
    std::map<int, std::pair<int, state>> m_Jobs;  // by address: count
    std::map<int, wxString> m_WordNames, m_JobNames;
};
