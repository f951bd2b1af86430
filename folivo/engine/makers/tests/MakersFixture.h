// An engine over a fresh program folder with the shipped html/ data, a fake
// site client and a small book: three entries (one nested), Chinese titles,
// and a page with a picture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "folivo/engine/makers/ChmBook.h"
#include "folivo/engine/tests/EngineFixture.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Path.h"

namespace makertest
{

using namespace enginetest;

struct FakeSite : ISiteServices
{
    int wizardResult = 2;
    bool friendsAnswer = true;
    int shareResult = 2;
    std::string log; // "wizard friends share package row "
    std::vector<CTransferRecord> rows, packages;
    std::wstring userName;
    std::wstring siteAddress = kMakerSiteAddress;

    int RunShareWizard() override
    {
        log += "wizard ";
        return wizardResult;
    }
    bool RequestFriendList(CTransferRecord* record) override
    {
        log += "friends ";
        record->parsed = friendsAnswer ? 1 : 0;
        return friendsAnswer;
    }
    int RunShareDialog(const std::wstring&) override
    {
        log += "share ";
        return shareResult;
    }
    void PackageForUpload(CTransferRecord* record) override
    {
        log += "package ";
        packages.push_back(*record);
    }
    void UpdateUploadRow(CTransferRecord* record, int) override
    {
        log += "row ";
        rows.push_back(*record);
    }
    std::wstring UserName() override { return userName; }
    std::wstring UploadUrl() override { return L"https://example.invalid/upload"; }
    std::wstring SiteName() override { return L"Quillnest"; }
    std::wstring SiteAddress() override { return siteAddress; }
};

struct MakersFixture : EngineFixture
{
    FakeSite site;
    std::filesystem::path out; // the user's save folder
    int a = 0, a1 = 0, b = 0;  // the book's entries

    MakersFixture() : out(dir / "out")
    {
        std::filesystem::create_directories(out);
        // The shipped data as the program folder links it.
        std::filesystem::create_directory_symlink(plat::InstallDir() / "data" / "html",
                                                  dir / "html");
        engine.SetSiteServices(&site);
        app.m_book.m_strBookName = L"测试之书";
        app.m_book.m_strAuthor = L"作者甲";
        app.m_book.m_strRemark = L"一本小书";
        app.m_book.m_strSavePath = Wide(out);
        shell.answers.clear();
    }

    // Three entries: A (with A.1 below it) and B, each with its page; A's page
    // shows a picture of the page folder.
    void MakeBook3(const std::wstring& titleA = L"第一章 开始")
    {
        a = cat().CreateEntry(titleA, kCatalogueRoot, kInsertLast, false, false, nullptr);
        a1 = cat().CreateEntry(L"第一节 细节", a, kInsertLast, false, false, nullptr);
        b = cat().CreateEntry(L"第二章 结束", kCatalogueRoot, kInsertLast, false, false, nullptr);
        std::filesystem::copy_file(plat::InstallDir() / "data" / "html" / "0.gif",
                                   Data("images/pic.gif"));
        WritePage(Data(std::to_string(a) + ".htm"),
                  L"<html><head><title>A</title></head><body><p>开始的文字。</p>"
                  L"<img src=\"" +
                      Wide(Data("images/pic.gif")) + L"\"></body></html>");
        WritePage(Data(std::to_string(a1) + ".htm"),
                  L"<html><head></head><body><p>细节的文字。</p></body></html>");
        WritePage(Data(std::to_string(b) + ".htm"),
                  L"<html><head></head><body><p>结束的文字。</p></body></html>");
    }

    // The help project of the book as the CHM make writes it, titled `bookName`.
    bool MakeChmProject(const std::wstring& bookName)
    {
        const makers::ChmBookInfo info{bookName, app.m_book.m_strAuthor, app.m_book.m_strRemark,
                                       app.m_book.m_strCover, site.UserName()};
        return makers::CChmBook(engine.GetAppDir(), cat(), engine.PageJobs(), shell)
            .MakeProject(L"temp_filename.chm", info, FetchOptions{});
    }

    // Runs `7z x` of `archive` into a fresh folder and returns the folder.
    std::filesystem::path Extract(const std::filesystem::path& archive, const std::string& name)
    {
        const std::filesystem::path to = dir / name;
        std::filesystem::remove_all(to);
        std::filesystem::create_directories(to);
        const std::string cmd =
            "7z x -y -o'" + to.string() + "' '" + archive.string() + "' >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return to;
    }

    // The files below `folder`, relative, sorted.
    static std::vector<std::string> Listing(const std::filesystem::path& folder)
    {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                files.push_back(e.path().lexically_relative(folder).generic_string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

} // namespace makertest
