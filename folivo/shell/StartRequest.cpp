#include "folivo/shell/StartRequest.h"

#include "folivo/shell/Resource.h"
#include "platform/codepage/CodePage.h"

namespace folivo
{

namespace
{
constexpr const wchar_t* kLink = L"folivo://";
constexpr const wchar_t* kWordPrint = L"office_folivo_new/";
constexpr const wchar_t* kWordPdf = L"office_folivo/";

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::wstring Unquote(std::wstring text)
{
    if (!text.empty() && text.front() == L'"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == L'"')
        text.pop_back();
    return text;
}
} // namespace

std::wstring WordModeDocument(const std::wstring& text)
{
    std::wstring doc = text;
    const bool windowsPath = doc.find(L'\\') != std::wstring::npos;
    if (!windowsPath && !doc.empty() && doc.front() == L'/')
    {
        // A path of this system is full of "/": only a closing "/" goes.
        while (doc.size() > 1 && doc.back() == L'/')
            doc.pop_back();
        return doc;
    }
    const size_t slash = doc.find(L'/', 1);
    if (slash != std::wstring::npos)
        doc.erase(slash);
    return doc;
}

std::vector<std::wstring> ArgumentsAsText(int argc, const char* const* argv,
                                          std::vector<int>* skipped)
{
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i)
    {
        const std::string bytes = argv[i] ? argv[i] : "";
        std::wstring text = plat::Utf8ToWide(bytes);
        if (plat::WideToUtf8(text) != bytes)
        {
            if (skipped)
                skipped->push_back(i);
            continue;
        }
        args.push_back(std::move(text));
    }
    return args;
}

StartRequest ParseStartRequest(const std::vector<std::wstring>& args)
{
    StartRequest request;
    if (args.empty())
        return request;
    for (const std::wstring& raw : args)
    {
        const std::wstring arg = Unquote(raw);
        if (StartsWith(arg, kLink))
        {
            request.mode = StartMode::Link;
            request.fileName = arg;
            return request;
        }
    }
    const std::wstring arg = Unquote(args[0]);
    const wchar_t* prefix = nullptr;
    if (StartsWith(arg, kWordPrint))
    {
        request.mode = StartMode::WordPrint;
        prefix = kWordPrint;
    }
    else if (StartsWith(arg, kWordPdf))
    {
        request.mode = StartMode::WordPdf;
        prefix = kWordPdf;
    }
    if (prefix)
    {
        std::wstring rest = arg.substr(std::wstring(prefix).size());
        // The document may also come as an argument of its own.
        if (rest.empty() && args.size() > 1)
            rest = Unquote(args[1]);
        request.document = WordModeDocument(rest);
        return request;
    }
    if (!arg.empty())
    {
        request.mode = StartMode::Project;
        request.fileName = arg;
    }
    return request;
}

void ChooseHandOver(const StartRequest& request, const std::wstring& pendingPdf, unsigned& code,
                    std::wstring& text)
{
    text.clear();
    if (request.mode == StartMode::Link)
    {
        code = HANDOVER_LINKED_BOOK;
        text = request.fileName;
    }
    else if (!pendingPdf.empty())
    {
        code = HANDOVER_UPLOAD_PDF;
        text = pendingPdf;
    }
    else if (!request.fileName.empty())
    {
        code = HANDOVER_OPEN_PROJECT;
        text = request.fileName;
    }
    else
    {
        code = HANDOVER_RAISE;
    }
}

} // namespace folivo
