// Helpers of the form generator's tests: temporary folders, files, runs of
// the built program and a clean generator state per test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

struct RunResult
{
    int status = -1;      // exit status, -1 when it did not exit normally
    std::string out;      // what it wrote to standard output
    std::string err;      // what it wrote to standard error
    int signal = 0;       // the signal that ended it, 0 when none
};

// Special values of RunBlankgen's `stdoutTo`: standard output closed; standard input, output
// and error all closed (`err` stays empty); standard output a pipe whose reader is gone.
inline const std::string StdoutClosed = "<closed>";
inline const std::string StdAllClosed = "<all closed>";
inline const std::string StdoutNoReader = "<no reader>";

// Runs the built Blankgen with these arguments in folder `cwd`. With `maxBytes` the files
// it writes may not grow past that size (a write past it fails), and it is stopped after
// 20 s of work: a run that would not end fails the test instead of filling the disk. A run
// that waits for something is stopped after 30 s. With `otherUser` it runs as an ordinary
// user when the tests run as root, so that file permissions hold. With `stdoutTo` its
// standard output is that file (a device, say), or one of the special values below, and
// `out` stays empty.
RunResult RunBlankgen(const std::vector<std::string>& args, const std::string& cwd, long maxBytes = 0,
                      bool otherUser = false, const std::string& stdoutTo = "");

// A fresh temporary folder (also HOME) and a reset generator state with the
// string tables registered.
class BlankgenFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return m_Dir + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const { WriteBytes(Path(name), bytes); }

    std::string m_Dir;
};
