// The process entry of the lift-unit configurator.
#include "shell/TessarineApp.h"

#include "ui/AppStartUI.h"

wxIMPLEMENT_APP_NO_MAIN(TessarineApp);

int main(int argc, char** argv)
{
    return CAppStartUI::Main(argc, argv);
}
