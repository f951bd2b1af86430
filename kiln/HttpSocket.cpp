#include "kiln/HttpSocket.h"

#include "platform/codepage/CodePage.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The process-wide session: the user agent and the cookie store that the easy
// handles of its requests share.
struct MHttpSession
{
    CURLSH* share = nullptr;
    std::string agent; // UTF-8
    std::mutex locks[CURL_LOCK_DATA_LAST];

    MHttpSession() = default;
    MHttpSession(const MHttpSession&) = delete;
    MHttpSession& operator=(const MHttpSession&) = delete;
    ~MHttpSession()
    {
        if (share)
            curl_share_cleanup(share);
    }
};

std::shared_ptr<MHttpSession> MHttpSocket::m_hSession;
int MHttpSocket::m_bAsync = 0;

namespace
{

constexpr int kChunkSize = 500000;
constexpr size_t kCookieUnits = 100000;
constexpr size_t kHostUnits = 10000;

std::mutex g_sessionLock;

bool GlobalInit()
{
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user)
{
    static_cast<MHttpSession*>(user)->locks[data].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void* user)
{
    static_cast<MHttpSession*>(user)->locks[data].unlock();
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; i++)
    {
        char a = text[i];
        char b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// The caller's header text split at CR and LF, empty lines dropped.
std::vector<std::string> HeaderLines(const std::wstring& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            lines.push_back(plat::WideToUtf8(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

bool HasHeader(const std::vector<std::string>& lines, const char* nameWithColon)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line)
                       { return StartsWithNoCase(line, nameWithColon); });
}

// Header bytes taken one for one, so nothing is lost or substituted on the
// way to wide text.
std::wstring WideBytes(const std::string& bytes)
{
    std::wstring wide(bytes.size(), L'\0');
    for (size_t i = 0; i < bytes.size(); i++)
        wide[i] = static_cast<unsigned char>(bytes[i]);
    return wide;
}

const char* QueryHeaderName(int level)
{
    switch (level)
    {
    case HTTP_QUERY_CONTENT_TYPE: return "Content-Type:";
    case HTTP_QUERY_CONTENT_LENGTH: return "Content-Length:";
    case HTTP_QUERY_DATE: return "Date:";
    case HTTP_QUERY_LAST_MODIFIED: return "Last-Modified:";
    case HTTP_QUERY_CONTENT_ENCODING: return "Content-Encoding:";
    case HTTP_QUERY_LOCATION: return "Location:";
    case HTTP_QUERY_SERVER: return "Server:";
    case HTTP_QUERY_SET_COOKIE: return "Set-Cookie:";
    default: return nullptr;
    }
}

// One header of a raw header block by its query level; none when the block
// lacks it or the level is not one the client knows.
std::optional<std::string> QueryHeader(const std::string& head, int level)
{
    if (head.empty())
        return std::nullopt;
    if (level == HTTP_QUERY_RAW_HEADERS_CRLF)
        return head;
    std::vector<std::string> lines;
    for (size_t start = 0; start < head.size();)
    {
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos)
            end = head.size();
        if (end > start)
            lines.push_back(head.substr(start, end - start));
        start = end + 2;
    }
    if (lines.empty())
        return std::nullopt;
    // The status line: version, code, reason.
    const std::string& status = lines[0];
    const size_t codeAt = status.find(' ');
    const size_t reasonAt = codeAt == std::string::npos ? codeAt : status.find(' ', codeAt + 1);
    switch (level)
    {
    case HTTP_QUERY_VERSION: return status.substr(0, codeAt);
    case HTTP_QUERY_STATUS_CODE:
        if (codeAt == std::string::npos)
            return std::nullopt;
        return status.substr(codeAt + 1, reasonAt == std::string::npos ? std::string::npos
                                                                         : reasonAt - codeAt - 1);
    case HTTP_QUERY_STATUS_TEXT:
        return reasonAt == std::string::npos ? std::string() : status.substr(reasonAt + 1);
    default: break;
    }
    const char* name = QueryHeaderName(level);
    if (!name)
        return std::nullopt;
    for (size_t i = 1; i < lines.size(); i++)
    {
        if (!StartsWithNoCase(lines[i], name))
            continue;
        const size_t first = lines[i].find_first_not_of(" \t", std::strlen(name));
        if (first == std::string::npos)
            return std::string();
        const size_t last = lines[i].find_last_not_of(" \t");
        return lines[i].substr(first, last - first + 1);
    }
    return std::nullopt;
}

bool IsConnectFailure(CURLcode code, CURL* easy)
{
    switch (code)
    {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return true;
    case CURLE_OPERATION_TIMEDOUT:
    {
        curl_off_t connectTime = 0;
        return curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK &&
               connectTime == 0;
    }
    default:
        return false;
    }
}

} // namespace

