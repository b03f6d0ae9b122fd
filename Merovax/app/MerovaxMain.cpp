// The process entry of the server configurator.
#include "shell/MerovaxApp.h"

#include "ui/AppStartUI.h"

wxIMPLEMENT_APP_NO_MAIN(MerovaxApp);

int main(int argc, char** argv) { return CAppStartUI::Main(argc, argv); }
