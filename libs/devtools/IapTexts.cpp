#include "IapTexts.h"

#include "bus/IapCodec.h"

std::vector<iaptext::Row> iaptext::All()
{
    std::vector<Row> rows = {
#define TAVR_IAP_TEXT_ROW(name, id, conv) {id, conv},
        TAVR_IAP_TEXTS(TAVR_IAP_TEXT_ROW)
#undef TAVR_IAP_TEXT_ROW
    };
    for (int code = 1; code < 64; ++code)
        if (const int id = iap::ErrorTextId(code); id != 0)
            rows.push_back({id, ""});
    return rows;
}