// What one request gathers while libcurl runs it.
struct MHttpSocket::CExchange
{
    MHttpSocket* socket = nullptr;
    CURL* easy = nullptr;
    bool binary = false;
    bool keepOpen = false;
    // The asynchronous path: its stop flag (null on the synchronous path) and
    // the whole body gathered there.
    const std::atomic<bool>* abort = nullptr;
    std::vector<char> body;
    // The raw header block of the response being read.
    std::string head;

    // Headers of the response being read; 1xx interim responses start over.
    bool headersComplete = false;
    bool headersHandled = false;
    long statusCode = 0;
    bool hasCookie = false;
    std::string cookie;

    // Body bytes waiting to be handed over, with room for the terminating 0.
    std::vector<char> chunk;
    int chunkLength = 0;
    // Body bytes taken so far, and whether the body limit stopped the transfer.
    std::size_t bodyTaken = 0;
    bool limitReached = false;

    void HandleHeaders()
    {
        headersHandled = true;
        if (keepOpen && !binary && hasCookie)
        {
            // Header bytes are taken one for one, so nothing is lost or
            // substituted on the way to wide text.
            std::wstring value(cookie.size(), L'\0');
            for (size_t i = 0; i < cookie.size(); i++)
                value[i] = static_cast<unsigned char>(cookie[i]);
            if (value.size() < kCookieUnits)
                socket->OnReceiveHeader(value.c_str(),
                                        static_cast<int>(value.size() * sizeof(wchar_t)));
        }
        if (statusCode > 0)
            socket->m_strStatus = std::to_string(statusCode);
        else
            socket->m_strStatus.Empty();
    }

    void Flush()
    {
        if (chunkLength == 0)
            return;
        chunk[chunkLength] = 0;
        int length = chunkLength;
        chunkLength = 0;
        socket->OnReceiveData(chunk.data(), length);
    }

