// The logs the service tools and configurators share, each a series of numbered files in its
// own directory:
//  - CToolErrorLog: start and stop lines, failures, the messages of the thread pool and of
//    the links; a failure the writer asks for is also shown in an error box, which the
//    program's window layer provides;
//  - CToolPacketLog: one line for every packet of a link.
// A packet line is: the channel mark "0" (V7 lines only), ">" when sent, the peer's address
// right-aligned in 39 characters with "|" and its port in five digits, the time
// "dd.mm.yyyy hh:mm.ss", "<" when received, then every byte as "XX " (or, in the older
// layout, the time first and the address after the ">" mark).
#pragma once

#include "base/BaseLog.h"
#include "base/BoxLatch.h"
#include "text/DBString.h"

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CPackDisp;

class CToolErrorLog : public CBaseLog
{
public:
    // `dir`: the log's directory without a trailing slash; `keep`: the older files kept;
    // with `filtered`, a text repeated within 5 minutes is written once.
    CToolErrorLog(const std::string& dir, int keep, bool filtered = false);
    ~CToolErrorLog() override;

    DBString Dir() override { return m_Dir; }

    using CBaseLog::Put;
    // Writes the text and, when `box` is set, has it shown in an error box. Any thread;
    // never waits for the box. 1.
    int Put(const DBString& text, bool box);
    // CnvErr(text, code) into the log when not empty; its box words the code in the
    // program's language (CnvErrShown). 1.
    int PutErr(const wchar_t* text, int code, bool box);
    // A refused send (ILinkSink::BadPutSend): CnvErr(text, code) into the log; its box tells
    // what was refused in the person's words (SendRefusedShown). 1.
    int PutSendErr(const wchar_t* text, int code, const in6_addr& to, int port, bool box);
    // CnvMes(text, bytes, count) into the log; its box shows the text without the bytes. 1.
    int PutMes(const wchar_t* text, const unsigned char* bytes, int count, bool box);

    // Boxes not shown because one of this log's boxes was still open (see TakeBox).
    std::uint64_t BoxesHeld() const { return m_Boxes.Held(); }

protected:
    // Shows the text in an error box on the window thread. Called from any thread; must
    // not wait for the box to be closed.
    virtual void ShowBox(const DBString& text) = 0;
    // For a ShowBox that learns when its box closes: boxes are not stacked (CBoxLatch).
    std::function<void()> TakeBox() { return m_Boxes.Take(); }
    // Only while the log is closed (the writer thread reads the directory).
    void SetDirectory(const std::string& dir) { m_Dir = DBString(dir); }

private:
    // One line into the log, through the repeat filter when the log has one.
    void Write(const DBString& text);

    DBString m_Dir;
    const bool m_Filtered;
    CBoxLatch m_Boxes;
};

class CToolPacketLog : public CBaseLog
{
public:
    // Line layouts: time first (date, mark, address, mark, bytes), the V7 layout ("0",
    // mark, address, date, mark, bytes), or the V7 layout without its "0".
    enum typLine
    {
        lineTimeFirst,
        lineV7,
        lineAddrFirst,
    };

    // `dir`: the log's directory without a trailing slash.
    CToolPacketLog(const std::string& dir, typLine layout, int keep = 5);
    ~CToolPacketLog() override;

    DBString Dir() override { return m_Dir; }
    // Only while the log is closed.
    void SetDir(const std::string& dir) { m_Dir = DBString(dir); }

    using CBaseLog::Put;
    // rec 1 received, 2 sent; nothing for a length of 0 or less.
    void Put(int rec, const in6_addr& address, int port, const unsigned char* bytes, int length);
    // A Disp packet: as many bytes as its length field says, plus 2.
    void Put(int rec, const in6_addr& address, int port, const CPackDisp& pack);

    std::string Line(int rec, const in6_addr& address, int port, const unsigned char* bytes, int length) const;
    static std::string Line(typLine layout, int rec, const in6_addr& address, int port, const unsigned char* bytes,
                            int length, const std::string& time);
    // The bytes of a Disp packet a line shows.
    static int PackLength(const CPackDisp& pack);

private:
    DBString m_Dir;
    const typLine m_Layout;
};
