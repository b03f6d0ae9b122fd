// The configurator's copy of the 2048-byte non-volatile memory of one lift unit, with a
// record of which bytes have actually been received from the unit (or set here): the shared
// unit image, and what only this program asks of it.
#pragma once

#include "v7/UnitImage.h"

#include "text/DBString.h"

#include <string>

class CLBNVRAM : public CUnitImage
{
public:
    // The descriptor area is known: false while no unit has identified itself (kind 0);
    // otherwise 384..479 on CM3 and V7 units and 256..351 on the others, the area the
    // configurator reads for the unit.
    bool IsKnovDescr(unsigned unitKind, bool cm3OrV7) const;

    // The 2048 data bytes as they stand into a file (created or truncated). False, with the
    // text of the failure in `error`, when it cannot be written.
    bool Save(const std::string& path, DBString& error) const;
};
