#pragma once
// V7 packets over a serial line (in practice a USB serial adapter of a lift unit or of the
// hardware intercom unit).
//
// On the line, in both directions, each packet travels as a frame:
//   0xFF, L (16 bits, big-endian, at most 1024), then L bytes of the packet's channel-coded
//   form with the units' default key (L = packet length + 3).
//
// The port opens the device exclusively and raw, runs a receive procedure on the owner's
// pool that finds frames in the byte stream, and sends one frame at a time: after the owner
// has marked that it expects an answer (WaitResponse), the next send waits for the answer,
// for 500 ms of silence on the line, or at most 512 ms. A restart command sent to the peer
// closes the port and opens it again 7 s later, when the peer is back.
//
// The class is abstract: the owner derives from it and receives packets and texts through
// the virtual operations. The owner must Close() the port in its own destructor, before its
// members go: the receive procedure calls back into it until then. Never call Stop, Close,
// WaitReOpen or Open from inside MngPack, PutLogInp or PutErr (they wait for the very
// procedure that calls them).

#include "v7/PackV7.h"

#include <termios.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

class BasePoolThread;

class CPortV7
{
public:
    static constexpr int s_MaxFrameLen = 1024;           // the largest L a head may announce
    static constexpr int s_InpBuf = 1025;                // bytes of one frame kept, head included
    static constexpr int s_MaxCoded = 1029;              // room for the coded packet when sending
    static constexpr int s_SilenceMs = 500;              // a silent line counts as free
    static constexpr int s_SendWaitMs = 512;             // the longest wait for an answer
    static constexpr int s_StaleMs = 2000;               // a frame interrupted this long is dropped
    static constexpr int s_ReOpenMs = 7000;              // the peer's restart time

    explicit CPortV7(BasePoolThread* pool);
    CPortV7(const CPortV7&) = delete;
    CPortV7& operator=(const CPortV7&) = delete;

    // Log text of the port.
    virtual void PutLog(const std::string& text) = 0;
    // An error of the port with its system error code (0: none).
    virtual void PutErr(const wchar_t* text, int code) = 0;
    // Each received packet, before MngPack.
    virtual void PutLogInp(const unsigned char* bytes, int length);
    // Each sent packet, before it is written.
    virtual void PutLogOut(const unsigned char* bytes, int length);
    // A received, decoded packet (on the receive procedure's thread).
    virtual void MngPack(CPackV7& packet) = 0;

    // Opens and configures the device and starts the receive procedure. A port that is
    // open is stopped first. Throws ErrorXML: the path followed by " - error open USB port"
    // when the device cannot be opened or set up, or " - USB port is busy" when another
    // holds it exclusively; the code is the system error number.
    // A folder in place of the device (the serial folder itself: no port was chosen) is
    // refused before anything is opened, with what the folder holds (no port at all, or
    // ports to choose from), code 0.
    void Open(const char* path);
    // Sends one packet (its ident and reply ident are set to 0). False, after PutErr, when
    // the port is not open, the packet cannot be coded or the frame was not written whole.
    bool PutPort(CPackV7& packet);
    // Marks that an answer is expected, so the next PutPort waits for it; returns whether
    // the line was free.
    bool WaitResponse();
    // Marks the line free and wakes a waiting sender.
    void EnableOut();
    // Stops the receive procedure and closes the device.
    void Stop();
    // Cancels a pending reopen, then stops.
    void Close();
    // Waits until a pending reopen has been tried (at most about 7 s).
    void WaitReOpen();

    bool IsOpened() const { return Opened; }
    int GetFd() const { return Fd; }
    std::string GetPath() const;

    // The folder of the serial devices: $TAVR_SERIAL_DIR when set (tests point it at a
    // folder of pseudo-terminal links), else /dev/serial/by-id/; always ends with '/'.
    static std::string SerialDir();

    // Line speed; the owner may change it before Open.
    speed_t Speed = B115200;

protected:
    // The owner destroys the port as its own type, after Close().
    ~CPortV7();

private:
    static bool CommInpProc(void* arg);
    static bool ReOpen(void* arg);

    void InpLoop();
    void Feed(const unsigned char* bytes, int n);
    void FrameDone();
    void Reject();
    void SetLineFree();
    bool WriteFrame(const unsigned char* frame, int len, int& written, int& code);
    void Wake();
    void DrainWake();

    BasePoolThread* m_Pool;

    std::atomic<bool> Opened{false};
    std::atomic<int> Fd{-1};
    mutable std::mutex m_PathMutex;
    std::string Path;

    std::mutex OutMutex;

    std::atomic<bool> LineFree{true};
    std::mutex m_LineMutex;
    std::condition_variable LineCond;

    std::mutex ReOpenMutex;
    std::condition_variable ReOpenCond;
    std::atomic<bool> ReOpenStop{false};

    // Wakes the receive procedure when the port stops.
    int m_WakeFd = -1;

    // Frame parser of the receive procedure (touched by that thread only).
    enum class typParse
    {
        Hunt,
        LenHigh,
        LenLow,
        Body,
    };
    typParse m_State = typParse::Hunt;
    int m_Need = 0;  // L of the frame being collected
    int m_Got = 0;   // bytes of the frame collected, head included
    unsigned char m_Inp[s_InpBuf];
};
