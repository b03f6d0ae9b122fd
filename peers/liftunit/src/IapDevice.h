#pragma once
// The in-application programming (IAP) service of a stand-in device: a loader and 1..8
// memory pages, each erased, holding a program, or partly written. Independent of the
// wire: the V5 bus stand-in packs its answers into 6-bit characters, the V7 lift unit into
// bytes of its ask-3 answers.
//
// Rules, as a device keeps them: a page is written only after it was erased (error 1), never
// while it is current (3), only with the fragment it expects next (7); the current page is
// not erased (8); an empty page is not made current (9); a page number outside 1..N is error
// 4. When the last fragment is in, the page's descriptor comes from the image's information
// descriptor (its last 64 bytes): length, required hardware and software parts, name. Making
// a page current gives the device that image's version and build time.
//
// A fresh device runs a program from page 1, an image built for it. Faults of the field
// can be staged: a last fragment lost on the way, a device that falls silent in the middle
// of a load, another identification than its images name.
//
// A device loaded by one program works on that load: a change of its pages (an erase, a
// write, making a page current) from another program meanwhile is answered "previous
// request not done" (7), until the load ends with its page made current, its program ends
// its link or has said nothing for s_HoldMs, or the device falls silent (a load abandoned as
// its power or line fails). Reads are answered to everyone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CIapDevice
{
public:
    struct Page
    {
        unsigned char marker = 0x55;  // 0x55 erased, 0xAA program, 0xBB partly written
        std::vector<unsigned char> data;
        unsigned length = 0;
        int hard = 0, soft = 0;
        std::string name;
        int expect = 0;  // next fragment
        // Identity of the image (from its descriptor), taken over when made current.
        int version[3] = {0, 0, 0};
        std::uint32_t built1900 = 0;
    };
    struct Answer
    {
        int error = 0;                    // 0, or the IAP error code
        std::vector<unsigned char> data;  // data bytes after the header
        int value = 0;                    // fragment number of a write answer
        bool silent = false;              // the device took the request and fell silent
        bool lost = false;                // the request never reached the device: no answer
    };

    explicit CIapDevice(int pages = 2);

    Answer Param();
    Answer Descr(int page);
    Answer Clear(int page);
    // bytes: whole 32-byte fragments from `first` on; V5 answers the next expected fragment
    // and, after the last, that last fragment's number; V7 always the next expected.
    Answer Write(int page, int first, const unsigned char* bytes, int n, bool last, bool v7);
    Answer Activ(int page);
    Answer State();
    // Processor descriptors (V7 sub-request 7).
    Answer Proc();
    // Whether a request from the program `who` (its link or identifier; 0: the only one) is
    // refused as the device works on another program's load; `change`: it erases, writes or
    // makes a page current. A change that is not refused makes `who` the loading program.
    bool Refuses(std::uintptr_t who, bool change);
    // The program `who` has gone (it ended its link): its load is no longer worked on.
    void Forget(std::uintptr_t who);
    static constexpr int s_HoldMs = 30000;

    // Installs a program image into a page (fixtures).
    void Install(int page, const std::vector<unsigned char>& image, bool current);
    // Page 1 holds, and runs, an image of this device's identification with the version
    // (three bytes) and name given; a fresh device is made so.
    void InstallFactory(const int version[3], const std::string& name);
    // The identification and processor record of the long V5 device-parameter answer: its
    // unpacked stream bytes 17 to 24 (type, sub-type with the model's bits 12 to 15, the
    // model's low byte, localisation, processor and variant, three version bytes), put into
    // the answer's characters p (p[k] is payload character k + 2; it must reach p[33]).
    void PutV5Ident(unsigned char* p) const;
    // The time the device takes over a write request of n fragments (ms).
    int WriteMs(int fragments) const { return m_FragMs * fragments; }
    static std::vector<unsigned char> Descriptor(const Page& p, bool current);

    std::mutex m_Mutex;
    int m_Hard = 5, m_Soft = 3;
    int m_Frags = 31;  // fragments per write request (V7)
    int m_Current = 1;
    std::vector<Page> m_Pages;
    // The device's firmware identity, as its version answers and processor data report it.
    int m_Version[3] = {0, 0, 0};
    std::uint32_t m_Built1900 = 0;
    // Its identification in the processor descriptors (type, sub-type, model, localisation,
    // processor number and variant); by default a lift unit of the extended line.
    int m_Type = 14, m_SubType = 0, m_Model = 0x1001;
    int m_Local = 0, m_NumProc = 1, m_TypProc = 2;
    // Milliseconds the device takes to write one 32-byte fragment (0: at once).
    int m_FragMs = 0;
    // The device falls silent after this many more write requests (-1: never).
    int m_SilentAfter = -1;
    // Counters for tests.
    int m_Writes = 0, m_Clears = 0, m_Activations = 0;
    // Called (locked) when a page was made current: the device restarts.
    std::function<void()> m_OnActivate;
    // Error to answer the next write request with (0: none).
    int m_FailWrite = 0;
    // The last fragment of the next load is lost on the way. V7: the device keeps the others
    // of that request and answers the lost fragment's number, the one it still expects; V5
    // (one fragment a request): the request never arrives.
    bool m_LoseLastFrag = false;

private:
    // The program whose load is under way (0: none) and when it was last heard.
    std::uintptr_t m_Loader = 0;
    std::chrono::steady_clock::time_point m_LoaderHeard;
};
