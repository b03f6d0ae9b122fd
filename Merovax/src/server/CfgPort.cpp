/*
 * Sends one HTTP request at a time to the configuration server and turns what comes back, or fails
 * to, into a result and a cause. Request resets the cancel flag and goes through the runner if
 * there is one; RequestHere then opens, sends and repeats reading cycles until a final answer, an
 * error or the deadline. In each cycle Receive runs on m_Thread while Wait blocks on m_Cond, with
 * m_Lock covering the hand-over. Failures travel as ErrorXML exceptions, whose text CauseOf
 * translates.
 */
#include "server/CfgPort.h"

#include "server/SaveCheck.h"

#include "SecretNames.h"

#include "host/ErrLog.h"
#include "strings/MerovaxRes.h"

#include "base/Utils.h"
#include "text/NumberText.h"

#include <algorithm>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <openssl/x509_vfy.h>

namespace {

// The text is more than a log message: CauseOf compares it, so rewording one that it lists, such
// as "Not Answer", would turn its cause into BadAnswer.
[[noreturn]] void Fail(const char* text, int code = 0)
{
    ErrorXML e(text);
    e.m_Code = code;
    throw e;
}


bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

bool HasLineBreak(const char* s)
{
    return s != nullptr && std::strpbrk(s, "\r\n") != nullptr;
}

}  // namespace

// Walks from one "=" to the next, copying the text and replacing only quoted values of secret
// attributes. In ` Key="abc"` the "=" is at 4, the name runs from 1 up to 4 and the quotes are at
// 5 and 9, so the output is ` Key="***"` and the scan goes on at 10.
std::string CCfgPort::MaskSecrets(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n)
    {
        std::size_t eq = text.find('=', i);
        if (eq == std::string::npos)
            break;
        // The attribute name before "=" (blanks allowed between them).
        std::size_t end = eq;
        while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t'))
            --end;
        std::size_t begin = end;
        while (begin > 0 && IsNameChar(text[begin - 1]))
            --begin;
        std::size_t q = eq + 1;
        while (q < n && (text[q] == ' ' || text[q] == '\t'))
            ++q;
        bool attribute = begin < end && begin > 0 &&
                         (text[begin - 1] == ' ' || text[begin - 1] == '\t' || text[begin - 1] == '\n' ||
                          text[begin - 1] == '\r') &&
                         q < n && (text[q] == '"' || text[q] == '\'');
        if (attribute && begin >= i && CSecretNames::Is(std::string_view(text.data() + begin, end - begin)))
        {
            // A value with no closing quote is masked to the end of the text.
            std::size_t close = text.find(text[q], q + 1);
            if (close == std::string::npos)
                close = n;
            out.append(text, i, q + 1 - i);
            out += "***";
            if (close < n)
                out += text[q];
            i = close < n ? close + 1 : n;
            continue;
        }
        out.append(text, i, eq + 1 - i);
        i = eq + 1;
    }
    out.append(text, i, std::string::npos);
    return out;
}

// A null query leaves out the "?". Command and query go in unescaped, so the caller passes them
// ready for a URL.
std::string CCfgPort::Head(const char* method, const char* command, const char* query, const std::string& host,
                           std::size_t length)
{
    std::string head = std::string(method) + " /cfg/" + command;
    if (query != nullptr)
        head += std::string("?") + query;
    head += " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (std::strcmp(method, "POST") == 0)
        head += "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(length) + "\r\n";
    head += "Connection: keep-alive\r\nCache-Control: no-cache\r\n\r\n";
    return head;
}

CCfgPort::CCfgPort(const CCfgTarget& target)
    : m_Target(target), m_Thread(target.pool, "CCfgPort::ReceiveAnsw", &CCfgPort::ReceiveAnsw, this)
{
}

CCfgPort::~CCfgPort()
{
    Close();
}

void CCfgPort::Log(const std::string& utf8)
{
    if (m_Target.log != nullptr)
        m_Target.log->PutUtf8(utf8);
}

