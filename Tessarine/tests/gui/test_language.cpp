// Tessarine in each language under the system locale of the other: its window with every
// page of the stand-in unit and the boxes of a save speak only the program's language.
// One run of the program per process, so each language is a case of its own.
#include "UnitRun.h"

#include "language/LanguageWalk.h"

#include <cstdlib>
#include <set>
#include <string>

using namespace tessgui;

namespace {

// The unit's own words, written in Latin letters in both interfaces: the names of its
// settings and protocols, the time zones' "UTC", the codes of the voice languages, the
// about button's "Tessaral" and the title's "Ident".
const std::set<std::wstring> kAlike = {
    L"APN", L"AutoDog", L"IMEI", L"Ident", L"LOGIN", L"Login", L"MQTT", L"NTP", L"PASSWORD", L"Ping", L"QoS",
    L"Publish", L"Subscribe",
    L"RSSI", L"Retained", L"SD", L"RIN", L"SIM", L"SSID", L"SSL", L"STA", L"TOPIC", L"DESCRIPTOR", L"Tessaral",
    L"UTC", L"Wi", L"Fi", L"WiFi", L"off", L"static", L"ARA", L"BAQ", L"CAT", L"CHE", L"CHN", L"DAN", L"DEU",
    L"ENG", L"FLA", L"FRA", L"GRE", L"HEB", L"HUN", L"ITA", L"KAZ", L"KGZ", L"LAT", L"LIT", L"NOR", L"POL", L"POR",
    L"RUS", L"SLO", L"SPA", L"SWE", L"TAT", L"TKM", L"TUR", L"UKR"};

class TessLanguage : public UnitRun
{
protected:
    void Check(bool english)
    {
        StartUnit(false);
        CKeySys k;
        k.Create(kPhrase);
        const std::string key = k.GetString().ToStr();
        ::setenv("TAVR_UNIT_KEY", key.c_str(), 1);
        tavrlang::StartLanguage(english);
        std::vector<std::string> args = {"-l::1", "-h" + std::to_string(m_Unit->Port()), "-i1234"};
        if (english)
            args.push_back("enu");
        StartApp(args);
        WaitPages();
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, kAlike)), "");
        // A changed value saved: the question and the confirmation.
        Type(Frame()->m_PageSystem->m_EditNtp, wxS("time.local"));
        SaveAndWait();
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(m_Boxes.Calls(), english)), "");
        StopApp();
        tavrlang::StartLanguage(false);
    }
};

TEST_F(TessLanguage, RussianUnderTheEnglishLocale)
{
    Check(false);
}

TEST_F(TessLanguage, EnglishUnderTheRussianLocale)
{
    Check(true);
}

}  // namespace