    static size_t OnHeaderLine(char* text, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<CExchange*>(user);
        size_t n = size * count;
        std::string line(text, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (StartsWithNoCase(line, "HTTP/"))
        {
            self->headersComplete = false;
            self->hasCookie = false;
            self->cookie.clear();
            self->head = line + "\r\n";
        }
        else if (self->headersComplete)
        {
            // Trailers after a chunked body are not the response's headers.
        }
        else if (line.empty())
        {
            long code = 0;
            curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &code);
            if (code >= 200)
            {
                self->headersComplete = true;
                self->statusCode = code;
                self->head += "\r\n";
                {
                    std::lock_guard lock(self->socket->m_headLock);
                    self->socket->m_strResponseHead = self->head;
                }
                if (self->abort)
                    self->socket->Header(self->head);
            }
        }
        else if (!self->hasCookie && StartsWithNoCase(line, "Set-Cookie:"))
        {
            self->head += line + "\r\n";
            size_t first = line.find_first_not_of(" \t", std::strlen("Set-Cookie:"));
            self->cookie = first == std::string::npos ? std::string() : line.substr(first);
            self->hasCookie = true;
        }
        else
            self->head += line + "\r\n";
        return n;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<CExchange*>(user);
        MHttpSocket* socket = self->socket;
        size_t n = size * count;
        if (self->abort)
        {
            if (self->abort->load())
                return 0;
            const std::size_t limit = socket->m_nBodyLimit;
            if (limit > 0 && n > limit - self->body.size())
            {
                n = limit - self->body.size();
                self->limitReached = true;
            }
            self->body.insert(self->body.end(), data, data + n);
            return self->limitReached ? 0 : size * count;
        }
        if (!self->headersHandled)
            self->HandleHeaders();
        if (socket->m_bClosePending)
            return 0; // closed from a callback: stop the transfer
        if (self->binary)
        {
            std::unique_ptr<unsigned char[]> block(new unsigned char[n + 1]());
            std::memcpy(block.get(), data, n);
            socket->OnReceiveBINData(block.get(), static_cast<int>(n));
        }
        else
        {
            const std::size_t limit = socket->m_nBodyLimit;
            if (limit > 0 && n > limit - self->bodyTaken)
            {
                n = limit - self->bodyTaken;
                self->limitReached = true;
            }
            self->bodyTaken += n;
            while (n > 0)
            {
                size_t take = std::min(n, static_cast<size_t>(kChunkSize - self->chunkLength));
                std::memcpy(self->chunk.data() + self->chunkLength, data, take);
                self->chunkLength += static_cast<int>(take);
                data += take;
                n -= take;
                if (self->chunkLength == kChunkSize)
                {
                    self->Flush();
                    if (socket->m_bClosePending)
                        return 0;
                }
            }
        }
        if (self->limitReached)
            return 0; // the rest is not read: the transfer ends here
        return socket->m_bClosePending ? 0 : size * count;
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* self = static_cast<CExchange*>(user);
        const std::atomic<bool>* cancel = self->socket->m_pCancel;
        if (self->abort && self->abort->load())
            return 1;
        return cancel && cancel->load() ? 1 : 0;
    }
};

// A request on the asynchronous path: its thread and what the transfer uses.
struct MHttpSocket::CAsyncRequest
{
    std::thread worker;
    // The worker's id, set by the worker itself as it starts.
    std::atomic<std::thread::id> workerId{};
    // Set to stop the transfer; no callback runs after it.
    std::atomic<bool> abort{false};
    // The close came from a callback on the worker: the worker closes.
    std::atomic<bool> closedHere{false};
    std::unique_ptr<CExchange> exchange;
    curl_slist* headers = nullptr;

    ~CAsyncRequest() { curl_slist_free_all(headers); }
};

MHttpSocket::MHttpSocket()
    : m_nTimeout(30000), m_hRequest(nullptr), m_dwLastError(0), m_bInTransfer(false),
      m_bClosePending(false)
{
}

MHttpSocket::MHttpSocket(const MHttpSocket& other)
    : m_nTimeout(other.m_nTimeout), m_nTotalTimeout(other.m_nTotalTimeout),
      m_nBodyLimit(other.m_nBodyLimit), m_pCancel(other.m_pCancel), m_hRequest(nullptr), m_strHeader(other.m_strHeader),
      m_strStatus(other.m_strStatus), m_dwLastError(other.m_dwLastError), m_bInTransfer(false),
      m_bClosePending(false)
{
}

MHttpSocket& MHttpSocket::operator=(const MHttpSocket& other)
{
    if (this != &other)
    {
        m_nTimeout = other.m_nTimeout;
        m_nTotalTimeout = other.m_nTotalTimeout;
        m_nBodyLimit = other.m_nBodyLimit;
        m_pCancel = other.m_pCancel;
        m_strHeader = other.m_strHeader;
        m_strStatus = other.m_strStatus;
        m_dwLastError = other.m_dwLastError;
    }
    return *this;
}

MHttpSocket::~MHttpSocket()
{
    CloseHandles();
}

void MHttpSocket::OnError(unsigned long) {}

void MHttpSocket::OnClose()
{
    if (m_bInTransfer)
        m_bClosePending = true;
    else
        CloseHandles();
}

void MHttpSocket::OnReceiveData(char*, int) {}

void MHttpSocket::OnReceiveHeader(const wchar_t*, int) {}