// Connecting happens outside m_Lock, so that Cancel can reach the connection while the call
// blocks.
void CCfgPort::Open()
{
    {
        std::lock_guard lk(m_Lock);
        m_Conn = std::make_unique<CHttpConnection>();
        // A cancel that came before the connection existed takes effect on it.
        if (m_Cancelled)
            m_Conn->Cancel();
    }
    if (m_Target.useSSL && m_Target.ctx == nullptr)
        Fail("m_pCTX == 0");
    try
    {
        m_Conn->Open(m_Target.host, m_Target.port, m_Target.useSSL ? m_Target.ctx : nullptr, m_Target.waitMs);
    }
    catch (ErrorXML&)
    {
        // Copied now, because CauseOf works from these members and Close destroys the connection.
        m_TlsVerify = m_Conn->TlsVerifyResult();
        // A server that takes the connection and never finishes the handshake has not
        // answered; it has not refused the secure connection.
        m_TlsTimedOut = m_Conn->TlsTimedOut();
        if (!m_Conn->TlsFailure().empty())
            Log("SSL_connect: " + m_Conn->TlsFailure());
        throw;
    }
    m_Reader = std::make_unique<CHttpReader>(*m_Conn);
    std::lock_guard lk(m_Lock);
    m_Ready = false;
}

void CCfgPort::Send(const char* data, std::size_t length)
{
    Log(MaskSecrets(std::string(data, length)));
    m_Conn->Send(data, length);
}

bool CCfgPort::ReceiveAnsw(void* object)
{
    static_cast<CCfgPort*>(object)->Receive();
    return true;
}

// Leaves length alone when no Content-Length came, so the caller's 0 stands. The names compared
// keep their colon because lines are split at blanks: "NumCanal: 7" gives "NumCanal:" and "7".
void CCfgPort::ParseHead(const std::string& head, long long& length)
{
    std::vector<std::string> lines;
    ParseString(head, "\r\n", lines);
    for (const std::string& line : lines)
    {
        std::vector<std::string> words;
        if (ParseString(line, " ", words) < 2)
            continue;
        if (words[0] == "HTTP/1.1")
        {
            // 200 is the one status that makes an answer final, and 102 the one that asks for
            // another cycle. A 404 is kept in m_Status and becomes Refused in Wait; a 204 sets
            // nothing and ends as BadAnswer.
            if (words[1] == "200")
            {
                m_Final = true;
                m_Status = 200;
            }
            else if (words[1] == "102")
                m_Interim = true;
            else
            {
                // A final answer that says no: the request was answered, not lost. A status
                // that is no three-digit code ("4ab") is no answer at all.
                int status = 0;
                if (words[1].size() == 3 && ReadNumber(std::string_view(words[1]), 300, 599, status))
                    m_Status = status;
            }
        }
        else if (words[0] == "Content-Length:")
        {
            // Read whole: a length that is no number ("-5", "12abc", twenty digits) is past
            // any body taken, and the answer is refused for it rather than read as empty.
            if (!ReadNumber(std::string_view(words[1]), 0LL, LLONG_MAX, length))
                length = LLONG_MAX;
        }
        else if (words[0] == "Content-Type:")
            m_Xml = words[1] == "text/xml;";
        else if (words[0] == "NumCanal:")
        {
            int canal = -1;
            m_NumCanal = ReadNumber(std::string_view(words[1]), 0, INT_MAX, canal) ? canal : -1;
        }
    }
}

