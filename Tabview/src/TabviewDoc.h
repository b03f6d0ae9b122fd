// The viewer's document: a report table held as its lines with their styles, shown and edited
// in the view's window, read from and written to the .tbl format.
#pragma once

#include <wx/docview.h>

#include <functional>
#include <istream>
#include <ostream>

#include "TabviewLines.h"
#include "TabviewLinesStyles.h"

class TabviewLinesView;

class TabviewDoc : public wxDocument
{
public:
    TabviewDoc();

    bool OnSaveDocument(const wxString& filename) override;
    bool OnOpenDocument(const wxString& filename) override;
    // The toolkit's question whether to save the edits, asked as the program's boxes are
    // (in its language; a test scripts the answer). Yes saves, No drops the edits, Cancel
    // keeps the document open. A viewer ending on a signal asks nothing.
    bool OnSaveModified() override;
    // The table was edited, or an edit taken back: modified unless it stands where it was read
    // or last saved.
    void Edited();
    // The window of the document's view that shows its table, if one.
    TabviewLinesView* GetLinesView() const;
    TabviewLines& Lines() { return m_Lines; }
    TabviewLinesStyles& Styles() { return m_Styles; }
    // What text no style code gives a font is shown and printed in: a fixed-pitch face, for
    // reports laid out in columns with blanks.
    static wxRichTextAttr BasicStyle();
    // The face and size the table is shown and printed in: those most of its text is in (a
    // report is in the one its blank names, its title perhaps in another).
    wxFont TableFont() const;

    // False when the user cancelled a long load: the table is left empty. `damaged`, if given,
    // is set when the file held bytes that are not text (each read as U+FFFD).
    bool LoadObj(std::istream& in, bool* damaged = nullptr);
    // What the user is told once when the file `filename` opened held such bytes.
    static wxString DamagedText(const wxString& filename);
    // False when the user cancelled a long save: what was written is not the whole table.
    bool SaveObj(std::ostream& out);
    static bool ReadStr(std::istream& in, wxString& text);
    static void WriteStr(std::ostream& out, const wxString& text);
    static int FindOneOf(const wxString& text, const wxString& set);

    // The progress of a long load, (bytes read, bytes in all): false cancels it. Empty, a box
    // with the share read and Cancel is shown once a load has taken a second.
    static std::function<bool(long long done, long long total)> s_LoadProgress;
    // The same for a save, in characters of the text: false cancels it and the file stays as
    // it was.
    static std::function<bool(long long done, long long total)> s_SaveProgress;

private:
    // What follows a save that went well (true): the marks of the report files the viewer owns
    // name the file saved.
    bool Saved(const std::string& path);
    // The frame's title names the file the table was read from or is now saved to.
    static void ShowName(const wxString& filename);

    TabviewLines m_Lines;
    TabviewLinesStyles m_Styles{m_Lines};

    wxDECLARE_DYNAMIC_CLASS(TabviewDoc);
};
