#include "folivo/shell/StatusAdvert.h"

#include "folivo/shell/AppLink.h"
#include "platform/text/TextParts.h"

#include <cwchar>
#include <cwctype>

namespace folivo
{

namespace
{

int ReadInt(const std::wstring& field, int fallback)
{
    wchar_t* end = nullptr;
    const long v = std::wcstol(field.c_str(), &end, 10);
    return end == field.c_str() ? fallback : static_cast<int>(v);
}

bool Split(const std::wstring& item, AdvertLink& link)
{
    const size_t bar = item.find(L'|');
    if (bar == std::wstring::npos)
        return false;
    link.text = item.substr(0, bar);
    link.address = item.substr(bar + 1);
    return true;
}

} // namespace

AdvertReply ParseAdvertReply(std::wstring_view reply)
{
    AdvertReply out;
    if (reply.empty())
        return out;
    const auto fields = plat::Split(reply, L"-|");
    if (fields.size() > 0)
        out.first = ReadInt(fields[0], 20);
    if (fields.size() > 1)
        out.second = ReadInt(fields[1], 20);
    for (size_t i = 2; i < fields.size(); ++i)
        out.texts.push_back(fields[i]);
    return out;
}

CStatusAdvert::CStatusAdvert(AdvertLink help) : m_help(std::move(help)) {}

AdvertReply CStatusAdvert::Feed(std::wstring_view reply)
{
    if (!m_texts.empty())
        return {};
    AdvertReply parsed = ParseAdvertReply(reply);
    m_texts.insert(m_texts.end(), parsed.texts.begin(), parsed.texts.end());
    return parsed;
}

std::pair<AdvertLink, AdvertLink> CStatusAdvert::NextLinks()
{
    AdvertLink first = m_help;
    if (!m_texts.empty())
    {
        const std::wstring item = m_texts.front();
        m_texts.pop_front();
        m_texts.push_back(item);
        Split(item, first);
    }
    AdvertLink second = first;
    if (!m_texts.empty())
    {
        const std::wstring item = m_texts.front();
        m_texts.pop_front();
        m_texts.push_back(item);
        Split(item, second);
    }
    return {first, second};
}

std::wstring AdvertTarget(std::wstring_view address, std::wstring_view siteAddress)
{
    std::wstring scheme;
    if (!UrlHost(address, &scheme).empty())
        return std::wstring(address);
    // any other scheme ("file:", "javascript:", a drive letter) is refused
    if (address.empty() || address.find(L':') != std::wstring_view::npos ||
        address.starts_with(L"//") || address.starts_with(L"\\"))
        return {};
    if (UrlHost(siteAddress).empty())
        return {};
    std::wstring base(siteAddress);
    if (!base.ends_with(L'/'))
        base += L'/';
    return base + std::wstring(address.starts_with(L'/') ? address.substr(1) : address);
}

} // namespace folivo