// One reading cycle on the pool: a head, then the body it announces. An ErrorXML is stored for
// Wait to throw on the calling thread, and m_Ready is set then too, so that the waiting thread
// wakes.
void CCfgPort::Receive()
{
    m_Interim = m_Final = m_Xml = false;
    m_Status = 0;
    m_NumCanal = -1;
    std::string answer;
    std::optional<ErrorXML> error;
    try
    {
        // A head split over several reads is joined, and what follows an interim answer in
        // the same read stays in the reader for the next cycle.
        const std::string head = m_Reader->ReadHead(s_MaxHead);
        Log("<" + head);
        long long length = 0;
        ParseHead(head, length);
        if (length < 0)
            length = 0;
        // Also catches the LLONG_MAX that ParseHead puts in for an unreadable length, before
        // ReadBody is asked for anything.
        if (length > s_MaxBody)
            Fail("Content-Length");
        if (m_Final)
        {
            // What came with the head counts at once.
            m_BodyGot = std::min(static_cast<long long>(m_Reader->Buffered()), length);
            // Set after m_BodyGot, since a wanted count above zero is what makes the progress
            // function in Request start dividing.
            m_BodyWanted = length;
        }
        answer = m_Reader->ReadBody(static_cast<std::size_t>(length),
                                    [this](std::size_t read, std::size_t sofar, long long wanted) {
                                        m_BodyGot = static_cast<long long>(sofar);
                                        char line[96];
                                        std::snprintf(line, sizeof(line), "%zu %zu %lld", read, sofar, wanted);
                                        Log(line);
                                    });
        // A connection that closed before the announced length is a broken answer, never a
        // whole one: a cut document would load as a smaller one.
        if (answer.size() < static_cast<std::size_t>(length))
        {
            char line[96];
            std::snprintf(line, sizeof(line), "Short body: %zu of %lld", answer.size(), length);
            Log(line);
            Fail("Short body");
        }
    }
    catch (ErrorXML& e)
    {
        // Wait looks at these two before the stored error, so a 200 whose body broke off must not
        // leave m_Final set.
        m_Interim = m_Final = false;
        error = e;
    }
    // The flags above are written without the lock; Wait reads them only after it has seen m_Ready
    // under this lock.
    std::lock_guard lk(m_Lock);
    m_Answer = std::move(answer);
    m_ReadError = error;
    m_Ready = true;
    m_Cond.notify_all();
}

// Returns true for a final 200 and false for an interim answer, after which the caller starts
// another cycle; everything else is thrown. A stored read error comes before a refusal, so a 500
// with a cut body is reported as ShortBody.
bool CCfgPort::Wait(int ms)
{
    {
        std::unique_lock lk(m_Lock);
        if (!m_Cond.wait_for(lk, std::chrono::milliseconds(ms), [this] { return m_Ready || m_Cancelled; }))
            Fail("Not Answer");
        if (m_Cancelled)
            throw ErrorXML("");
    }
    m_Thread.Stop();
    if (m_Final)
        return true;
    if (m_Interim)
        return false;
    if (m_ReadError)
        throw *m_ReadError;
    if (m_Status != 0)
        throw ErrorXML("Refused");
    throw ErrorXML("");
}

// A second call, as from the destructor after a request, finds no connection left. The reader
// thread is stopped before anything is destroyed, since Receive uses m_Reader and the connection
// under it.
void CCfgPort::Close()
{
    bool open = false;
    {
        std::lock_guard lk(m_Lock);
        if (m_Conn)
        {
            // The socket is shut first, so that a read still blocked on the pool returns.
            m_Conn->Cancel();
            open = true;
        }
    }
    // m_Lock is free at this point because Receive takes it to hand over its result; stopping the
    // thread while holding it could block both.
    if (open || m_Target.pool != nullptr)
        m_Thread.Stop();
    std::unique_ptr<CHttpConnection> conn;
    {
        std::lock_guard lk(m_Lock);
        m_Reader.reset();
        conn = std::move(m_Conn);
    }
    if (conn)
        conn->Close();
}

// The flag stays set until the next Request clears it, so a cancel during connecting, sending or
// waiting is not lost between those steps.
void CCfgPort::Cancel()
{
    std::lock_guard lk(m_Lock);
    m_Cancelled = true;
    if (m_Conn)
        m_Conn->Cancel();
    m_Cond.notify_all();
}

