#include "MainFrameController.h"

#include "HolliskRes.h"

#include "DeviceSilence.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "ui/WxText.h"

#include <algorithm>
#include <cstring>

wxDEFINE_EVENT(EVT_NVRAM_STATUS, wxThreadEvent);
wxDEFINE_EVENT(EVT_NVRAM_PROGRESS, wxThreadEvent);
wxDEFINE_EVENT(EVT_NVRAM_OPERATION_FINISHED, wxThreadEvent);

using Op = MainFrameController::OperationType;
using Wait = MainFrameController::WaitState;

namespace {

constexpr int kAskWho = 0;
constexpr int kAskMemory = 1;
constexpr int kAskRestart = 2;
constexpr int kDataOffset = 18;  // offset, length and access precede the data of a memory answer

wxString Text(unsigned short id) { return _W_(id); }

wxString Counter(const char* format, std::size_t a, std::size_t b)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b);
    return wxString::FromUTF8(buf);
}

}  // namespace

const char* OperationWord(MainFrameController::OperationType type)
{
    switch (type) {
    case Op::Read: return "read";
    case Op::Write: return "write";
    default: return "none";
    }
}

const MainFrameController::Block MainFrameController::WriteBlocks[15] = {
    {0, 128, 0},     {384, 96, 0},    {512, 128, 0},   {640, 128, 0},   {768, 128, 0},
    {896, 128, 0},   {1035, 43, 0},   {1088, 64, 0},   {1152, 128, 0},  {1280, 128, 0},
    {1408, 128, 0},  {1536, 128, 0},  {1664, 128, 0},  {1792, 128, 0},  {1920, 128, 0},
};

MainFrameController::MainFrameController(AppContext& context, wxEvtHandler& handler)
    : m_Context(context), m_Handler(handler), m_Now([] { return std::chrono::steady_clock::now(); })
{
    m_WaitStart = m_Now();
    ConfigureCallbacks();
}

MainFrameController::~MainFrameController()
{
    ResetCallbacks();
    CloseTransport();
    m_Callback = nullptr;
}

void MainFrameController::SetClock(Clock clock)
{
    std::lock_guard lk(m_Mutex);
    m_Now = std::move(clock);
    m_WaitStart = m_Now();
}

bool MainFrameController::IsActive()
{
    std::lock_guard lk(m_Mutex);
    return m_Active;
}

bool MainFrameController::IsDetecting()
{
    std::lock_guard lk(m_Mutex);
    return m_Detecting;
}

void MainFrameController::Log(const std::string& line) { m_Context.errorLog.PutUtf8(line); }

// ---------------------------------------------------------------- transport

void MainFrameController::ConfigureCallbacks()
{
    TransportCallbacks cb;
    cb.onWhoAnswer = [] {};
    cb.onPacket = [this](const CPackV7& p) { OnPacketReceived(p); };
    if (auto* net = std::get_if<NetworkLink>(&m_Context.transport))
        net->receiver->SetCallbacks(std::move(cb));
    else
        std::get<ComPort*>(m_Context.transport)->SetCallbacks(std::move(cb));
}

void MainFrameController::ResetCallbacks()
{
    if (auto* net = std::get_if<NetworkLink>(&m_Context.transport))
        net->receiver->SetCallbacks({});
    else
        std::get<ComPort*>(m_Context.transport)->SetCallbacks({});
}

bool MainFrameController::OpenPort(const std::string& port)
{
    try {
        if (auto* net = std::get_if<NetworkLink>(&m_Context.transport)) {
            if (net->receiver->IsRunning()) {
                Log("OpenPort: already open network");
                return true;
            }
            Log("OpenPort: network");
            net->receiver->m_Ident.SetUnique();
            net->receiver->m_BindAddr = in6addr_any;
            net->receiver->Start();
            net->sender->Start();
            return true;
        }
        ComPort* com = std::get<ComPort*>(m_Context.transport);
        if (com->IsOpened()) {
            Log("OpenPort: already open " + port);
            return true;
        }
        Log("OpenPort: " + port);
        m_PortName = port;
        com->Open(port.c_str());
        return true;
    } catch (ErrorXML& e) {
        Log("OpenPort exception: " + port);
        m_Context.errorLog.PutErr(e.m_Text.c_str(), e.m_Code, false);
    } catch (std::exception& e) {
        Log("OpenPort exception: " + port);
        Log(e.what());
    }
    if (auto* net = std::get_if<NetworkLink>(&m_Context.transport)) {
        // A half-started link is stopped again so the next attempt starts from scratch.
        net->sender->CSendV7::Stop();
        net->receiver->Stop();
    }
    return false;
}

