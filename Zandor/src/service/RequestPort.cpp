#include "service/RequestPort.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "http/HttpConnection.h"
#include "http/HttpReader.h"
#include "text/StringTable.h"

#include <netdb.h>
#include <strings.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace {

// Room for 254 characters in each of host, port and path.
constexpr unsigned long s_PartSize = 255;

DBString Fill(int id, const DBString& value)
{
    DBString text;
    return text.Format(_S_(id).c_str(), value.c_str());
}

// The system's text of an error code, as the error log appends it.
DBString WithCode(const DBString& text, int code)
{
    if (code == 0)
        return text;
    char buf[256] = {};
    DBString out(text);
    out += DBString(": ") + DBString(std::to_string(code)) + DBString(" - ") + DBString(strerror_r(code, buf, sizeof buf));
    return out;
}

// "HTTP/1.1 1xx ...": an interim answer that the final one follows.
bool IsInterim(const std::string& head)
{
    std::vector<std::string> pieces;
    ParseString(head.substr(0, head.find("\r\n")), " ", pieces);
    return pieces.size() > 1 && pieces[1].size() == 3 && pieces[1][0] == '1' && pieces[1] != "101";
}

}  // namespace

bool CRequestPort::SplitAddress(const std::string& url, Address& out, std::string& failure)
{
    char scheme[16] = {}, host[s_PartSize] = {}, port[s_PartSize] = {}, path[s_PartSize] = {};
    const int kind = splitURL(url.c_str(), scheme, sizeof scheme, host, sizeof host, port, sizeof port, path, sizeof path);
    if (kind < 0)
    {
        failure = "Bad URL " + url;
        return false;
    }
    if (kind == 0)
    {
        failure = "Bad scheme, must http: or https: - " + url;
        return false;
    }
    out.tls = kind == 2;
    out.host = host;
    out.port = port[0] != 0 ? port : (out.tls ? "443" : "80");
    out.path = path[0] != 0 ? path : "/";
    return true;
}

std::string CRequestPort::Request(const Address& address, const std::string& body)
{
    std::string wire = "POST " + address.path + " HTTP/1.1\r\nHost: " + address.host +
                       "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nConnection: keep-alive\r\nCache-Control: no-cache\r\n\r\n";
    return wire + body;
}

bool CRequestPort::IsAccepted(const std::string& answer)
{
    const std::string line = answer.substr(0, answer.find("\r\n"));
    if (line.empty())
        return false;
    const std::string proto = line.substr(0, 4);
    if (proto.size() < 4 || ::strncasecmp(proto.c_str(), "http", 4) != 0)
        return false;
    // Pieces between single blanks, empty ones kept: two blanks make an empty second piece.
    std::vector<std::string> pieces;
    ParseString(line, " ", pieces);
    return pieces.size() > 1 && pieces[1] == "200";
}

void CRequestPort::Log(const DBString& t)
{
    // The log writes a line that ends in its own line feed without flushing it: the
    // answer's head (and a body ending in a line break) would stay out of the file while the
    // operator reads the result. Each entry goes without its trailing line ends, so the log
    // ends and flushes it.
    if (!m_Log)
        return;
    size_t end = t.size();
    while (end > 0 && (t[end - 1] == L'\n' || t[end - 1] == L'\r'))
        --end;
    m_Log(end == t.size() ? t : DBString(t.substr(0, end)));
}

CRequestPort::typFault CRequestPort::FaultOf(const std::string& text, int code)
{
    if (text == "SSL_connect")
        return faultTlsConnect;
    if (text == "SSL_write")
        return faultTlsWrite;
    if (text == "Not Answer")
        return faultNoAnswer;
    if (text == "getaddrinfo()")
        return faultAddress;
    if (text == "Not header" || ((text == "recv" || text == "SSL_read") && code == 0))
        return faultNot200;
    return faultOther;
}