// Chain and signature, name, and dates each have their own cause; a result not listed, such as a
// revoked certificate, gives TlsOther.
CfgCause CCfgPort::TlsCause(long verify)
{
    switch (verify)
    {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return CfgCause::TlsUntrusted;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return CfgCause::TlsHostName;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return CfgCause::TlsExpired;
    default:
        return CfgCause::TlsOther;
    }
}

int CCfgPort::CauseText(CfgCause cause)
{
    switch (cause)
    {
    case CfgCause::None:
        return 0;
    case CfgCause::Cancelled:
        return IDS_CFG_CANCELLED;
    case CfgCause::NoServer:
        return IDS_CFG_NO_SERVER;
    case CfgCause::TlsUntrusted:
        return IDS_CFG_TLS_UNTRUSTED;
    case CfgCause::TlsHostName:
        return IDS_CFG_TLS_HOST;
    case CfgCause::TlsExpired:
        return IDS_CFG_TLS_EXPIRED;
    case CfgCause::TlsOther:
        return IDS_CFG_TLS_OTHER;
    case CfgCause::NoAnswer:
        return IDS_CFG_NO_ANSWER;
    case CfgCause::Closed:
        return IDS_CFG_CLOSED;
    case CfgCause::ShortBody:
        return IDS_CFG_SHORT_BODY;
    case CfgCause::BadAnswer:
        return IDS_CFG_BAD_ANSWER;
    case CfgCause::Refused:
        return IDS_CFG_REFUSED;
    }
    return IDS_CFG_BAD_ANSWER;
}

// Compares whole texts; whatever is not listed, the empty text and "Content-Length" among them, is
// BadAnswer. A cancel is not recognised here, as RequestHere checks for it first.
CfgCause CCfgPort::CauseOf(const ErrorXML& e) const
{
    const std::string text = e.m_Text.ToStr();
    if (text == "getaddrinfo()" || text == "paList == 0" || text == "connect()")
        return CfgCause::NoServer;
    if (text == "SSL_connect")
        return m_TlsVerify != X509_V_OK ? TlsCause(m_TlsVerify)
               : m_TlsTimedOut          ? CfgCause::NoAnswer
                                        : CfgCause::TlsOther;
    if (text == "m_pCTX == 0" || text == "SSL_new")
        return CfgCause::TlsOther;
    if (text == "Not Answer")
        return CfgCause::NoAnswer;
    if (text == "Short body")
        return CfgCause::ShortBody;
    if (text == "Refused")
        return CfgCause::Refused;
    if (text == "recv" || text == "SSL_read" || text == "send()" || text == "SSL_write")
        return CfgCause::Closed;
    return CfgCause::BadAnswer;
}

// Exactly one of post and get is given, and post decides the method. The cancel flag is cleared
// before the runner starts, so that a Cancel pressed right after that still counts.
bool CCfgPort::Request(const char* command, const char* query, const std::string* post, std::string* get)
{
    {
        std::lock_guard lk(m_Lock);
        m_Cancelled = false;
    }
    m_BodyGot = 0;
    m_BodyWanted = -1;
    if (m_Target.runner == nullptr)
        return RequestHere(command, query, post, get);
    bool result = false;
    m_Target.runner->Run([&] { result = RequestHere(command, query, post, get); }, [this] { Cancel(); },
                         [this] {
                             // Read once, so that the value tested is the one divided by. 500
                             // bytes of 2000 give 0.25; an empty body, or none announced yet,
                             // gives -1.
                             const long long wanted = m_BodyWanted;
                             if (wanted <= 0)
                                 return -1.0;
                             return static_cast<double>(m_BodyGot) / static_cast<double>(wanted);
                         });
    return result;
}

