#pragma once
// The per-user client settings file shared by all programs, $HOME/TAVR/etc/TAVRClient.xml:
//   <TAVRClient Language="enu"/>
// Language is "rus" or "enu"; absent means Russian. Programs call
// CClientCFG::SetDefLanguage() early in start-up; the settings configurator derives from
// CClientCFG to edit the file.
//
// The classes form a small tree of nodes bound to libxml2 elements, like the larger
// documents of the system.

#include "text/DBString.h"

#include <libxml/tree.h>

#include <string>
#include <vector>

class CNodeClientCFG
{
public:
    CNodeClientCFG* m_Parent = nullptr;  // the node above; null for the root
    xmlNode* m_Node = nullptr;           // the bound element; null when unbound

    explicit CNodeClientCFG(CNodeClientCFG* parent = nullptr) : m_Parent(parent) {}
    CNodeClientCFG(const CNodeClientCFG&) = delete;
    CNodeClientCFG& operator=(const CNodeClientCFG&) = delete;

    virtual ~CNodeClientCFG() = default;
    // Writes this node's attributes into its element.
    virtual void XMLUpdate() = 0;
    // The node's kind number.
    virtual int TypNode() = 0;
    // Problems go to the root node's report.
    virtual void BadPut(const wchar_t* text);
    virtual void BadPutErr(const wchar_t* text, int code);

    CNodeClientCFG* FindRoot();
    void Clear() { m_Parent = nullptr; }
    // Unlinks the bound element from its document and frees it.
    void XMLRemove();
    // Frees the bound element (it must not be linked into a document any more).
    void XMLRelease();
};

// An owning array of nodes: clearing or destroying it destroys every node in it.
class CNodeClientCFGArray : public std::vector<CNodeClientCFG*>
{
public:
    CNodeClientCFGArray() = default;
    CNodeClientCFGArray(const CNodeClientCFGArray&) = delete;
    CNodeClientCFGArray& operator=(const CNodeClientCFGArray&) = delete;
    virtual ~CNodeClientCFGArray() { Clear(); }

    void Clear();
    // Takes the first entry equal to `node` out of the array without destroying it.
    void Remove(const CNodeClientCFG* node);
};

class CNodeClientCFGTree : public CNodeClientCFG
{
public:
    CNodeClientCFGArray m_Child;  // the nodes below

    using CNodeClientCFG::CNodeClientCFG;
    void Clear();
};

class CClientCFG : public CNodeClientCFGTree
{
public:
    static constexpr const char* s_Root = "TAVRClient";
    static constexpr const char* s_Language = "Language";
    static constexpr const char* s_Rus = "rus";
    static constexpr const char* s_Enu = "enu";

    DBString m_Language;         // the Language attribute as last read or written
    int m_TypLanguage = 0;       // 0 Russian, 1 English
    xmlDoc* m_XMLDOM = nullptr;  // the document; null when none is held
    // How the last XMLLoadFile found the file (CFileRead::typState), and its error.
    int m_FileState = 1;
    int m_FileError = 0;
    bool m_Unparsed = false;      // read whole, but no settings document
    std::string m_UnreadText;     // the bytes of such a file
    std::string m_KeptBeside;     // where the last save kept them; empty when it did not

    CClientCFG() = default;
    ~CClientCFG() override;

    // Reads the settings file and switches the string tables to English when it says so.
    // Never switches back to Russian. ErrorXML from loading passes to the caller.
    static void SetDefLanguage();
    // What SetDefLanguage could not read of the file, in the program's language now (the
    // start tells it once its tables are filled and its log is open); empty when nothing.
    static DBString StartProblem();
    // True when the settings file chooses English. Reads it without a message from the
    // parser (a missing or broken file is Russian), so it may run before the logs open.
    static bool IsEnglishFile();

    // $HOME/TAVR/etc/TAVRClient.xml; empty when HOME is not set, which reads as a
    // missing file and fails to save.
    std::string FileName() const;

    // Loads the file through the one opener (file/ReadFile.h); a missing file, something
    // that is no file of ours and a file that is no settings document read as an empty
    // settings document, the last two kept (FileUnread).
    void XMLLoadFile();
    // The last XMLLoadFile found something in the file's place that it could not read.
    bool FileUnread() const;
    // What it could not read, in the program's language ("The file ... could not be read:
    // why"); empty when the file was read whole or is missing.
    DBString ReadProblem() const;
    // Loads a document text; throws ErrorXML(41083) when it cannot be parsed.
    void XMLLoadStr(const std::string& text);
    // Reloads from the document already held.
    void XMLLoad();
    // Binds the element and reads Language from it.
    void XMLLoad(xmlNode* element);
    // A new document with a new root element, bound and written.
    void XMLCreate();
    // A new root element in the document already held, bound and written.
    void XMLAdd();
    void XMLUpdate() override;
    // Saves indented to FileName(); throws ErrorXML(41088) on failure. Over a file that was
    // not read (FileUnread) it saves nothing when that is no file of ours or could not be
    // read at all, and keeps a file that is no settings document beside the new one first
    // (m_KeptBeside names it).
    void XMLSaveFile();
    // The whole document as one UTF-8 text without indentation.
    void XMLSaveStr(std::string& text);
    // Frees the document.
    void XMLRelease();
    // Destroys the children and forgets the language text; the document stays.
    void Clear();

    // One line on the standard output: the current date and time, then the text.
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int code) override;
    int TypNode() override { return 10; }

private:
    void TakeDocument(xmlDoc* doc);
    void BindAsRoot();
};