void MHttpSocket::OnReceiveBINData(unsigned char*, int) {}

bool MHttpSocket::OnAsyncThread() const
{
    return m_pAsync && m_pAsync->workerId.load() == std::this_thread::get_id();
}

void MHttpSocket::CloseHandles()
{
    if (m_pAsync)
    {
        if (OnAsyncThread())
        {
            // From a callback of the request itself: the transfer stops and
            // its thread closes the handle once it is out of the transfer.
            m_pAsync->closedHere = true;
            m_pAsync->abort = true;
            return;
        }
        m_pAsync->abort = true;
        if (m_pAsync->worker.joinable())
            m_pAsync->worker.join();
    }
    if (void* easy = m_hRequest.exchange(nullptr))
        curl_easy_cleanup(static_cast<CURL*>(easy));
    m_pAsync.reset();
    // Only now may the session's share go, when closeSession dropped it.
    m_pRequestSession.reset();
}

std::string MHttpSocket::ResponseHead()
{
    std::lock_guard lock(m_headLock);
    return m_strResponseHead;
}

void MHttpSocket::Header(const std::string& head)
{
    if (m_pAsync->abort)
        return;
    const std::wstring text = WideBytes(head);
    OnReceiveHeader(text.c_str(), static_cast<int>(text.size() * sizeof(wchar_t)));
}

void MHttpSocket::RunAsync()
{
    CAsyncRequest& async = *m_pAsync;
    async.workerId = std::this_thread::get_id();
    CURLcode code = curl_easy_perform(static_cast<CURL*>(m_hRequest.load()));
    if (code == CURLE_WRITE_ERROR && async.exchange->limitReached && !async.abort)
        code = CURLE_OK; // stopped at the body limit: what was kept is the body
    if (!async.abort)
    {
        if (code == CURLE_OK)
            CheckComplete();
        else
            OnError(code);
    }
    // Closed from a callback: the handle goes here. A close from the owner's
    // thread waits for this thread and closes it there.
    if (async.closedHere)
        if (void* easy = m_hRequest.exchange(nullptr))
            curl_easy_cleanup(static_cast<CURL*>(easy));
}

void MHttpSocket::CheckComplete()
{
    std::vector<char>& body = m_pAsync->exchange->body;
    if (body.empty())
        return; // no body: the request stays open until it is closed
    const int length = static_cast<int>(body.size());
    body.push_back(0);
    OnReceiveData(body.data(), length);
    if (m_pAsync->abort)
        return;
    if (void* easy = m_hRequest.exchange(nullptr))
        curl_easy_cleanup(static_cast<CURL*>(easy));
    // The handle's closing is told, as it has already happened.
    OnClose();
}

wchar_t* MHttpSocket::GetHeader(int infoLevel)
{
    if (!m_hRequest.load())
        return nullptr;
    const std::optional<std::string> value = QueryHeader(ResponseHead(), infoLevel);
    if (!value)
    {
        CloseHandles();
        return nullptr;
    }
    const std::wstring text = WideBytes(*value);
    // The size the platform reports: UTF-16 units and the terminator, in bytes.
    if ((text.size() + 1) * 2 > 1000)
    {
        OnClose();
        CloseHandles();
        return nullptr;
    }
    auto* block = new wchar_t[text.size() + 1];
    std::wmemcpy(block, text.c_str(), text.size() + 1);
    CloseHandles();
    return block;
}