bool CCfgPort::RequestHere(const char* command, const char* query, const std::string* post, std::string* get)
{
    m_Cause = CfgCause::None;
    m_AnswerLost = false;
    m_Sent = false;
    m_Status = 0;
    m_TlsVerify = X509_V_OK;
    m_TlsTimedOut = false;
    // Taken before Open, so connecting and sending use up the same bound as waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Target.totalMs);
    try
    {
        // A line break in one of these would end the request line or the Host line early. Such a
        // request fails before connecting, with the cause BadAnswer.
        if (command == nullptr || HasLineBreak(command) || HasLineBreak(query) ||
            m_Target.host.find_first_of("\r\n") != std::string::npos)
            Fail("Bad request");
        Open();
        const std::string head = Head(post ? "POST" : "GET", command, query, m_Target.host, post ? post->size() : 0);
        Log(">");
        Send(head.data(), head.size());
        if (post)
            Send(post->data(), post->size());
        else
            get->clear();
        // Set only after head and body have both gone out, so a failure while sending does not
        // count as a lost answer.
        m_Sent = true;
        m_SentAt = std::chrono::steady_clock::now();
        for (;;)
        {
            // Interim answers count toward the whole request's bound: a server that keeps
            // saying "still working" is given up on like a silent one.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                Fail("Not Answer");
            {
                // Cleared before the reader starts; a true left from an interim cycle would make
                // the next Wait return at once.
                std::lock_guard lk(m_Lock);
                m_Ready = false;
                m_ReadError.reset();
            }
            m_Interim = m_Final = m_Xml = false;
            m_Thread.Start(0, 0);
            // With the default limits, a cycle that starts 55 s into the request waits 5 s, not
            // 10.
            if (Wait(static_cast<int>(std::min<long long>(left, m_Target.waitMs))))
                break;
        }
        if (!post)
        {
            *get = std::move(m_Answer);
            // m_Xml needs the word "text/xml;" with its semicolon, as in "text/xml;
            // charset=utf-8".
            if (!m_Xml)
                throw ErrorXML("");
        }
        else
            Log("<" + MaskSecrets(m_Answer));
        Close();
        return true;
    }
    catch (ErrorXML& e)
    {
        bool cancelled = false;
        {
            // A cancel can surface as a broken read or send, so the flag decides the cause before
            // the exception's text is considered.
            std::lock_guard lk(m_Lock);
            cancelled = m_Cancelled;
        }
        m_Cause = cancelled ? CfgCause::Cancelled : CauseOf(e);
        m_AnswerLost = m_Sent && (m_Cause == CfgCause::NoAnswer || m_Cause == CfgCause::Closed ||
                                  m_Cause == CfgCause::ShortBody || m_Cause == CfgCause::Cancelled);
        if (cancelled)
            Log(post ? "CCfgPort cancelled" : "CfgPort cancelled");
        // A refusal writes nothing of its own: its head, with the status, is in the log.
        else if (!e.m_Text.empty() && m_Cause != CfgCause::Refused && m_Target.log != nullptr)
            m_Target.log->PutErr((DBString(post ? L"CCfgPort " : L"CfgPort ") + e.m_Text).c_str(), e.m_Code, false);
    }
    catch (...)
    {
        m_Cause = CfgCause::BadAnswer;
        if (m_Target.log != nullptr)
            m_Target.log->Put(L"CCfgPort::SendRequest error", false);
    }
    Close();
    return false;
}

// The document is recorded only after full success, so a failed or non-XML answer does not reach
// docs. A null query gives the same key as an empty one.
bool CCfgPort::SendRequestGET(const char* command, std::string& body, const char* query)
{
    if (!Request(command, query, nullptr, &body))
        return false;
    // What the server holds now: a change of it compares with this.
    if (m_Target.docs != nullptr)
        m_Target.docs->Read(CServerDocs::Key(command, query != nullptr ? query : ""), body);
    return true;
}

bool CCfgPort::SendRequestPOST(const char* command, const std::string& body, const char* query)
{
    return Request(command, query, &body, nullptr);
}
