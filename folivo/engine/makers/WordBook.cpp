// The Word book job for Docpilot: the exchange file wordic.txt and the run.
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/makers/MadeFile.h"
#include "platform/codepage/CodePage.h"

namespace
{

// Standard Base64 with padding and no line breaks, as Docpilot reads it.
std::string Base64(const std::string& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3)
    {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 2]);
        text += kDigits[(value >> 18) & 63];
        text += kDigits[(value >> 12) & 63];
        text += i + 1 < bytes.size() ? kDigits[(value >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kDigits[value & 63] : '=';
    }
    return text;
}

} // namespace

bool CBookEngine::WriteWordCatalogue(std::list<std::wstring>& pages, int mode)
{
    try
    {
        std::wstring text = L"0 " + std::to_wstring(mode) + L"\n" + m_app.m_book.m_strBookName;
        while (!pages.empty())
        {
            text += L"\n" + pages.front();
            pages.pop_front();
        }
        const std::string file = Base64(plat::WideToMultiByte(text, plat::kCodePageAnsi));
        if (!makers::WriteWholeFile(Resolve(L"wordic.txt"), file))
            return false;
        plat::ProcessSpec spec;
        spec.program = "Docpilot";
        spec.workDir = Resolve(L"");
        CRedirect runner;
        runner.SetCommand(spec);
        std::list<std::wstring> output;
        runner.setResultList(&output);
        runner.RunNoThread();
        return true;
    }
    catch (...)
    {
        return false;
    }
}
