// The process entry of the client settings configurator.
#include "FennorApp.h"

#include "ui/AppStartUI.h"

wxIMPLEMENT_APP_NO_MAIN(FennorApp);

int main(int argc, char** argv) { return CAppStartUI::Main(argc, argv); }
