#include "base/InstallKeys.h"

#include "file/ReadFile.h"

#include "base/ErrorXML.h"
#include "text/NumberText.h"
#include "text/StringTable.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// What tells one state of a file from another: where it is, what it holds, when it changed.
struct FileStamp
{
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileStamp StampOf(const std::string& path)
{
    FileStamp f;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return f;
    f.exists = true;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.size = st.st_size;
    f.mtime = st.st_mtim;
    f.ctime = st.st_ctim;
    return f;
}

struct KeysCache
{
    std::mutex lock;
    bool loaded = false;
    std::string file;                          // the file the values came from
    std::map<std::string, std::string> hex;    // attribute name -> its text
    std::string systemFile = CInstallKeys::s_SystemFile;
    // The file to read and its state when its values were read, or when it was first looked
    // at (watched): a change of either makes the values read before stale.
    bool watched = false;
    std::string watchFile;
    FileStamp stamp;
    std::atomic<std::uint64_t> generation{1};
    std::atomic<std::int64_t> nextLook{0};  // steady clock, nanoseconds

    // The values read are gone: every copy of them is stale.
    void Forget()
    {
        Wipe();
        watched = false;
        generation.fetch_add(1, std::memory_order_acq_rel);
    }

    void Wipe()
    {
        for (auto& [name, text] : hex)
            std::fill(text.begin(), text.end(), '\0');
        hex.clear();
        file.clear();
        loaded = false;
    }
};

KeysCache& Cache()
{
    static KeysCache cache;
    return cache;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::string HomeFile()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        return {};
    return std::string(home) + CInstallKeys::s_FileTail;
}

std::string ChooseFile(const KeysCache& c)
{
    std::string home = HomeFile();
    if (Exists(home))
        return home;
    if (Exists(c.systemFile))
        return c.systemFile;
    return {};
}

// The refusals (text/TablesKeys.cpp).
enum : unsigned short
{
    IDS_KEYS_NO_FILE = 43900,
    IDS_KEYS_NOT_XML = 43901,
    IDS_KEYS_NO_ROOT = 43902,
    IDS_KEYS_NO_VALUE = 43903,
    IDS_KEYS_ODD_HEX = 43904,
    IDS_KEYS_NOT_HEX = 43905,
    IDS_KEYS_LENGTH = 43906,
    IDS_KEYS_NO_ACCESS_GROUP = 43907,
    IDS_KEYS_NO_ACCESS = 43908,
    IDS_KEYS_REMEDY = 43909,
    IDS_KEYS_NOT_READ = 43910,
};

// A text of the keys' table in the program's language, each value in place of its %s. A
// program that has not filled its tables (a stand-in, a test of the library) gets the
// English text.
std::string KeysText(unsigned short id, const std::vector<std::string>& values)
{
    const std::map<int, std::string>& table = g_StringENU ? g_StringLocaleENU : g_StringLocale;
    const auto row = table.find(id);
    const std::string format = row != table.end() ? row->second : TAVRKeysLibEnglish(id);
    std::string text;
    auto value = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%s") == 0) {
            if (value != values.end())
                text += *value++;
            ++i;
            continue;
        }
        text += format[i];
    }
    return text;
}

// A refusal: the key's name, then the values of its case.
[[noreturn]] void Fail(unsigned short id, const char* name, std::initializer_list<std::string> values)
{
    std::vector<std::string> all{name ? name : ""};
    all.insert(all.end(), values);
    throw ErrorXML(KeysText(id, all).c_str());
}

// A file that is there and cannot be used: the refusal, then what to do about it. A new set
// is the last resort (the installation's server and devices keep the old keys), so the
// commands that make one are the ones that replace a file only when told to.
[[noreturn]] void FailBroken(unsigned short id, const char* name, const std::string& file,
                             std::initializer_list<std::string> values)
{
    std::vector<std::string> all{name ? name : "", file};
    all.insert(all.end(), values);
    const bool system = file != HomeFile();
    const std::string remedy =
        KeysText(IDS_KEYS_REMEDY, {system ? "sudo tavr-make-keys --system --force" : "tavr-make-keys --force",
                                   system ? "sudo scripts/make-keys --system --force" : "scripts/make-keys --force"});
    throw ErrorXML((KeysText(id, all) + ". " + remedy).c_str());
}

// The group whose members may read `file`, when its mode lets the group read it and the
// group is not root's: the group an administrator adds an account to.
std::string ReadingGroup(const std::string& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || (st.st_mode & S_IRGRP) == 0 || st.st_gid == 0)
        return {};
    std::vector<char> buf(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buf.data(), buf.size(), &found) != 0 || found == nullptr ||
        found->gr_name == nullptr)
        return {};
    return found->gr_name;
}

// A file the account may not read is told as what it is, a permission, and with the group
// that gives it (the machine's keys are root's and their group's, 0640), not as a broken file.
void RefuseUnreadable(const std::string& file, const char* name)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != EACCES && errno != EPERM)
        return;
    const std::string group = ReadingGroup(file);
    if (!group.empty())
        Fail(IDS_KEYS_NO_ACCESS_GROUP, name, {file, group, group});
    Fail(IDS_KEYS_NO_ACCESS, name, {file});
}