void MainFrameController::ClosePort() { m_ClosePending = true; }

void MainFrameController::CloseTransport()
{
    try {
        if (auto* net = std::get_if<NetworkLink>(&m_Context.transport)) {
            if (!net->receiver->IsRunning())
                return;
            Log("ClosePort");
            net->sender->Stop();
            net->receiver->Stop();
            return;
        }
        ComPort* com = std::get<ComPort*>(m_Context.transport);
        if (com->IsOpened()) {
            Log("ClosePort");
            com->Close();
        }
    } catch (...) {
        Log("ClosePort exception");
    }
}

void MainFrameController::RunPendingClose()
{
    bool close = false;
    {
        std::lock_guard lk(m_Mutex);
        close = std::exchange(m_ClosePending, false);
    }
    if (close)
        CloseTransport();
}

void MainFrameController::FinalizeOperation()
{
    {
        std::lock_guard lk(m_Mutex);
        ClosePort();
    }
    RunPendingClose();
}

bool MainFrameController::PutPacket(CPackV7& packet)
{
    if (auto* net = std::get_if<NetworkLink>(&m_Context.transport)) {
        packet.SetID(net->receiver->m_Ident, net->sender->m_Ident);
        return net->sender->Put(packet);
    }
    return std::get<ComPort*>(m_Context.transport)->Put(packet);
}

bool MainFrameController::SaveReadDump(const std::filesystem::path& path, int* error) const
{
    int e = 0;
    const bool ok = Crypto::SaveEncrypted(path, m_Context.dumpImage, &e);
    if (!ok)
        m_Context.errorLog.Put(SaveFailureText(path.string(), e).c_str());
    if (error != nullptr)
        *error = e;
    return ok;
}

// ---------------------------------------------------------------- requests

bool MainFrameController::SendWhoRequest()
{
    Log("SendWhoRequest");
    CPackV7 p;
    p.SetAsk(CPackV7::typAskCmd, kAskWho, 1, nullptr, 0);
    return PutPacket(p);
}

bool MainFrameController::SendReadBlock(std::size_t index)
{
    if (index > 15) {
        Log("SendReadBlock rejected: index out of range");
        return false;
    }
    Log("SendReadBlock: index=" + std::to_string(index));
    const unsigned offset = static_cast<unsigned>(index) * ReadBlockSize;
    const unsigned char data[4] = {static_cast<unsigned char>(offset & 0xFF), static_cast<unsigned char>(offset >> 8),
                                   ReadBlockSize, 0};
    CPackV7 p;
    p.SetAsk(CPackV7::typAskCmd, kAskMemory, 1, data, 4);
    return PutPacket(p);
}

bool MainFrameController::SendWriteBlock(std::size_t index)
{
    if (index > 14) {
        Log("SendWriteBlock rejected: index out of range");
        return false;
    }
    const Block& b = WriteBlocks[index];
    unsigned char data[4 + 128];
    data[0] = static_cast<unsigned char>(b.offset & 0xFF);
    data[1] = static_cast<unsigned char>(b.offset >> 8);
    data[2] = b.length;
    data[3] = 1;
    if (!m_Context.dumpImage.Get(b.offset, data + 4, b.length)) {
        Log("SendWriteBlock failed: cannot read dump block");
        return false;
    }
    CPackV7 p;
    p.SetAsk(CPackV7::typAskCmd, kAskMemory, 1, data, 4 + b.length);
    return PutPacket(p);
}

bool MainFrameController::SendRestart()
{
    Log("SendRestart");
    CPackV7 p;
    p.SetAsk(CPackV7::typAskCmd, kAskRestart, 1, nullptr, 0);
    return PutPacket(p);
}

void MainFrameController::StartWaiting(WaitState state)
{
    m_WaitState = state;
    m_WaitStart = m_Now();
}

void MainFrameController::ResetOperationState()
{
    m_Operation = Op::None;
    m_Active = false;
    m_WaitState = Wait::None;
    m_ReadBlocks = 0;
    m_WriteBlocks = 0;
}

// ---------------------------------------------------------------- detection

void MainFrameController::ConnectDevice(DetectCallback callback)
{
    {
        std::lock_guard lk(m_Mutex);
        if (m_Active || m_Detecting) {
            if (callback)
                m_Handler.CallAfter([callback] { callback(false, std::string("Controller is busy")); });
            return;
        }
        const std::string port = m_Context.IsNetwork() ? "network" : "";
        if (!OpenPort(port)) {
            if (callback)
                m_Handler.CallAfter([callback] { callback(false, std::string("Open device failed")); });
            return;
        }
        m_Callback = std::move(callback);
        m_Detecting = true;
        StartWaiting(Wait::Device);
        if (!SendWhoRequest()) {
            ClosePort();
            FinishConnectDevice(false, std::string("Send WHO failed"));
        }
    }
    RunPendingClose();
}

