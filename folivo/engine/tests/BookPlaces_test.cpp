// A project from elsewhere names its book's places: only the folders the user
// works in are kept.
#include "folivo/engine/BookPlaces.h"

#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

namespace
{

// Folders a project may name. The second is also passed as the program folder against which
// relative paths are resolved, and the third doubles as the fallback save folder.
const std::vector<std::wstring> kAllowed = {L"/home/u/books/got", L"/prog", L"/home/u/out"};

struct Case
{
    const char* what;
    std::wstring savePath, fileName, uploadPath;
    std::wstring wantSavePath, wantFileName, wantUploadPath;
    bool changed;
};

} // namespace

TEST(BookPlaces, ProjectPlacesOutsideTheUsersFoldersAreNotKept)
{
    // An accepted path keeps its written form, so "out" stays "out" although it is judged as
    // /prog/out. Paths are judged after their ".." steps: "../etc" becomes /etc and falls outside.
    // "/progs" only shares letters with "/prog" and is not below it. A refused save folder is
    // replaced by the fallback, a file name is cut to its last part (a/.. leaves nothing), and a
    // refused upload path is emptied.
    const Case cases[] = {
        {"the project's own folder", L"/home/u/books/got", L"a.umd", L"", L"/home/u/books/got",
         L"a.umd", L"", false},
        {"below the save folder, upload file in the program folder", L"/home/u/out/sub/", L"a.pdf",
         L"/prog/up/a.txt", L"/home/u/out/sub/", L"a.pdf", L"/prog/up/a.txt", false},
        {"relative, inside the program folder", L"out", L"a.chm", L"", L"out", L"a.chm", L"", false},
        {"backslashes", L"\\prog\\out", L"a.chm", L"", L"\\prog\\out", L"a.chm", L"", false},
        {"a folder elsewhere", L"/home/u/.ssh", L"id_rsa", L"", L"/home/u/out", L"id_rsa", L"", true},
        {"climbing out of an allowed one", L"/prog/../home/u/.ssh", L"k", L"", L"/home/u/out", L"k",
         L"", true},
        {"relative, climbing out", L"../etc", L"k", L"", L"/home/u/out", L"k", L"", true},
        {"a name of an allowed folder's neighbour", L"/progs", L"k", L"", L"/home/u/out", L"k", L"",
         true},
        {"a file name with a folder", L"/prog", L"../../home/u/.ssh/private.key", L"", L"/prog",
         L"private.key", L"", true},
        {"a file name that is only a folder", L"/prog", L"a/..", L"", L"/prog", L"", L"", true},
        {"a direct upload from elsewhere", L"/prog", L"a.txt", L"/home/u/.gnupg/secring.gpg",
         L"/prog", L"a.txt", L"", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CBookSettings book;
        book.m_strSavePath = c.savePath;
        book.m_strFileName = c.fileName;
        book.m_strUploadLocalPath = c.uploadPath;
        // True as soon as one of the three fields was altered.
        EXPECT_EQ(engine::ConfineBookPlaces(book, kAllowed, L"/prog", L"/home/u/out"), c.changed);
        // Compared as UTF-8 so that a failing row prints readable text.
        EXPECT_EQ(plat::WideToUtf8(book.m_strSavePath), plat::WideToUtf8(c.wantSavePath));
        EXPECT_EQ(plat::WideToUtf8(book.m_strFileName), plat::WideToUtf8(c.wantFileName));
        EXPECT_EQ(plat::WideToUtf8(book.m_strUploadLocalPath), plat::WideToUtf8(c.wantUploadPath));
    }
}