int MHttpSocket::Init2(const wchar_t* agent, int)
{
    if (!GlobalInit())
        return 0;
    std::lock_guard lock(g_sessionLock);
    if (m_hSession)
        return 1;
    auto session = std::make_shared<MHttpSession>();
    session->share = curl_share_init();
    if (!session->share)
        return 0;
    if (curl_share_setopt(session->share, CURLSHOPT_LOCKFUNC, LockShare) != CURLSHE_OK ||
        curl_share_setopt(session->share, CURLSHOPT_UNLOCKFUNC, UnlockShare) != CURLSHE_OK ||
        curl_share_setopt(session->share, CURLSHOPT_USERDATA, session.get()) != CURLSHE_OK ||
        curl_share_setopt(session->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK)
        return 0;
    if (agent)
        session->agent = plat::WideToUtf8(agent);
    m_hSession = std::move(session);
    return 1;
}

int MHttpSocket::closeSession()
{
    std::lock_guard lock(g_sessionLock);
    m_hSession.reset();
    return 1;
}

void MHttpSocket::SetHeader(const wchar_t* text)
{
    m_strHeader = text;
}

void MHttpSocket::SetTimeout(int ms)
{
    m_nTimeout = ms;
}

void MHttpSocket::SetTotalTimeout(int ms)
{
    m_nTotalTimeout = ms;
}

void MHttpSocket::SetBodyLimit(std::size_t bytes)
{
    m_nBodyLimit = bytes;
}

void MHttpSocket::SetCancelFlag(const std::atomic<bool>* flag)
{
    m_pCancel = flag;
}

CStdStr<char> MHttpSocket::GetHttpStatus_Binary() const
{
    return m_strStatus;
}

int MHttpSocket::Post_M(const wchar_t* url, const void* data, int length, int port, bool keepOpen)
{
    return Post(url, data, length, port, keepOpen, false);
}

int MHttpSocket::Post_binary(const wchar_t* url, const void* data, int length, int port,
                             bool keepOpen)
{
    return Post(url, data, length, port, keepOpen, true);
}

int MHttpSocket::Post(const wchar_t* url, const void* data, int length, int port, bool keepOpen,
                      bool binary)
{
    m_dwLastError = 0;
    m_strStatus.Empty();

    // Split the address: http and https only, with a host that fits.
    if (!url || length < 0 || (length > 0 && !data))
    {
        m_dwLastError = CURLE_BAD_FUNCTION_ARGUMENT;
        return 0;
    }
    if (!GlobalInit())
    {
        m_dwLastError = CURLE_FAILED_INIT;
        return 0;
    }
    std::string target;
    {
        std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parts(curl_url(), curl_url_cleanup);
        if (!parts)
        {
            m_dwLastError = CURLE_OUT_OF_MEMORY;
            return 0;
        }
        std::string address = plat::WideToUtf8(url);
        char* scheme = nullptr;
        char* host = nullptr;
        char* whole = nullptr;
        bool ok = curl_url_set(parts.get(), CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
                  curl_url_get(parts.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                  (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0) &&
                  curl_url_get(parts.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
                  plat::Utf16Length(plat::Utf8ToWide(host)) < kHostUnits;
        if (ok && port >= 1)
            ok = curl_url_set(parts.get(), CURLUPART_PORT, std::to_string(port).c_str(), 0) ==
                 CURLUE_OK;
        if (ok)
            ok = curl_url_get(parts.get(), CURLUPART_URL, &whole, 0) == CURLUE_OK;
        if (ok)
            target = whole;
        curl_free(scheme);
        curl_free(host);
        curl_free(whole);
        if (!ok)
        {
            m_dwLastError = CURLE_URL_MALFORMAT;
            return 0;
        }
    }

    // Whatever an earlier request left open goes first.
    CloseHandles();
    {
        std::lock_guard lock(m_headLock);
        m_strResponseHead.clear();
    }
    const bool async = binary && m_bAsync != 0;

    std::shared_ptr<MHttpSession> session;
    {
        std::lock_guard lock(g_sessionLock);
        session = m_hSession;
    }
    CURL* easy = session ? curl_easy_init() : nullptr;
    if (!easy)
    {
        m_dwLastError = CURLE_FAILED_INIT;
        return 0;
    }
    m_hRequest = easy;
    m_pRequestSession = session;

    auto exchangeOwner = std::make_unique<CExchange>();
    CExchange& exchange = *exchangeOwner;
    exchange.socket = this;
    exchange.easy = easy;
    exchange.binary = binary;
    exchange.keepOpen = keepOpen;
    if (!binary)
        exchange.chunk.resize(kChunkSize + 1);

    // What the server sees besides the body: the accept types, the caller's
    // header lines, and nothing that libcurl would add on its own (a form
    // content type, "Expect: 100-continue").
    std::vector<std::string> lines = HeaderLines(m_strHeader);
    curl_slist* headers = nullptr;
    auto addHeader = [&headers](const char* line)
    {
        if (curl_slist* grown = curl_slist_append(headers, line))
            headers = grown;
    };
    if (!HasHeader(lines, "Accept:"))
        addHeader(binary ? "Accept: image/*, image/gif, text/*, application/*, */*"
                         : "Accept: image/*, text/*, application/*, */*");
    for (const std::string& line : lines)
        addHeader(line.c_str());
    if (!HasHeader(lines, "Content-Type:"))
        addHeader("Content-Type:");
    if (!HasHeader(lines, "Expect:"))
        addHeader("Expect:");

    static const char kNoBody[] = "";
    curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SHARE, session->share);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); // cookie engine on, no file
    if (!session->agent.empty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, session->agent.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 60000L);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, length > 0 ? data : kNoBody);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CExchange::OnHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CExchange::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
    if (m_nTotalTimeout > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(m_nTotalTimeout));
    if (m_pCancel || async)
    {
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CExchange::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    }

    int result = 0;
    bool sent = true;

    // The receive timeout is a wait for data, not a bound on the whole
    // exchange: a slow but flowing reply is not cut off.
    long seconds = m_nTimeout > 0 ? (static_cast<long>(m_nTimeout) + 999) / 1000 : 0;
    CURLcode timeoutSet = curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, seconds > 0 ? 1L : 0L);
    if (timeoutSet == CURLE_OK)
        timeoutSet = curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    if (timeoutSet != CURLE_OK)
    {
        std::printf("GetLastError()=%d\n", static_cast<int>(timeoutSet));
        std::fflush(stdout);
        if (!binary)
            sent = false;
    }

    if (sent && async)
    {
        // The transfer runs on a thread of its own; what comes back goes to
        // the callbacks there.
        auto request = std::make_unique<CAsyncRequest>();
        exchange.abort = &request->abort;
        request->exchange = std::move(exchangeOwner);
        request->headers = headers;
        m_pAsync = std::move(request);
        m_pAsync->worker = std::thread([this] { RunAsync(); });
        if (!keepOpen)
        {
            OnClose();
            CloseHandles();
        }
        return 1;
    }
    if (sent)
    {
        m_bClosePending = false;
        m_bInTransfer = true;
        CURLcode code = curl_easy_perform(easy);
        if (code == CURLE_WRITE_ERROR && exchange.limitReached && !m_bClosePending)
            code = CURLE_OK; // stopped at the body limit: what was kept is the body
        if (code == CURLE_OK)
        {
            if (!exchange.headersHandled)
                exchange.HandleHeaders();
            if (!m_bClosePending)
                exchange.Flush();
            result = 1;
        }
        else if (exchange.headersComplete)
        {
            // The reply started and broke off: what arrived is handed over,
            // then the failure.
            if (!exchange.headersHandled)
                exchange.HandleHeaders();
            if (!m_bClosePending)
                exchange.Flush();
            m_dwLastError = code;
            OnError(code);
        }
        else if (IsConnectFailure(code, easy))
        {
            m_bInTransfer = false;
            m_bClosePending = false;
            curl_slist_free_all(headers);
            CloseHandles();
            m_dwLastError = code;
            return 0;
        }
        else if (code == CURLE_SEND_ERROR)
        {
            m_dwLastError = code;
        }
        else
        {
            // No response: a timeout, a refused TLS handshake or certificate,
            // a connection dropped before the reply.
            OnError(code);
        }
        m_bInTransfer = false;
    }
    curl_slist_free_all(headers);
    // The header list was only needed for the transfer itself.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);

    if (m_bClosePending)
    {
        m_bClosePending = false;
        CloseHandles();
    }
    if (!keepOpen)
    {
        OnClose();
        CloseHandles();
    }
    return result;
}
