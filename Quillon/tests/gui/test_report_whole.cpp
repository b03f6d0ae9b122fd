// A report reaches the viewer only whole: not after its worker failed, not when its data
// file could not be written whole. The viewer here is a stand-in first on the search path
// that only notes that it was started.
#include "QuillonGui.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "report/RepStrmW.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ReportDialog.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace qgui;

namespace {

wxDEFINE_EVENT(TEST_PROGRESS, wxCommandEvent);
wxDEFINE_EVENT(TEST_END, wxCommandEvent);

// A "Tabview" that leaves a mark when it is started.
class ViewerMark
{
public:
    ViewerMark()
    {
        m_Dir = std::filesystem::temp_directory_path() / ("quillon-whole-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir);
        const std::string script = (m_Dir / "Tabview").string();
        std::ofstream(script) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_OldPath = path != nullptr ? path : "";
        ::setenv("PATH", (m_Dir.string() + ":" + m_OldPath).c_str(), 1);
    }
    ~ViewerMark()
    {
        ::setenv("PATH", m_OldPath.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(m_Dir, ec);
    }
    // Whether the viewer was started within a while.
    bool Started() { return Until([&] { return std::filesystem::exists(m_Dir / "started"); }, 1500); }

private:
    std::filesystem::path m_Dir;
    std::string m_OldPath;
};

// A report whose worker writes one record and then fails.
class FailingReport : public ReportDialog
{
public:
    FailingReport() : ReportDialog(nullptr, MakeKind(3185, 500, 385, "Test::WorkItemFunc", TEST_PROGRESS, TEST_END))
    {
        Build();
    }

protected:
    bool NeedLift() override { return false; }
    void WriteHeader() override { *m_Out << "&1;" << std::string("01.03.2024") << RepStrmW::endl; }
    void Work(rpt::Run& run) override
    {
        *run.Out << "$1;" << 1 << "@" << RepStrmW::endl;
        throw ErrorXML("the database went away");
    }
    void WriteClosing() override { *m_Out << ">" << RepStrmW::endl << "$10;" << m_Records << "@" << RepStrmW::endl; }
    std::string Blank() override { return "Pril1"; }
};

class ReportWhole : public ::testing::Test
{
protected:
    void TearDown() override { CloseAll(); }
};

}  // namespace

TEST_F(ReportWhole, AReportWhoseWorkerFailedIsToldAndNotShown)
{
    ViewerMark viewer;
    TavrMessageBoxScript boxes;
    auto* d = new FailingReport();
    d->CallAfter([d] { d->Execute(); });
    EXPECT_EQ(d->ShowModal(), wxID_CANCEL);
    d->Destroy();
    Pump();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, _W_(3162));
    EXPECT_FALSE(viewer.Started());
}

TEST_F(ReportWhole, ADataFileThatCannotBeWrittenWholeIsToldAndNotHandedToTheViewer)
{
    ViewerMark viewer;
    TavrMessageBoxScript boxes;
    bool started = true;
    std::string path;
    {
        RepStrmW stream;
        stream << "&1;" << std::string("header") << RepStrmW::endl;
        path = stream.Path();
        // Something else has taken the data file's place meanwhile.
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        started = App().Report(stream, "Pril1", "title");
        EXPECT_EQ(stream.WriteError(), EISDIR);
    }
    EXPECT_FALSE(started);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, toWxString(SaveFailureText(path, EISDIR)));
    EXPECT_TRUE(std::filesystem::is_empty(path));
    EXPECT_FALSE(viewer.Started());
    std::filesystem::remove_all(path);
}