struct DocFree
{
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// Reads every attribute of the root element into the cache. Caller holds the lock.
void Load(KeysCache& c, const char* name)
{
    std::string file = ChooseFile(c);
    if (file.empty())
    {
        std::string home = HomeFile();
        Fail(IDS_KEYS_NO_FILE, name,
             {home.empty() ? std::string("$HOME") + CInstallKeys::s_FileTail : home, c.systemFile});
    }
    RefuseUnreadable(file, name);
    const FileStamp stamp = StampOf(file);
    // Through the one opener: a pipe in the file's place never holds the program, and
    // something that is no file of ours (a folder, another user's link) is not read.
    CFileRead read = ReadSettingsFile(file);
    if (!read.Read() || read.text.size() > INT32_MAX)
    {
        // The reason in the language of the rest of the text: English where the program's
        // tables are not filled.
        const bool english = g_StringENU || g_StringLocale.count(IDS_KEYS_NOT_READ) == 0;
        Fail(IDS_KEYS_NOT_READ, name, {file, FileReadReason(read.error, english)});
    }
    // No error output from the parser: its messages quote the offending line, which
    // would put key bytes on the error stream.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(read.text.data(), static_cast<int>(read.text.size()), nullptr,
                                                       nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    std::fill(read.text.begin(), read.text.end(), '\0');
    if (!doc)
        FailBroken(IDS_KEYS_NOT_XML, name, file, {});
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || root->type != XML_ELEMENT_NODE ||
        std::strcmp(reinterpret_cast<const char*>(root->name), CInstallKeys::s_Root) != 0)
        FailBroken(IDS_KEYS_NO_ROOT, name, file, {CInstallKeys::s_Root});

    c.Wipe();
    for (xmlAttr* a = root->properties; a != nullptr; a = a->next)
    {
        xmlChar* v = xmlNodeListGetString(doc.get(), a->children, 1);
        std::string text = v ? reinterpret_cast<const char*>(v) : "";
        if (v)
        {
            std::memset(v, 0, std::strlen(reinterpret_cast<const char*>(v)));
            xmlFree(v);
        }
        c.hex[reinterpret_cast<const char*>(a->name)] = std::move(text);
    }
    c.watched = true;
    c.watchFile = file;
    c.stamp = stamp;
    c.file = std::move(file);
    c.loaded = true;
}

}  // namespace

void CInstallKeys::Get(const char* name, std::uint8_t* out, size_t len)
{
    KeysCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.loaded)
        Load(c, name);
    auto it = c.hex.find(name ? name : "");
    if (it == c.hex.end())
        FailBroken(IDS_KEYS_NO_VALUE, name, c.file, {name ? name : ""});
    const std::string& text = it->second;
    if (text.empty() || text.size() % 2 != 0)
        FailBroken(IDS_KEYS_ODD_HEX, name, c.file, {});
    for (char ch : text)
        if (HexDigitValue(ch) < 0)
            FailBroken(IDS_KEYS_NOT_HEX, name, c.file, {});
    if (text.size() / 2 != len)
        FailBroken(IDS_KEYS_LENGTH, name, c.file, {std::to_string(text.size() / 2), std::to_string(len)});
    ReadHexBytes(text, out, len);  // whole digits of the length asked for: read
}

std::vector<std::uint8_t> CInstallKeys::Get(const char* name, size_t len)
{
    std::vector<std::uint8_t> bytes(len);
    Get(name, bytes.data(), len);
    return bytes;
}

std::string CInstallKeys::FileName()
{
    KeysCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    return ChooseFile(c);
}

std::uint64_t CInstallKeys::Generation()
{
    KeysCache& c = Cache();
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (now >= c.nextLook.load(std::memory_order_relaxed)) {
        // One caller looks; the others go on with the number as it is.
        std::unique_lock<std::mutex> guard(c.lock, std::try_to_lock);
        if (guard.owns_lock() && now >= c.nextLook.load(std::memory_order_relaxed)) {
            c.nextLook.store(now + std::chrono::nanoseconds(std::chrono::seconds(1)).count(),
                             std::memory_order_relaxed);
            std::string file = ChooseFile(c);
            const FileStamp stamp = StampOf(file);
            if (c.watched && (file != c.watchFile || !(stamp == c.stamp)))
                c.Forget();
            if (!c.watched) {
                c.watched = true;
                c.watchFile = std::move(file);
                c.stamp = stamp;
            }
        }
    }
    return c.generation.load(std::memory_order_acquire);
}

void CInstallKeys::Reset()
{
    KeysCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.Forget();
}

void CInstallKeys::SetSystemFile(const std::string& path)
{
    KeysCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    c.Forget();
    c.systemFile = path.empty() ? std::string(s_SystemFile) : path;
}
