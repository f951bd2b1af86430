/*
 * Gathers one reply by appending each received piece to two buffers, which the sender empties
 * before posting and reads after Post_M returns.
 */
#include "folivo/site/SitePost.h"

#include <cstring>

const wchar_t* const kSiteRequestHeaders =
    L"Content-Type: application/x-www-form-urlencoded\r\n\r\n"
    L"Accept-Language: zh-cn\r\nCache-Control: no-cache";

void CHttpTextSocket::OnError(unsigned long) {}

void CHttpTextSocket::OnReceiveData(char* data, int length)
{
    // A negative length would become a huge size_t in the search below.
    if (!data || length <= 0)
        return;
    // The cut is per chunk: "ab", zero, "cd" adds "ab", and the next chunk still follows it.
    const void* zero = std::memchr(data, 0, static_cast<size_t>(length));
    size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - data)
                    : static_cast<size_t>(length);
    m_strBody.append(data, n);
}

void CHttpTextSocket::OnReceiveHeader(const wchar_t* text, int length)
{
    if (!text || length <= 0)
        return;
    // length counts bytes; the text is terminated as well.
    size_t units = static_cast<size_t>(length) / sizeof(wchar_t);
    // With a 4-byte wchar_t, length 40 allows 10 units, fewer when a zero comes first.
    size_t n = 0;
    while (n < units && text[n] != L'\0')
        n++;
    m_strHeaderText.append(text, n);
}

void CHttpTextSocket::OnReceiveBINData(unsigned char*, int) {}

void CHttpTextSocket::ClearTexts()
{
    m_strBody.clear();
    m_strHeaderText.clear();
}
