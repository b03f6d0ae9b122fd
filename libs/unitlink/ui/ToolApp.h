// The start-up and the end that the tools of the unit link share, held by each tool's
// application object:
//   locales, the toolkit's names, the language of TAVRClient.xml, the string tables, the
//   command line (with "enu"), the error log and its start line (the values of the secret
//   options left out: -p and -k unless the tool names others), the link; then, after the tool's own checks, its window; at the end the
//   link stopped, "Stop" written and the error log closed.
#pragma once

#include "link/ToolLink.h"
#include "ui/ToolWindow.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ErrorXML;
class wxApp;

class CToolAppCore
{
public:
    struct Spec
    {
        const char* app;       // program name: log directory, box captions, the settings store
        const char* version;   // of the start line
        const char* pool;      // name of the thread pool
        const char* letters;   // option letters
        void (*rus)();         // the program's Russian table
        void (*enu)();         // the program's English table
        const char* secret = "pk";  // option letters whose values stay out of the start line
    };

    explicit CToolAppCore(const Spec& spec);
    ~CToolAppCore();
    CToolAppCore(const CToolAppCore&) = delete;
    CToolAppCore& operator=(const CToolAppCore&) = delete;

    // The command line of the application object, as UTF-8 words.
    static std::vector<std::string> Args(const wxApp& app);

    // Everything up to the options: see above. Returns the command line.
    CAppArgs Begin(wxApp& app, const std::vector<std::string>& args);
    // The options of a keypad or the parameter editor read and checked, the link of the
    // mode prepared; returns the title suffix. The unit key is hexadecimal, or, with
    // `phrase`, any other text a pass phrase. Throws ErrorXML.
    DBString PrepareUnitTool(const CAppArgs& args, char passwordLetter, bool phrase,
                             const std::array<unsigned short, 4>& ids);
    // A refused start: the text in the error log and an error box, then the end.
    void Refuse(const ErrorXML& e);
    // The end: link stopped, "Stop", error log closed. Safe to call again.
    void Finish();

    // HOME/TAVR/logs/<program>/
    std::string PathLogs() const;
    // The link of this run. A link that could not be made at Begin (no installation keys,
    // say) throws its ErrorXML here, inside the tool's start-up, which refuses the start.
    CToolLink* Link();
    CToolFrameHost& Host() { return m_Host; }
    CBadLog* Bad() { return m_Bad.get(); }

private:
    Spec m_Spec;
    CToolFrameHost m_Host;
    std::unique_ptr<CUnitToolBadLog> m_Bad;
    std::unique_ptr<CToolLink> m_Link;
    std::unique_ptr<ErrorXML> m_LinkError;  // why Begin made no link
    bool m_Started = false;
};
