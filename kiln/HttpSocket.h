// MHttpSocket: Kiln's HTTP client. It sends one POST request with a body to an
// http or https address and hands what comes back to virtual operations that a
// subclass overrides: the body in chunks, the first Set-Cookie value, failures.
//
// Underneath is libcurl, one easy handle per request. The process-wide
// "session" (Init2 / closeSession) carries the user agent and one cookie store
// that every request of the session shares, so a login cookie set by one reply
// goes out with the later requests. https addresses are verified (certificate
// chain and host name); proxies come from the environment (http_proxy,
// https_proxy, no_proxy).
//
// Error codes handed to OnError and kept as the last error are libcurl's
// CURLcode values.
//
// Threads: Init2 and closeSession may be called from any thread, also at the
// same time. One object carries one request at a time and must not be used by
// two threads at once; different objects may post on different threads
// together. The virtual operations run on the thread that called Post_M or
// Post_binary, before it returns; on the asynchronous path (m_bAsync) they run
// on the request's own thread instead, and a subclass that overrides them
// closes the request (OnClose) in its own destructor, before its members go.
#pragma once

#include "kiln/StdStr.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct MHttpSession;

// Which response header GetHeader reads (the platform's query levels).
enum MHttpQuery : int
{
    HTTP_QUERY_CONTENT_TYPE = 1,
    HTTP_QUERY_CONTENT_LENGTH = 5,
    HTTP_QUERY_DATE = 9,
    HTTP_QUERY_LAST_MODIFIED = 11,
    HTTP_QUERY_VERSION = 18,
    HTTP_QUERY_STATUS_CODE = 19,
    HTTP_QUERY_STATUS_TEXT = 20,
    HTTP_QUERY_RAW_HEADERS_CRLF = 22,
    HTTP_QUERY_CONTENT_ENCODING = 29,
    HTTP_QUERY_LOCATION = 33,
    HTTP_QUERY_SERVER = 37,
    HTTP_QUERY_SET_COOKIE = 43,
};

class MHttpSocket
{
public:
    MHttpSocket();
    // A copy takes the settings and the last status and error, never the
    // source's open request: that stays with the source.
    MHttpSocket(const MHttpSocket& other);
    MHttpSocket& operator=(const MHttpSocket& other);
    virtual ~MHttpSocket();

    // A failed response wait or body read (and a refused TLS handshake).
    virtual void OnError(unsigned long error);
    // Closes the request. A subclass that overrides it takes over the closing.
    // Called from inside one of the other operations, it only marks the request
    // for closing: the transfer stops and the handle goes when Post_M returns.
    virtual void OnClose();
    // A piece of the body of Post_M: at most 500,000 bytes, followed by a 0
    // byte that length does not count. On the asynchronous path: the whole
    // body at once, when it has arrived.
    virtual void OnReceiveData(char* data, int length);
    // The value of the reply's first Set-Cookie header (Post_M with keepOpen
    // only), terminated; length is its size in bytes (characters times
    // sizeof(wchar_t)). On the asynchronous path: the raw response headers,
    // status line first, each line ended by CR LF and a blank line last.
    virtual void OnReceiveHeader(const wchar_t* text, int length);
    // A piece of the body of Post_binary, as it arrived, followed by a 0 byte.
    virtual void OnReceiveBINData(unsigned char* data, int length);

    // Opens the process-wide session unless one is open; the agent of a later
    // call is ignored. async is accepted and ignored: which path a request
    // takes is m_bAsync's. Nonzero when a session is open afterwards.
    int Init2(const wchar_t* agent, int async);
    // Closes the process-wide session and forgets its cookies; posts fail
    // until Init2 opens a new one. Requests still open keep their old session
    // until they are closed. Returns 1.
    int closeSession();

