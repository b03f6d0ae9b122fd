// Every model test runs with the string tables filled and HOME in a temporary folder.

#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class ModelEnv : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char tmpl[] = "/tmp/model-home-XXXXXX";
        const char* dir = mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        m_Home = dir;
        setenv("HOME", m_Home.c_str(), 1);
        TAVRLib_rc();
        TAVRDbLib_rc();
        TAVRLibENU_rc();
        TAVRDbLibENU_rc();
        g_StringENU = true;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Home, ec);
    }

private:
    std::string m_Home;
};

const auto* const s_Env = ::testing::AddGlobalTestEnvironment(new ModelEnv);

}  // namespace
