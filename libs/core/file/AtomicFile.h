// The one writer of every file the programs make (settings, connection lists, caches,
// exports, parameter files, images, dumps, report data and tables; logs append and are
// not written here).
//
// A file is written whole or not at all: the bytes go into a new temporary file in the
// target's own folder, which is flushed and synced and then renamed over the target, and
// the folder is synced after it. Until the rename the old file stays as it was; a failure
// (a full disk, a missing folder, no permission, a folder in the file's place) leaves it
// untouched, removes the temporary file and is kept as the system error number for the
// caller to tell. The path is walked once, folder by folder, and the folder of the file is
// held open from then on: the temporary file is made, renamed and synced in the folder that
// was checked, whatever is renamed or swapped on the way meanwhile. A link that another
// user made on the way to the file is not followed (errForeignLink). Saves of one file at
// once (two copies of a program, two threads) each put their own whole file in place, the
// last one staying. The temporary file is made for its owner alone and has its final mode
// and group before its first byte, so nobody else gets a descriptor to it that the finished
// file would not give her. A temporary file that a killed save left is removed by a later
// save of the same file, known by the writer's own mark in its name (never a file of the
// user's that only looks like one): at once when this machine made it, since its lock tells
// that no writer holds it; after an hour when another machine did. A program ended by a
// signal it leaves to end it (SIGTERM, SIGINT, SIGHUP, SIGQUIT, the user signals, the timers'
// and the CPU limit's, without a handler of its own) removes its temporary files on the way out. A file size limit is a failed write (EFBIG),
// not the end of the program.
//
// This library needs neither the toolkit nor libxml2: the form generator and the report
// viewer, which link no other library of the system, write through it as well.
//
//   CAtomicFile file(path, CAtomicFile::modePrivate);
//   bool ok = file.Open() && file.Write(head) && file.Write(body) && file.Commit();
//   if (!ok) tell(FileErrorReason(file.Error(), english));
//
// or, for text made piece by piece by libxml2:
//
//   xmlSaveToIO(CAtomicFile::IoWrite, CAtomicFile::IoClose, &file, "utf-8", XML_SAVE_FORMAT);
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

class CAtomicFile
{
public:
    enum typMode {
        // The old file's permissions and group; a new file gets 0666 less the process's
        // umask (what an fopen for writing gave).
        modeKeep,
        // 0600 whatever the old file had: the file holds passwords or keys.
        modePrivate,
    };

    // Failures that have no system error number of their own.
    enum : int {
        // Something other than a regular file (a pipe, a device) stands in the file's place.
        errNotRegular = -1,
        // The program could not make the file's content (its writer gave up).
        errContent = -2,
        // The name, or a folder on its way, is a link that another user made (in a folder
        // others may write, like /tmp): it is not followed, whoever it points to.
        errForeignLink = -3,
    };

