// The local password store: the default password, setting and checking, the stored form
// (a salted hash, never the password) and a store that cannot be written.
#include "frame/LocalPassw.h"
#include "support/ZandorTestSupport.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/init.h>

#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <string>

namespace {

// Runs the password functions against a real wxFileConfig file under a temporary home. SetUp
// builds the path and Open hands CLocalPassw a raw pointer to the store, so the pointer has to be
// cleared before the store is destroyed or replaced. The tests set and check passwords through
// SetLocalPassword and VerifyLocalPassword, and touch the /Passw entries directly where the stored
// form matters.
class FramePassw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = home.Path() + "/.Zandor";
        Open();
    }
    void TearDown() override
    {
        CLocalPassw::SetStore(nullptr);
        store.reset();
    }
    void Open()
    {
        CLocalPassw::SetStore(nullptr);
        // On a reopen the new object reads the file before the assignment destroys the old one, so
        // it sees only what SetLocalPassword had already flushed.
        store = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString::FromUTF8(path), wxString(),
                                               wxCONFIG_USE_LOCAL_FILE);
        // Masks out the group and other bits when the file is created, which gives the mode 0600
        // checked further down.
        store->SetUmask(0077);
        CLocalPassw::SetStore(store.get());
    }

    zandortest::TempHome home;
    std::string path;
    std::unique_ptr<wxFileConfig> store;
};

TEST_F(FramePassw, DefaultPasswordUntilOneIsSet)
{
    EXPECT_TRUE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "731905"));
    EXPECT_TRUE(VerifyLocalPassword(CLocalPassw::s_KeyOnLift, "731905"));
    EXPECT_FALSE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, ""));
    EXPECT_FALSE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "7319050"));

    ASSERT_TRUE(SetLocalPassword(CLocalPassw::s_KeyAdmin, "Секрет-1"));
    EXPECT_TRUE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "Секрет-1"));
    EXPECT_FALSE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "731905"));
    // The other key still has the default.
    EXPECT_TRUE(VerifyLocalPassword(CLocalPassw::s_KeyOnLift, "731905"));

    // Read back by a fresh store: the file keeps it.
    Open();
    EXPECT_TRUE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "Секрет-1"));
}

TEST_F(FramePassw, EmptyPasswordIsAPassword)
{
    // A stored hash of the empty text differs from a missing entry: it switches the default off
    // for this key.
    ASSERT_TRUE(SetLocalPassword(CLocalPassw::s_KeyOnLift, ""));
    EXPECT_TRUE(VerifyLocalPassword(CLocalPassw::s_KeyOnLift, ""));
    EXPECT_FALSE(VerifyLocalPassword(CLocalPassw::s_KeyOnLift, "731905"));
}

TEST_F(FramePassw, StoredAsSaltedHashInAPrivateFile)
{
    ASSERT_TRUE(SetLocalPassword(CLocalPassw::s_KeyAdmin, "pass731"));
    ASSERT_TRUE(SetLocalPassword(CLocalPassw::s_KeyOnLift, "pass731"));
    const std::string text = zandortest::ReadFile(path);
    EXPECT_EQ(text.find("pass731"), std::string::npos);
    EXPECT_NE(text.find("[Passw]"), std::string::npos);
    wxString a, b;
    store->Read("/Passw/PasswAdmin", &a);
    store->Read("/Passw/PasswOnLift", &b);
    EXPECT_TRUE(a.StartsWith("pbkdf2-sha256$"));
    EXPECT_NE(a, b) << "each value has its own salt";
    EXPECT_EQ(zandortest::FileMode(path) & 0777, 0600);
}

TEST_F(FramePassw, InstallationDefault)
{
    // The entry holds a hash, not the password itself, and replaces the built-in default for a key
    // without its own value.
    store->Write("/Passw/DefaultPassw", wxString::FromUTF8(CLocalPassw::Hash("site-42")));
    EXPECT_TRUE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "site-42"));
    EXPECT_FALSE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "731905"));
}

// A hash written by hand (or by another tool) may carry its salt and digest in capitals.
TEST_F(FramePassw, HashDigitsInEitherLetterCase)
{
    std::string hash = CLocalPassw::Hash("pass731");
    // Finds the second '$', after the method name and the count, so only the salt and digest are
    // put in capitals.
    const size_t salt = hash.find('$', hash.find('$') + 1);
    ASSERT_NE(salt, std::string::npos);
    for (size_t i = salt; i < hash.size(); ++i)
        hash[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(hash[i])));
    EXPECT_TRUE(CLocalPassw::Matches(hash, "pass731")) << hash;
    EXPECT_FALSE(CLocalPassw::Matches(hash, "pass732"));
}

TEST_F(FramePassw, DamagedValuesMatchNothing)
{
    // In turn: plain text, a zero count, a salt that is not hex, an unknown method and a digest of
    // two bytes. A damaged entry does not fall back to the default password.
    for (const char* bad : {"731905", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$1000$zz$00", "x$1$2$3",
                            "pbkdf2-sha256$1000$0011$0011"})
    {
        store->Write("/Passw/PasswAdmin", bad);
        EXPECT_FALSE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "731905")) << bad;
        EXPECT_FALSE(CLocalPassw::Matches(bad, bad)) << bad;
    }
}

TEST_F(FramePassw, UnwritableStoreKeepsTheOldPassword)
{
    ASSERT_TRUE(SetLocalPassword(CLocalPassw::s_KeyAdmin, "old"));
    // A folder where the file should be: the store cannot be written.
    store.reset();
    ::unlink(path.c_str());
    ::mkdir(path.c_str(), 0700);
    Open();
    // Changes only the store's memory, so an old password is there to be kept when the write
    // fails.
    store->Write("/Passw/PasswAdmin", wxString::FromUTF8(CLocalPassw::Hash("old")));
    EXPECT_FALSE(SetLocalPassword(CLocalPassw::s_KeyAdmin, "new"));
    EXPECT_TRUE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "old"));
    EXPECT_FALSE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "new"));
    ::rmdir(path.c_str());
}

}  // namespace
