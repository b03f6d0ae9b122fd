// Every stand-in that needs the installation keys at start, given a keys file it cannot
// use: it ends 1 with a line that names the file and what to do, as a person starting it
// by hand reads it; none dies of an exception it did not catch (status 134).
#include "support/PeerProcess.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

namespace {

struct Damage
{
    const char* name;
    const char* text;
};

// Not XML, no values at all, values that are not hexadecimal (each stand-in reads either
// the link mask or the coder's table first).
const Damage kDamaged[] = {
    {"not XML", "these are not the keys\n"},
    {"no values", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRKeys/>\n"},
    {"not hexadecimal", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRKeys DispMask=\"ZZ\" V7Table=\"ZZ\"/>\n"},
};

const char* const kStandIns[] = {
    "peers/utilrelay/utilrelay", "peers/liftunit/liftunit",   "peers/mbadapter/mbadapter",
    "peers/dispserver/dispserver", "peers/busrelay/busrelay", "peers/fwserver/fwserver",
};

TEST(StandInKeys, ADamagedKeysFileEndsEachStandInWithOneAndNamesTheFileAndTheRemedy)
{
    for (const Damage& d : kDamaged) {
        tavrtest::ScopedHome home;
        const std::string file = home.EtcDir() + "/TAVRKeys.xml";
        tavrtest::WriteFile(file, d.text, 0600);
        for (const char* program : kStandIns) {
            SCOPED_TRACE(std::string(program) + ", " + d.name);
            tavrtest::PeerProcess p(std::string(TAVR_BINARY_DIR) + "/" + program, {}, {"HOME=" + home.Path()});
            ASSERT_TRUE(p.Started());
            p.CloseInput();
            const int status = p.Wait(10000);
            ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << p.ErrorText();
            EXPECT_EQ(WEXITSTATUS(status), 1) << p.ErrorText();
            EXPECT_NE(p.ErrorText().find(file), std::string::npos) << p.ErrorText();
            EXPECT_NE(p.ErrorText().find("make-keys"), std::string::npos) << p.ErrorText();
        }
    }
}

}  // namespace
