#pragma once
// The questions a save puts to the person between its steps, as boxes over the window: where
// both writers changed the same, which side is taken; a whole document over another writer's
// change, whether it goes.

#include "server/SaveCheck.h"

class CSaveBoxes : public CSaveQuestions
{
public:
    CSaveAnswer AskClashes(const wxString& what, const std::vector<CMergeClash>& clashes) override;
    CSaveAnswer AskOverwrite(const wxString& what) override;

    // The one the program's saves use.
    static CSaveBoxes& Program();
};
