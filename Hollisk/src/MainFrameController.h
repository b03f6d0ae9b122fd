// The exchange of the dump tool with one unit: detecting it, reading its 2048-byte memory
// in 16 blocks of 128 bytes into the read image, and writing a loaded dump back in 15
// blocks (each confirmed by the unit's echo) followed by a restart request.
//
// Requests go out through the run's transport; answers arrive through the transport's
// callbacks on its receiving thread. The window calls the public operations from the
// window thread and hears back only through queued events (status text, progress,
// end of an operation) and the detection callback, which runs on the window thread.
// One mutex guards the state.
#pragma once

#include "HolliskContext.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <wx/event.h>

wxDECLARE_EVENT(EVT_NVRAM_STATUS, wxThreadEvent);
wxDECLARE_EVENT(EVT_NVRAM_PROGRESS, wxThreadEvent);
wxDECLARE_EVENT(EVT_NVRAM_OPERATION_FINISHED, wxThreadEvent);

class MainFrameController
{
public:
    enum class OperationType : std::int32_t { None = 0, Read = 1, Write = 2 };
    enum class WaitState : std::int32_t { None = 0, Device = 1, ReadBlock = 2, WriteBlock = 3 };

    struct Request
    {
        std::string port;  // a serial device path, "network", or empty
        std::string file;  // the dump to write; empty for a read
    };

    struct Block
    {
        std::uint16_t offset;
        std::uint8_t length;
        std::uint8_t zero;
    };
    // The ranges of the image that a write sends; the rest is never written to a unit.
    static const Block WriteBlocks[15];
    static constexpr int ReadBlocks = 16;
    static constexpr int ReadBlockSize = 128;

    using DetectCallback = std::function<void(bool, std::optional<std::string>)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    MainFrameController(AppContext& context, wxEvtHandler& handler);
    ~MainFrameController();
    MainFrameController(const MainFrameController&) = delete;
    MainFrameController& operator=(const MainFrameController&) = delete;

    void ConnectDevice(DetectCallback callback);
    bool StartRead(const Request& request);
    bool StartWrite(const Request& request);
    // Called by the window's timer; ends a wait of more than 5 s.
    void CheckTimeout();
    // Closes the transport after an operation.
    void FinalizeOperation();
    // The dump of a finished read, whole or not at all; a failure is logged with its reason,
    // which `error` receives.
    bool SaveReadDump(const std::filesystem::path& path, int* error = nullptr) const;

    // The answer handler (the transport's receiving thread).
    void OnPacketReceived(const CPackV7& packet);

    // Tests replace the clock of the time-outs.
    void SetClock(Clock clock);
    static constexpr std::chrono::nanoseconds Timeout = std::chrono::seconds(5);

    bool IsActive();
    bool IsDetecting();

    // `text`, then who did not answer (the unit of the network link, else the serial port
    // last opened) and what to check, in the words every device tool uses.
    wxString Silent(const wxString& text);

private:
    void ConfigureCallbacks();
    void ResetCallbacks();
    bool OpenPort(const std::string& port);
    void ClosePort();
    void CloseTransport();
    void RunPendingClose();
    bool PutPacket(CPackV7& packet);
    void FinishConnectDevice(bool ok, std::optional<std::string> text);

    bool SendWhoRequest();
    bool SendReadBlock(std::size_t index);
    bool SendWriteBlock(std::size_t index);
    bool SendRestart();
    void StartWaiting(WaitState state);
    void ResetOperationState();

    void HandleRead(const CPackV7& packet);
    void HandleWrite(const CPackV7& packet);

    void NotifyStatus(const wxString& text, OperationType type);
    void NotifyProgress(int percent, OperationType type);
    void NotifyFinished(bool ok, const wxString& text, OperationType type);
    void Log(const std::string& line);
    wxString SilentLocked(const wxString& text) const;

    AppContext& m_Context;
    wxEvtHandler& m_Handler;
    std::mutex m_Mutex;
    bool m_Active = false;
    OperationType m_Operation = OperationType::None;
    std::size_t m_ReadBlocks = 0;
    std::size_t m_WriteBlocks = 0;
    WaitState m_WaitState = WaitState::None;
    std::chrono::steady_clock::time_point m_WaitStart;
    DetectCallback m_Callback;
    bool m_Detecting = false;
    // A close asked for while the lock is held runs once it is released: closing waits for
    // the receiving procedure, which may be waiting for the lock.
    bool m_ClosePending = false;
    Clock m_Now;
    std::string m_PortName;  // the serial port last opened
};

const char* OperationWord(MainFrameController::OperationType type);
