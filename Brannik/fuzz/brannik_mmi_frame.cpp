// Feeds outside bytes to the node tool's MMI line reader as they come off the serial line:
// frames between 0xFF markers, their check byte, the bus packet inside, the acknowledgements
// and idents of the sending slot, and then the node's messages through the dispatcher into
// the bus structure. The port is never opened, so what the tool would answer goes nowhere.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "BrannikCore.h"
#include "fuzz/FuzzHome.h"
#include "fuzz/FuzzKeys.h"

namespace {

class QuietHost : public CBrannikHost
{
public:
    void PostUpdateUI() override {}
    void PostClrUtil() override {}
    void PostMngPack(void*, CPult*) override {}
};

CBrannikCore& Core()
{
    static QuietHost host;
    static std::unique_ptr<CBrannikCore> core = [] {
        tavrfuzz::OwnKeys();
        auto c = std::make_unique<CBrannikCore>(host);
        c->Build();
        return c;
    }();
    return *core;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBrannikCore& core = Core();
    core.m_Port.Feed(data, static_cast<int>(size));
    // The next frame's marker ends the last one, as on the line; every input thus leaves
    // the reader in the same state.
    static const unsigned char marker = 0xFF;
    core.m_Port.Feed(&marker, 1);
    core.PackV5Received();
    return 0;
}