void MainFrameController::FinishConnectDevice(bool ok, std::optional<std::string> text)
{
    m_Detecting = false;
    m_WaitState = Wait::None;
    if (!m_Callback)
        return;
    DetectCallback cb = std::exchange(m_Callback, nullptr);
    m_Handler.CallAfter([cb, ok, text] { cb(ok, text); });
}

// ---------------------------------------------------------------- operations

bool MainFrameController::StartRead(const Request& request)
{
    bool started = false;
    {
        std::lock_guard lk(m_Mutex);
        Log("StartRead request: port=" + request.port + " file=" + request.file);
        if (m_Active || m_Detecting) {
            Log("StartRead rejected: controller is busy");
            NotifyStatus(Text(IDS_HK_BUSY), m_Operation);
        } else if (!m_Context.IsNetwork() && request.port.empty()) {
            Log("StartRead rejected: COM port is not selected");
            NotifyFinished(false, Text(IDS_HK_NO_PORT), Op::Read);
        } else if (!OpenPort(request.port)) {
            Log("StartRead failed: COM port(" + request.port + ") open error");
            NotifyFinished(false, Text(IDS_HK_PORT_FAILED), Op::Read);
        } else {
            m_Operation = Op::Read;
            m_Active = true;
            m_ReadBlocks = 0;
            m_WriteBlocks = 0;
            m_Context.readImage.Clear();
            m_Context.dumpImage.Clear();
            StartWaiting(Wait::Device);
            NotifyStatus(Text(IDS_HK_READ_STARTED), Op::Read);
            NotifyProgress(0, Op::Read);
            Log("StartRead accepted");
            SendWhoRequest();
            started = true;
        }
    }
    RunPendingClose();
    return started;
}

bool MainFrameController::StartWrite(const Request& request)
{
    bool started = false;
    {
        std::lock_guard lk(m_Mutex);
        Log("StartWrite request: port=" + request.port + " file=" + request.file);
        if (m_Active || m_Detecting) {
            Log("StartWrite rejected: controller is busy");
            NotifyStatus(Text(IDS_HK_BUSY), m_Operation);
        } else if (!m_Context.IsNetwork() && request.port.empty()) {
            Log("StartWrite rejected: COM port is not selected");
            NotifyFinished(false, Text(IDS_HK_NO_PORT), Op::Write);
        } else if (request.file.empty()) {
            Log("StartWrite rejected: input file is not selected");
            NotifyFinished(false, Text(IDS_HK_NO_FILE), Op::Write);
        } else {
            m_Context.dumpImage.Clear();
            if (!Crypto::LoadEncrypted(request.file, m_Context.dumpImage)) {
                Log("StartWrite failed: dump load error");
                NotifyFinished(false, Text(IDS_HK_LOAD_FAILED), Op::Write);
            } else {
                Log("StartWrite: dump loaded");
                if (!OpenPort(request.port)) {
                    Log("StartWrite failed: COM port(" + request.port + ") open error");
                    NotifyFinished(false, Text(IDS_HK_PORT_FAILED), Op::Write);
                } else {
                    m_Operation = Op::Write;
                    m_Active = true;
                    StartWaiting(Wait::Device);
                    m_ReadBlocks = 0;
                    m_WriteBlocks = 0;
                    SendWhoRequest();
                    NotifyStatus(Text(IDS_HK_WRITE_STARTED), Op::Write);
                    NotifyProgress(0, Op::Write);
                    Log("StartWrite accepted");
                    started = true;
                }
            }
        }
    }
    RunPendingClose();
    return started;
}

void MainFrameController::CheckTimeout()
{
    {
        std::lock_guard lk(m_Mutex);
        if ((m_Active || m_Detecting) && m_Now() - m_WaitStart >= Timeout) {
            const Op op = m_Operation;
            if (m_Detecting && m_WaitState == Wait::Device) {
                ClosePort();
                FinishConnectDevice(false, std::string("Device response timeout"));
            } else if (m_Active && m_WaitState == Wait::Device) {
                ResetOperationState();
                Log("CheckTimeout: device response timeout");
                NotifyFinished(false, SilentLocked(Text(IDS_HK_DEVICE_TIMEOUT)), op);
            } else if (m_WaitState == Wait::ReadBlock) {
                ResetOperationState();
                Log("CheckTimeout: read block timeout");
                NotifyFinished(false, SilentLocked(Text(IDS_HK_READ_TIMEOUT)), op);
            } else if (m_WaitState == Wait::WriteBlock) {
                ResetOperationState();
                Log("CheckTimeout: write block timeout");
                NotifyFinished(false, SilentLocked(Text(IDS_HK_WRITE_TIMEOUT)), op);
            }
        }
    }
    RunPendingClose();
}