    explicit CAtomicFile(std::string path, typMode mode = modeKeep);
    // A file that was not committed is abandoned: the old one stays.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Checks the target and creates the temporary file beside it, after removing the
    // temporary files of this target that a killed save left. False when the folder is
    // missing or closed to us, the target is a folder, another kind of entry or a file we
    // may not write, or the name goes through another user's link in a shared folder.
    bool Open();
    // Appends bytes (buffered). False once anything has failed; nothing is written after
    // the first failure.
    bool Write(const void* data, size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written (a header whose sizes are known at the end).
    bool WriteAt(off_t offset, const void* data, size_t size);
    // Marks the content as unusable: the commit that follows fails with errContent (unless
    // an earlier failure is already kept).
    void Fail(int error = errContent);
    // Writes what is buffered, syncs the file, renames it over the target and syncs the
    // folder. True when the target now holds exactly what was written.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Abandon();

    bool IsOpen() const { return m_Fd >= 0; }
    bool Failed() const { return m_Error != 0; }
    bool Committed() const { return m_Committed; }
    // The system error number (or one of the err values above) of the first failure; 0
    // when none.
    int Error() const { return m_Error; }
    // The file as named by the caller.
    const std::string& Path() const { return m_Path; }
    // The bytes written so far (through Write).
    size_t Size() const { return m_Size; }
    // The temporary file's descriptor, for a writer that writes to it itself (-1 when not
    // open), holding a CFileSizeSignalHeld while it writes. Use it or Write, not both: what
    // Write gathered is not in the file yet.
    int Fd() const { return m_Fd; }

    // The output callbacks of libxml2 (xmlSaveToIO, xmlOutputBufferCreateIO); the context
    // is the CAtomicFile. The close callback commits nothing: the caller commits once the
    // save has reported success.
    static int IoWrite(void* context, const char* data, int length);
    static int IoClose(void* context);

    // May a save go through a link that `linkOwner` made, for `user`? Only the user's own
    // links and the administrator's are followed, wherever they lie.
    static bool MayFollowLink(uid_t linkOwner, uid_t user);
    // Is an entry named like a temporary file of the target one that a killed save of
    // `user` left, to be removed once its lock is found free? Only a plain file of one name,
    // of the user's, made on this machine (`thisMachine`: its lock tells), or else not
    // changed for an hour (`changed`, `now`: seconds since 1970).
    static bool IsLeftTemp(mode_t mode, nlink_t links, uid_t owner, time_t changed, uid_t user, time_t now,
                           bool thisMachine = false);
    // Tests that cannot make a link of another user (when they do not run as root) name
    // another user as the one whose links are followed; -1 gives the rule the process's
    // own user back.
    static void SetLinkUserForTest(long long user);
    // Opens an existing file to read along the writer's own walk (a link that another user
    // made on the way is not followed), the last name opened without following a link and
    // without blocking (a pipe or a device in the file's place never hangs the caller). The
    // descriptor, or -1 and the error (ENOENT when there is no such file) in `error`.
    static int OpenToRead(const std::string& path, int& error);

    // Tests that stand where a neighbour watching the folder stands: `hook` is called with
    // the temporary file's name the moment it is made, before anything else is done to it
    // (an empty one: none).
    static void SetMadeHookForTest(std::function<void(const std::string& name)> hook);

    // One-shot forms: 0 when the file was written whole, else the error number.
    static int WriteWhole(const std::string& path, std::string_view bytes, typMode mode = modeKeep);
    // The watch of the signals that end a program (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1,
    // SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF) that removes this process's temporary
    // files before the default action ends it; each save installs it the first time, over
    // whatever handler the signal has then. A program that handles those signals itself
    // installs the watch before its handlers: a first save made
    // later, on whatever thread, could otherwise read the default action before the handler
    // was in and put the watch over the handler, and the signal would end the program.
    static void WatchEndSignals();
    // `write` fills the open file; its false (without a failure of the file) counts as
    // errContent.
    static int WriteWith(const std::string& path, const std::function<bool(CAtomicFile&)>& write,
                         typMode mode = modeKeep);

private:
    bool Flush();
    bool Keep(int error);

    std::string m_Path;
    typMode m_Mode;
    // The target's folder, held from Open to the end, and the names in it.
    int m_Dir = -1;
    std::string m_Name;
    std::string m_Temp;
    std::string m_Buffer;
    int m_Fd = -1;
    int m_Tracked = -1;  // its place among the temporary files a signal's end removes
    int m_Error = 0;
    size_t m_Size = 0;
    bool m_Committed = false;
};

// A write past the file size limit raises SIGXFSZ, which ends the process unless it is
// caught. Held by a thread while it writes (CAtomicFile holds it for its own writes), the
// signal is kept back for the thread, so that the limit is a failed write (EFBIG) to tell
// like a full disk; the signal the write raised is taken off before the thread's mask is
// given back.
class CFileSizeSignalHeld
{
public:
    CFileSizeSignalHeld();
    ~CFileSizeSignalHeld();
    CFileSizeSignalHeld(const CFileSizeSignalHeld&) = delete;
    CFileSizeSignalHeld& operator=(const CFileSizeSignalHeld&) = delete;

private:
    sigset_t m_Set;
    sigset_t m_Old;
    bool m_Held = false;
};

// A standard output stream over a CAtomicFile, for writers that take a std::ostream.
// Nothing reaches the target before Commit.
class CAtomicOStream : public std::ostream
{
public:
    explicit CAtomicOStream(std::string path, CAtomicFile::typMode mode = CAtomicFile::modeKeep);
    ~CAtomicOStream() override;

    // Open() of the file; the stream is failed when it is false.
    bool Open();
    // Flushes the stream and commits the file; false (the stream failed too) on a failure.
    bool Commit();
    CAtomicFile& File() { return m_File; }
    int Error() const { return m_File.Error(); }

private:
    class Buf : public std::streambuf
    {
    public:
        explicit Buf(CAtomicFile& file) : m_File(file) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* data, std::streamsize n) override;
        int sync() override { return m_File.Failed() ? -1 : 0; }

    private:
        CAtomicFile& m_File;
    };

    CAtomicFile m_File;
    Buf m_Buf;
};

// Why a file could not be written, in words for the person: Russian, or English.
std::string FileErrorReason(int error, bool english);
