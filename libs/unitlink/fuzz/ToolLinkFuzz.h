// The service tools' link as the unit-link fuzz targets drive it: a host that has a window
// and counts nothing, an error log that shows no box, the options of a tool started for lift
// code 15 through the relay, and fixed V7 identifiers for the tool and the unit. The link is
// never started: no socket is opened and nothing is sent.
#pragma once

#include "link/ToolLink.h"

#include "base/AppStart.h"
#include "fuzz/FuzzHome.h"
#include "fuzz/FuzzKeys.h"

#include <memory>

namespace unitlinkfuzz {

class QuietHost : public CToolLinkHost
{
public:
    void PostExistsPack() override {}
    void PostMngPack() override {}
    void PostNoLink() override {}
    void PostCloseFrame() override {}
    bool FrameExists() override { return true; }
};

class QuietBad : public CBadLog
{
public:
    explicit QuietBad(const std::string& path) : CBadLog(path, "Fuzz", 1) {}

protected:
    void ShowBox(const DBString&) override {}
};

inline const CIdentV7 s_Own(4711, 1);
inline const CIdentV7 s_Unit(1234, 32);

inline CToolLink& Link()
{
    static QuietHost host;
    static QuietBad bad(tavrfuzz::OwnHome() + "/logs/");
    static std::unique_ptr<CToolLink> link = [] {
        tavrfuzz::OwnKeys();
        auto l = std::make_unique<CToolLink>("Fuzz", host, bad, tavrfuzz::OwnHome() + "/logs/");
        const char* words[] = {"Tool", "-i15"};
        const CAppArgs args(2, words, "nusaivqgehkp");
        l->m_Opt.Read(args, 'v', 'p');
        l->m_RecvNet.m_Ident = s_Own;
        l->m_SendNet.m_Ident = s_Unit;
        return l;
    }();
    return *link;
}

}  // namespace unitlinkfuzz
