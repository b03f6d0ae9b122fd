// One save of a small settings file (4 KiB) through the one writer, as the programs make
// it under HOME (TAVR/etc/<program>/), in a folder beside the other saves' files. On a
// tmpfs (where a sync costs nothing) the figure is the writer's own work: the walk of the
// path, the clean-up of the folder, the temporary file, its lock and the rename; on the
// disk of /tmp the syncs of the file and the folder come on top.
#include "file/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the one writer", "no second program, the figure is its own: one save on a tmpfs (the writer's own work) and on the disk of /tmp"), true);

namespace fs = std::filesystem;

// The folder of the saves: a fresh one in `root`, the program's settings folder inside it
// and a few files of the program's beside the saved one.
class SaveFolder
{
public:
    explicit SaveFolder(const std::string& root)
    {
        std::string tmpl = root + "/tavr-bench-save-XXXXXX";
        m_Root = ::mkdtemp(tmpl.data()) ? tmpl : "";
        m_Folder = m_Root + "/TAVR/etc/Zandor";
        fs::create_directories(m_Folder);
        for (int i = 0; i < 20; ++i)
            CAtomicFile::WriteWhole(m_Folder + "/Struct" + std::to_string(i) + ".xml", std::string(512, 'x'));
    }
    ~SaveFolder()
    {
        std::error_code ec;
        fs::remove_all(m_Root, ec);
    }
    std::string File() const { return m_Folder + "/ConnectionList.xml"; }
    bool Ok() const { return !m_Root.empty(); }

private:
    std::string m_Root;
    std::string m_Folder;
};

void Save(benchmark::State& state, const std::string& root)
{
    const SaveFolder folder(root);
    if (!folder.Ok()) {
        state.SkipWithError("no folder for the saves");
        return;
    }
    const std::string path = folder.File();
    const std::string bytes(4096, 'a');
    for (auto _ : state) {
        if (CAtomicFile::WriteWhole(path, bytes, CAtomicFile::modePrivate) != 0) {
            state.SkipWithError("a save failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SaveOnTmpfs(benchmark::State& state)
{
    struct statfs st{};
    if (::statfs("/dev/shm", &st) != 0 || st.f_type != TMPFS_MAGIC) {
        state.SkipWithError("/dev/shm is no tmpfs here");
        return;
    }
    Save(state, "/dev/shm");
}
BENCHMARK(BM_SaveOnTmpfs)->Unit(benchmark::kMicrosecond);

void BM_SaveOnDisk(benchmark::State& state)
{
    Save(state, "/tmp");
}
BENCHMARK(BM_SaveOnDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
