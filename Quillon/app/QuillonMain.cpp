// The report program's process entry.
#include "ui/QuillonApp.h"

#include "ui/AppStartUI.h"

wxIMPLEMENT_APP_NO_MAIN(QuillonApp);

int main(int argc, char** argv)
{
    return CAppStartUI::Main(argc, argv);
}