    // Extra request headers, several separated by CR LF, sent with every later
    // request of this object. Empty lines are skipped.
    void SetHeader(const wchar_t* text);
    // Longest wait for data from the server, in milliseconds, rounded up to
    // whole seconds; 0 or less waits without limit. 30,000 by default.
    void SetTimeout(int ms);
    // Longest time for the whole exchange (connecting, sending, the reply), in
    // milliseconds; 0 or less sets no such bound (the default). A site that
    // dribbles its reply byte by byte passes the receive wait, never this one.
    void SetTotalTimeout(int ms);
    // Body bytes of Post_M kept at most; 0 keeps all (the default). Past the
    // limit the transfer stops and the exchange counts as ended: what arrived
    // up to the limit is handed over as the whole body.
    void SetBodyLimit(std::size_t bytes);
    // A flag another thread may set to stop the request that runs (or the next
    // one): the post then fails with CURLE_ABORTED_BY_CALLBACK. The flag must
    // outlive the posts; null takes it away.
    void SetCancelFlag(const std::atomic<bool>* flag);

    // POSTs length bytes of data to url (http or https), on port when it is 1
    // or more, else on the address's own port. Nonzero when the exchange ran to
    // its end. With keepOpen the request stays open until OnClose, the next
    // request or the destructor; otherwise OnClose is called before returning.
    int Post_M(const wchar_t* url, const void* data, int length, int port, bool keepOpen);
    // The same, but the body goes to OnReceiveBINData and no cookie is read.
    // While m_bAsync is nonzero it returns as soon as the request is under way
    // (nonzero) and the reply comes on the request's own thread: the raw
    // headers to OnReceiveHeader, the whole body to OnReceiveData, after which
    // the request is closed and OnClose told; a failure goes to OnError.
    // Without keepOpen the request is closed at once, before any reply.
    int Post_binary(const wchar_t* url, const void* data, int length, int port, bool keepOpen);

    // The status code of the last response as text ("200"); empty when none
    // was read. Never the body. Not set on the asynchronous path.
    CStdStr<char> GetHttpStatus_Binary() const;

    // One header of the response to the open request (one made with
    // keepOpen), by its MHttpQuery level; the first of several of one name.
    // Returns a terminated copy that the caller frees with delete[], or null:
    // no open request, no such header, or a value over 499 characters. Every
    // call that finds an open request closes it (a value too long is first
    // told to OnClose).
    wchar_t* GetHeader(int infoLevel);

    // Process-wide, 0 at start: when nonzero Post_binary takes its
    // asynchronous path.
    static int m_bAsync;

protected:
    int m_nTimeout;
    int m_nTotalTimeout = 0;
    std::size_t m_nBodyLimit = 0;
    const std::atomic<bool>* m_pCancel = nullptr;
    // The libcurl easy handle of the current request, or null. Atomic: the
    // asynchronous path's own thread closes it when the body has arrived.
    std::atomic<void*> m_hRequest;
    CStdStr<wchar_t> m_strHeader;
    CStdStr<char> m_strStatus;
    std::uint32_t m_dwLastError; // CURLcode of the last failure that records one

private:
    struct CExchange;
    struct CAsyncRequest;

    int Post(const wchar_t* url, const void* data, int length, int port, bool keepOpen,
             bool binary);
    void CloseHandles();
    // The asynchronous path, on the request's own thread: the transfer, then
    // the whole body (CheckComplete) or the failure.
    void RunAsync();
    // The raw headers of the response as they stand complete.
    void Header(const std::string& head);
    void CheckComplete();
    bool OnAsyncThread() const;
    std::string ResponseHead();

    // The raw header block (status line, header lines, blank line) of the
    // response to the open request; written by the request's thread.
    std::mutex m_headLock;
    std::string m_strResponseHead;
    std::unique_ptr<CAsyncRequest> m_pAsync;

    // The session the open request was made in; it lives as long as the
    // request, also after closeSession.
    std::shared_ptr<MHttpSession> m_pRequestSession;
    bool m_bInTransfer;
    bool m_bClosePending;

    static std::shared_ptr<MHttpSession> m_hSession;
};