bool CRequestPort::SendRequest(const std::string& url, SSL_CTX* tls, const std::string& body, DBString& failure)
{
    failure.clear();
    // What the operator reads: the port's technical text after a sentence of their language.
    auto fail = [&](const DBString& text, int code) {
        const DBString line = WithCode(DBString(L"RequestPort ") + text, code);
        Log(line);
        failure = Fill(40000, line);
        return false;
    };

    Address a;
    std::string bad;
    if (!SplitAddress(url, a, bad))
        return fail(DBString(bad), 0);
    if (a.tls && tls == nullptr)
        return fail(DBString(L"m_pCTX == 0"), 0);

    const std::string wire = Request(a, body);

    CHttpConnection conn;
    {
        std::lock_guard lk(m_Lock);
        m_Active = &conn;
        m_Busy = true;
    }
    struct Unregister
    {
        CRequestPort* self;
        ~Unregister()
        {
            std::lock_guard lk(self->m_Lock);
            self->m_Active = nullptr;
            self->m_Busy = false;
        }
    } unregister{this};

    try
    {
        if (!IsAccepted(Exchange(conn, a, tls, wire)))
            return fail(DBString(L"Answer not 200 OK"), 0);
        return true;
    }
    catch (ErrorXML& e)
    {
        Failed(e, url, conn, failure);
        return false;
    }
    catch (...)
    {
        Log(DBString(L"CRequestPort::SendRequest error"));
        failure = Fill(40000, DBString(L"CRequestPort::SendRequest error"));
        return false;
    }
}

std::string CRequestPort::Exchange(CHttpConnection& conn, const Address& a, SSL_CTX* tls, const std::string& wire)
{
    conn.Open(a.host, a.port, a.tls ? tls : nullptr, m_AnswerMs);
    Log(DBString(L"Send:"));
    Log(DBString(wire));
    conn.Send(wire.data(), wire.size());

    // The head of the final answer, whole however it was split.
    CHttpReader reader(conn, m_AnswerMs);
    std::string head;
    for (;;)
    {
        head = reader.ReadHead(16384);
        if (!IsInterim(head))
            break;
    }
    Log(DBString(L"Receive:"));
    Log(DBString(head));
    return head;
}

void CRequestPort::Failed(const ErrorXML& e, const std::string& url, CHttpConnection& conn, DBString& failure)
{
    conn.Close();
    if (conn.IsCancelled())
    {
        Log(DBString(L"RequestPort break"));
        return;
    }
    const std::string text = e.m_Text.ToStr();
    const DBString notOk = DBString(L"RequestPort Answer not 200 OK");
    switch (FaultOf(text, e.m_Code))
    {
    case faultTlsConnect:
    case faultTlsWrite: {
        // The TLS log gets the library's reason; the operator learns that the server
        // could not be trusted (or the write failed), not a bare failure.
        const DBString reason(conn.TlsFailure().empty() ? text : conn.TlsFailure());
        const DBString line = DBString(L"RequestPort ") + DBString(text) + DBString(L": ") + reason;
        if (m_LogSSL)
            m_LogSSL(line);
        Log(line);
        failure = text == "SSL_connect" ? Fill(40001, reason) : Fill(40000, DBString(L"RequestPort SSL_write"));
        return;
    }
    case faultNoAnswer:
        Log(DBString(L"RequestPort not answer (Rec())"));
        Log(notOk);
        failure = Fill(40000, notOk);
        return;
    case faultAddress: {
        const DBString where = DBString(L"getaddrinfo - ") + DBString(url) + DBString(L": ") +
                               DBString(gai_strerror(e.m_Code));
        Log(DBString(L"RequestPort ") + where);
        failure = Fill(40000, where);
        return;
    }
    case faultNot200:
        Log(notOk);
        failure = Fill(40000, notOk);
        return;
    case faultOther:
        break;
    }
    const DBString line = WithCode(DBString(L"RequestPort ") + e.m_Text, e.m_Code);
    Log(line);
    failure = Fill(40000, line);
}

void CRequestPort::Break()
{
    std::lock_guard lk(m_Lock);
    if (m_Active != nullptr)
        m_Active->Cancel();
}