wxString MainFrameController::Silent(const wxString& text)
{
    std::lock_guard lk(m_Mutex);
    return SilentLocked(text);
}

wxString MainFrameController::SilentLocked(const wxString& text) const
{
    const auto* net = std::get_if<NetworkLink>(&m_Context.transport);
    if (!net)
        return text + wxS(": ") + toWxString(devsilence::Port(m_PortName));
    // A unit every send to which the system refused heard nothing: the refusal alone is told,
    // without the words for its silence (nothing was sent that it could have answered).
    in6_addr to{};
    int port = 0, error = 0;
    if (net->receiver && net->receiver->LastSendRefused(to, port, error))
        return toWxString(devsilence::SendsRefusedAlone(to, port, error));
    return text + wxS(": ") + toWxString(devsilence::Unit(net->node, net->address, net->port));
}

// ---------------------------------------------------------------- answers

void MainFrameController::OnPacketReceived(const CPackV7& packet)
{
    if (packet.Class() != CPackV7::classData || packet.Type() != CPackV7::typAskCmd)
        return;
    std::lock_guard lk(m_Mutex);
    const int askByte = packet.Len() > CPackV7::s_Header ? packet.Data()[CPackV7::s_Header] : -1;
    const int kind = askByte & 0x7F;
    if (m_Detecting) {
        if (askByte >= 0 && kind == kAskWho) {
            Log("OnPacketReceived: device detect success");
            FinishConnectDevice(true, std::nullopt);
        }
        return;
    }
    if (!m_Active || askByte < 0)
        return;
    if (kind == kAskWho) {
        Log(std::string("OnPacketReceived: device detected for operation=") + OperationWord(m_Operation));
        NotifyStatus(Text(IDS_HK_DETECTED), m_Operation);
        NotifyProgress(15, m_Operation);
        if (m_Operation == Op::Read && m_ReadBlocks == 0) {
            if (SendReadBlock(0)) {
                StartWaiting(Wait::ReadBlock);
                NotifyProgress(16, Op::Read);
                NotifyStatus(wxString::FromUTF8("Read block 1/16"), Op::Read);
            } else {
                ResetOperationState();
                NotifyFinished(false, Text(IDS_HK_FIRST_READ_FAILED), Op::Read);
            }
        } else if (m_Operation == Op::Write && m_WriteBlocks == 0) {
            if (SendWriteBlock(0)) {
                StartWaiting(Wait::WriteBlock);
                NotifyProgress(16, Op::Write);
                char buf[64];
                std::snprintf(buf, sizeof buf, "Write block %d/%zu", 1, std::size(WriteBlocks));
                NotifyStatus(wxString::FromUTF8(buf), Op::Write);
            } else {
                ResetOperationState();
                NotifyFinished(false, Text(IDS_HK_FIRST_WRITE_FAILED), Op::Write);
            }
        }
        return;
    }
    if (askByte != kAskMemory || packet.Len() <= kDataOffset)
        return;
    if (m_Operation == Op::Read)
        HandleRead(packet);
    else if (m_Operation == Op::Write)
        HandleWrite(packet);
}

