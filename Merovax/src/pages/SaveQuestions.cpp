#include "pages/SaveQuestions.h"

#include "strings/MerovaxRes.h"

#include "ui/MessageBox.h"
#include "ui/WxText.h"

CSaveAnswer CSaveBoxes::AskClashes(const wxString& what, const std::vector<CMergeClash>& clashes)
{
    switch (TavrMessageBox(CServerChange::ClashText(what, clashes), "Merovax", wxYES_NO | wxCANCEL | wxICON_QUESTION))
    {
    case wxYES:
        return CSaveAnswer::Mine;
    case wxNO:
        return CSaveAnswer::Theirs;
    default:
        return CSaveAnswer::Nothing;
    }
}

CSaveAnswer CSaveBoxes::AskOverwrite(const wxString& what)
{
    return TavrMessageBox(wxString::Format(_W_(IDS_SAVE_OVERWRITE), what), "Merovax", wxYES_NO | wxICON_QUESTION) ==
                   wxYES
               ? CSaveAnswer::Send
               : CSaveAnswer::Nothing;
}

CSaveBoxes& CSaveBoxes::Program()
{
    static CSaveBoxes boxes;
    return boxes;
}
