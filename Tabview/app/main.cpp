#include "Tabview.h"

wxIMPLEMENT_APP(TabviewApp);