void MainFrameController::HandleRead(const CPackV7& packet)
{
    const unsigned char* d = packet.Data();
    if (d[17] != 0)
        return;
    if (m_ReadBlocks > 15) {
        Log("OnPacketReceived: unexpected read reply after all blocks sent");
        return;
    }
    const int offset = d[14] | (d[15] << 8);
    const int length = d[16];
    // An answer cut short carries fewer data bytes than it announces: not the block asked for.
    if (offset != static_cast<int>(m_ReadBlocks) * ReadBlockSize || length != ReadBlockSize ||
        packet.Len() < kDataOffset + length) {
        Log("OnPacketReceived: unexpected read reply");
        return;
    }
    if (!m_Context.readImage.Set(offset, d + kDataOffset, length)) {
        ResetOperationState();
        NotifyFinished(false, Text(IDS_HK_WRONG_PACKET), Op::Read);
        return;
    }
    ++m_ReadBlocks;
    m_WaitStart = m_Now();
    NotifyProgress(static_cast<int>(m_ReadBlocks * 84 / 16 + 16), Op::Read);
    if (m_Context.readImage.IsAllRead()) {
        m_Context.dumpImage = m_Context.readImage;
        ResetOperationState();
        Log("OnPacketReceived: read completed successfully");
        NotifyProgress(100, Op::Read);
        NotifyFinished(true, Text(IDS_HK_READ_DONE), Op::Read);
    } else if (m_ReadBlocks < ReadBlocks) {
        if (SendReadBlock(m_ReadBlocks)) {
            StartWaiting(Wait::ReadBlock);
            NotifyStatus(Counter("Read block %zu/%zu", m_ReadBlocks, ReadBlocks), Op::Read);
        } else {
            ResetOperationState();
            NotifyFinished(false, Text(IDS_HK_NEXT_READ_FAILED), Op::Read);
        }
    } else {
        ResetOperationState();
        Log("OnPacketReceived: read not complete after last block");
        NotifyFinished(false, Text(IDS_HK_WRONG_PACKET), Op::Read);
    }
}

void MainFrameController::HandleWrite(const CPackV7& packet)
{
    if (m_WriteBlocks > 14)
        return;
    const unsigned char* d = packet.Data();
    const Block& b = WriteBlocks[m_WriteBlocks];
    const int offset = d[14] | (d[15] << 8);
    const int length = d[16];
    if (offset != b.offset || length != b.length) {
        Log("OnPacketReceived: unexpected write reply");
        return;
    }
    unsigned char expected[128];
    if (!m_Context.dumpImage.Get(b.offset, expected, b.length)) {
        ResetOperationState();
        Log("OnPacketReceived: failed to read expected write block from dump");
        NotifyFinished(false, Text(IDS_HK_DUMP_BLOCK_FAILED), Op::Write);
        return;
    }
    // An echo cut short does not match what was written.
    if (packet.Len() < kDataOffset + b.length || std::memcmp(d + kDataOffset, expected, b.length) != 0) {
        ResetOperationState();
        NotifyFinished(false, Text(IDS_HK_ECHO_DIFFERS), Op::Write);
        return;
    }
    ++m_WriteBlocks;
    m_WaitStart = m_Now();
    NotifyProgress(static_cast<int>(m_WriteBlocks * 69 / 15 + 16), Op::Write);
    if (m_WriteBlocks < std::size(WriteBlocks)) {
        if (SendWriteBlock(m_WriteBlocks)) {
            StartWaiting(Wait::WriteBlock);
            NotifyStatus(Counter("Write block %zu/%zu", m_WriteBlocks, std::size(WriteBlocks)), Op::Write);
        } else {
            ResetOperationState();
            Log("OnPacketReceived: failed to send next write block");
            NotifyFinished(false, Text(IDS_HK_NEXT_WRITE_FAILED), Op::Write);
        }
        return;
    }
    NotifyProgress(86, Op::Write);
    const bool sent = SendRestart();
    ResetOperationState();
    if (sent) {
        Log("OnPacketReceived: write completed, restart sent");
        NotifyProgress(100, Op::Write);
        NotifyFinished(true, Text(IDS_HK_WRITE_DONE), Op::Write);
    } else {
        Log("OnPacketReceived: write completed, restart send failed");
        NotifyProgress(86, Op::Write);
        NotifyFinished(false, Text(IDS_HK_RESTART_FAILED), Op::Write);
    }
}

// ---------------------------------------------------------------- reports

void MainFrameController::NotifyStatus(const wxString& text, OperationType type)
{
    auto* e = new wxThreadEvent(EVT_NVRAM_STATUS, -1);
    e->SetString(text);
    e->SetPayload<int>(static_cast<int>(type));
    m_Handler.QueueEvent(e);
}

void MainFrameController::NotifyProgress(int percent, OperationType type)
{
    auto* e = new wxThreadEvent(EVT_NVRAM_PROGRESS, -1);
    e->SetInt(std::clamp(percent, 0, 100));
    e->SetPayload<int>(static_cast<int>(type));
    m_Handler.QueueEvent(e);
}

void MainFrameController::NotifyFinished(bool ok, const wxString& text, OperationType type)
{
    auto* e = new wxThreadEvent(EVT_NVRAM_OPERATION_FINISHED, -1);
    e->SetInt(ok ? 1 : 0);
    e->SetString(text);
    e->SetPayload<int>(static_cast<int>(type));
    m_Handler.QueueEvent(e);
}
