#pragma once
// The stand-in server's intercom voice and recorded conversations.
//
// A conversation is what a console sends under one intercom-session GUID (Voice messages
// of 97 bytes with the extension). While it lasts the server answers with the lift's
// voice: by default a generated voice stream (G.723.1 frames of a tone that rises and
// falls, one payload every 120 ms, with the console's lift, point and GUID); "echo" sends
// every payload straight back (the loopback of the delay benchmark); "silent" answers
// nothing; "busy" refuses the channel with a Voice message of state 1. A conversation
// without a message from the console for two seconds is over and is kept as a recorded
// talk of its lift (the console's speech and the lift's answers, in order).
//
// Recorded talks are listed for SelSaveVoice (ParSaveVoice 1..n, then record 0) together
// with the scenario's generated ones ("savevoice count=N": talk r holds 10 r payloads) and
// streamed for GetSaveVoice as Voice messages of state 0 (every 120 ms to play, every 5 ms
// to save), ended by one of state 1; a console's stop request (state 1, the talk number in
// the first four GUID bytes) ends a stream early.

#include "base/DBGUID.h"
#include "base/DBTime.h"
#include "disp/MesDisp.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDispServer;
class CServerSession;
class CG723Coder;

// One voice message as the server received it.
struct CDispVoiceIn
{
    int m_Lift = 0;
    int m_State = 0;
    int m_Length = 0;
    int m_Point = 0;
    bool m_Ext = false;  // with point and GUID
    DBGUID m_Guid;
    std::vector<unsigned char> m_Data;
    std::chrono::steady_clock::time_point m_At;
};

class CDispVoice
{
public:
    enum typMode : int
    {
        modeTone = 0,
        modeEcho = 1,
        modeSilent = 2,
        modeBusy = 3,
    };
    static constexpr int s_PlayMs = 120;
    static constexpr int s_SaveMs = 5;
    static constexpr int s_EndMs = 2000;
    static constexpr int s_FirstRecorded = 1001;  // numbers of recorded talks

    explicit CDispVoice(CDispServer& server);
    ~CDispVoice();
    CDispVoice(const CDispVoice&) = delete;
    CDispVoice& operator=(const CDispVoice&) = delete;

    void Start();
    void Stop();

    // Messages of a session (its receive thread).
    void OnVoice(CServerSession* session, CMesDisp& mes);
    void OnSelSaveVoice(CServerSession* session, const DBTime& from, const DBTime& to, int lift);
    void OnGetSaveVoice(CServerSession* session, int record, int purpose);

    // "voice mode=tone|echo|silent|busy [mixed=0|1]": how conversations are answered;
    // mixed puts a silence description and an untransmitted frame into every fifth payload.
    void SetMode(int mode, bool mixed);
    void SetGeneratedTalks(int count);
    // What arrived, in order; the number of payloads sent back; recorded talks.
    std::vector<CDispVoiceIn> Received();
    int Sent();
    // The messages of recorded talks' streams taken for sending: counted as they are taken,
    // so once a stream has stopped its count is final, sent or not yet.
    int Streamed();
    int Talks();
    std::vector<int> ActiveStreams();

private:
    struct Talk
    {
        int m_Number = 0;
        int m_Lift = 0;
        DBTime m_Start;
        std::vector<std::vector<unsigned char>> m_Payloads;
    };
    struct Conversation
    {
        CServerSession* m_Session = nullptr;
        int m_Lift = 0;
        int m_Point = 0;
        DBGUID m_Guid;
        std::chrono::steady_clock::time_point m_Last;
        std::chrono::steady_clock::time_point m_Next;
        int m_Sent = 0;
        bool m_Refused = false;
        Talk m_Talk;
    };
    struct Stream
    {
        CServerSession* m_Session = nullptr;
        int m_Record = 0;
        int m_Lift = 0;
        int m_Interval = s_PlayMs;
        size_t m_Pos = 0;
        std::vector<std::vector<unsigned char>> m_Payloads;
        std::chrono::steady_clock::time_point m_Next;
    };

    void Loop();
    // The next payload of the generated voice (tone frames; with mixed every fifth payload
    // has a silence description and an untransmitted frame).
    std::vector<unsigned char> Generated(int index);
    void SendVoice(CServerSession* session, int lift, int state, const unsigned char* data, int point,
                   const DBGUID& guid);
    static std::string Key(const CServerSession* s, const DBGUID& guid);

    CDispServer& m_Server;
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::thread m_Thread;
    bool m_Stop = false;
    int m_Mode = modeTone;
    bool m_Mixed = false;
    int m_Generated = 0;
    std::map<std::string, Conversation> m_Conversations;
    std::vector<Stream> m_Streams;
    std::vector<Talk> m_Talks;
    std::vector<CDispVoiceIn> m_Received;
    int m_Sent = 0;
    int m_Streamed = 0;
    std::mutex m_CoderMutex;
    std::unique_ptr<CG723Coder> m_Coder;
    std::vector<std::vector<unsigned char>> m_Tone;  // generated payloads, made once
};
