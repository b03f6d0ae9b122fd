// The lines the console's socket threads write for a failed send or receive: a failure the
// local set-up causes is the same line whatever the peer and the length, so the error
// log's repeat filter keeps it to one line; any other failure keeps the system's text.
#include "relay/SocketFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

TEST(ConsoleSocketFaults, LocalFaultsAreOnePlainLineWhateverThePeer)
{
    using namespace ConsoleSocketFaults;
    struct Case
    {
        int error;
        typFault kind;
        const wchar_t* part;
    };
    const Case cases[] = {
        {EBADF, faultClosed, L"the socket is already closed"},
        {ENOTSOCK, faultClosed, L"the socket is already closed"},
        {EADDRNOTAVAIL, faultSetUp, L"cannot use the address"},
        {EAFNOSUPPORT, faultSetUp, L"cannot use the address"},
        {EINVAL, faultSetUp, L"cannot use the address"},
        {ENOBUFS, faultOther, L"send to ::1|1000"},
        {ECONNREFUSED, faultOther, L"send to ::1|1000"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Kind(c.error), c.kind) << c.error;
        const DBString one = Line(L"Tools' relay", L"send to ::1|1000", c.error);
        const DBString other = Line(L"Tools' relay", L"send to ::1|2000", c.error);
        EXPECT_EQ(one.rfind(L"Tools' relay: ", 0), 0u) << one.ToStr();
        EXPECT_NE(one.find(c.part), std::wstring::npos) << one.ToStr();
        EXPECT_EQ(one == other, c.kind != faultOther) << one.ToStr();
    }
}
