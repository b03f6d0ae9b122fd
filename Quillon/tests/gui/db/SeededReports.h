// The report program on the seeded test database as the report tests open it: its connections
// speak PostgreSQL, and the structure the server would send is the one the seed was made of,
// seen by the user of team 1.
#pragma once

#include "ui/QuillonApp.h"

#include "dbtest/DbTestSupport.h"
#include "seed/SeedStructure.h"

namespace qgui {

inline const dbtest::SeededDatabase& UseSeededStructure(QuillonApp& app)
{
    app.SetPostgreSQL(true);
    const dbtest::SeededDatabase& seed = dbtest::SeededDatabase::Get("test");
    app.m_Cloud.Clear();
    app.m_Cloud.XMLLoadDispStructStr(TAVRCloud::SeedStructure(seed.m_Data).c_str());
    app.m_UserTeam = 1;
    return seed;
}

}  // namespace qgui
