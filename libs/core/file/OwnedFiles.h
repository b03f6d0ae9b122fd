// Files a program is put in charge of for its run and removes at its end (the report
// viewer's -d: the data file it was given and the tables made from it).
//
// A run ended by SIGKILL, a crash or a power cut never reaches its end, and the files would
// stay for good. So each file owned carries, in its own folder, a hidden mark of its owner:
// "." name ".tavr-own~" machine "." letters, made 0600, locked by the owner for as long as it
// runs and holding the identity of the file it stands for once that file is there. A later
// run removes, in the folders it is given, the files whose mark is this machine's and this
// user's and whose lock is free (its owner is gone): never a file of a live owner, never a
// file the mark does not name, never one that is not the user's own plain file, and never the
// mark's file when it has since been replaced by another (its identity differs). A mark that
// names no file yet (one the owner had still to make when it was killed) goes alone: whatever
// has the name since is someone else's.
#pragma once

#include <string>
#include <vector>

class COwnedFiles
{
public:
    COwnedFiles() = default;
    // The marks go with the owner; the files themselves stay (Remove takes them).
    ~COwnedFiles();
    COwnedFiles(const COwnedFiles&) = delete;
    COwnedFiles& operator=(const COwnedFiles&) = delete;

    // Marks the file at `path` (there or still to be made) as this run's; false when its
    // folder takes no mark (the file is still removed by Remove, only a killed run leaves it).
    bool Own(const std::string& path);
    // Records in each mark the identity of its file as it is now (a file made or replaced
    // after Own, as a writer's rename replaces it).
    void Update();
    // The same for the one file at `path` (the owner has just made or saved it); nothing when
    // it is none of the files owned.
    void Update(const std::string& path);
    // Removes the files owned and their marks: each file only while it is the one last recorded
    // (at Own or an Update), as the clean-up after a killed run decides; a file another writer
    // has put at its name since stays.
    void Remove();
    // Removes the marks and keeps the files.
    void Release();

    // Removes, in `folder`, what killed owners left: each file whose mark's lock is free, then
    // the mark. The number of files removed.
    static int RemoveLeft(const std::string& folder);

private:
    struct Mark
    {
        std::string path;
        int folder = -1;
        std::string name;
        std::string mark;
        int fd = -1;
        std::string said;  // what the mark says of its file (kept here too when no mark was made)
    };
    // Records the identity of the file `m` stands for, in memory and in its mark.
    static void Write(Mark& m);
    // The folder and the name of the file at `path`.
    static void Split(const std::string& path, std::string& folder, std::string& name);
    std::vector<Mark> m_Marks;
};
