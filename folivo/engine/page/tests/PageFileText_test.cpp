/*
 * Checks a table of pages against the text that should go into their page files: which charset
 * declaration the text carries, and which style sheet links are made relative. Each row gives a
 * whole page in and a whole page out, so a change anywhere else in the page also fails its row.
 * The folder handed to the function is the one the rows' absolute links are built from.
 */
#include <gtest/gtest.h>

#include "folivo/engine/page/PageFileText.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

using editor::PageTextForFile;

TEST(PageFileText, TheCharsetNamedIsTheFilesAndNoLinkNamesThisMachine)
{
    // The folder name holds a non-ASCII character, so the links built below match only if the
    // function and PathToFileUrl spell the folder alike.
    const std::wstring dir = L"/opt/书/home";
    const std::wstring sheet = plat::PathToFileUrl(dir + L"/html/style.css");
    const std::wstring pages = plat::PathToFileUrl(dir + L"/current_data");
    // Starts with a line break and is expected directly after the HEAD tag, wherever the old
    // declaration stood: in the second row that was behind the TITLE.
    const std::wstring meta = L"\r\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\">";
    const struct
    {
        const char* what;
        std::wstring page, file;
    } cases[] = {
        {"a META charset of another code page", L"<html><head><meta charset=\"utf-8\"></head><body>x</body></html>",
         L"<html><head>" + meta + L"</head><body>x</body></html>"},
        {"the http-equiv form, any case",
         L"<HTML><HEAD><TITLE>t</TITLE><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\"></HEAD>"
         L"<BODY>x</BODY></HTML>",
         L"<HTML><HEAD>" + meta + L"<TITLE>t</TITLE></HEAD><BODY>x</BODY></HTML>"},
        {"two declarations make one", L"<html><head><meta charset=gbk><meta charset=\"big5\"/></head></html>",
         L"<html><head>" + meta + L"</head></html>"},
        {"no declaration: none is added", L"<html><head><meta name=\"author\" content=\"a\"></head></html>",
         L"<html><head><meta name=\"author\" content=\"a\"></head></html>"},
        {"the program's sheet becomes the project's copy",
         L"<html><head><link href=\"" + sheet + L"\" rel=\"stylesheet\"></head></html>",
         L"<html><head><link href=\"styles/style.css\" rel=\"stylesheet\"></head></html>"},
        {"a link made absolute into the pages' folder is relative again",
         L"<html><head><link rel=stylesheet href='" + pages + L"/styles/a.css'></head></html>",
         L"<html><head><link rel=stylesheet href='styles/a.css'></head></html>"},
        {"other links stay", L"<html><head><link href=\"http://x.example/s.css\"><link href=\"file:///elsewhere/s.css\"></head></html>",
         L"<html><head><link href=\"http://x.example/s.css\"><link href=\"file:///elsewhere/s.css\"></head></html>"},
        {"a picture is no link", L"<html><body><img src=\"" + sheet + L"\"><a href=\"" + sheet + L"\">a</a></body></html>",
         L"<html><body><img src=\"" + sheet + L"\"><a href=\"" + sheet + L"\">a</a></body></html>"},
        {"text that speaks of charset stays", L"<html><body><div>charset=utf-8 &lt;meta&gt;</div></body></html>",
         L"<html><body><div>charset=utf-8 &lt;meta&gt;</div></body></html>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The streamed text is computed only when the comparison fails, and shows the result as
        // readable UTF-8.
        EXPECT_EQ(PageTextForFile(c.page, dir), c.file) << plat::WideToUtf8(PageTextForFile(c.page, dir));
    }
}
