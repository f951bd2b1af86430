// CHttpTextSocket: the HTTP client of the site requests. It collects the
// reply body as text and the reply's Set-Cookie value, over Kiln's
// MHttpSocket (libcurl: https verified, one cookie store per session).
//
// Threads: one socket per send, used by the thread that made it.
#pragma once

#include "kiln/HttpSocket.h"

#include <string>

class CHttpTextSocket : public MHttpSocket
{
public:
    CHttpTextSocket() = default;
    ~CHttpTextSocket() override = default;

    void OnError(unsigned long error) override;
    // Appends the chunk to the body, up to its first zero byte.
    void OnReceiveData(char* data, int length) override;
    // Appends the cookie value to the header text, up to its first zero.
    void OnReceiveHeader(const wchar_t* text, int length) override;
    void OnReceiveBINData(unsigned char* data, int length) override;

    // Empties the body and the header text.
    void ClearTexts();
    const std::string& Body() const { return m_strBody; }
    const std::wstring& HeaderText() const { return m_strHeaderText; }

private:
    std::string m_strBody;        // the reply body, chunk after chunk
    std::wstring m_strHeaderText; // the reply's Set-Cookie value, when asked for
};

// The request headers of every site request. The body is the raw UTF-8 XML
// although the type names a form encoding: the site expects exactly this.
extern const wchar_t* const kSiteRequestHeaders;
