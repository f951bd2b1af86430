// An engine over a fresh program folder with fake services, for the tests of
// the page jobs and the catalogue walks.
#pragma once

#include <filesystem>
#include <string>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/tests/EngineTestUtil.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/codepage/CodePage.h"

namespace enginetest
{

struct EngineFixture
{
    CAppState app;
    FakeShell shell;
    FakeEditor editor;
    std::filesystem::path dir;
    CBookEngine engine;

    EngineFixture() : dir(testfolder::FreshTestDir()), engine(app, shell, editor, Wide(dir))
    {
        std::filesystem::create_directories(dir / "current_data" / "images");
    }
    CCatalogue& cat() { return engine.Catalogue(); }
    std::wstring Path(const char* name) const { return Wide(dir / name); }
    // The default page file of entry `id`.
    std::wstring Page(int id) const { return Wide(Data(std::to_string(id) + ".htm")); }
    std::filesystem::path Data(const std::string& relative) const
    {
        return dir / "current_data" / relative;
    }
    // A page file as the book writes it (UTF-16LE with its mark).
    void WritePage(const std::filesystem::path& file, const std::wstring& html)
    {
        std::filesystem::create_directories(file.parent_path());
        WriteBytes(file, "\xFF\xFE" + plat::WideToUtf16Bytes(html, false));
    }
    // A page file read back in whichever of the book's encodings it has.
    static std::wstring ReadPage(const std::filesystem::path& file)
    {
        const std::string bytes = ReadBytes(file);
        if (bytes.rfind("\xFF\xFE", 0) == 0)
            return plat::Utf16BytesToWide(bytes.substr(2), false);
        if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
            return plat::Utf8ToWide(bytes.substr(3));
        return plat::Utf8ToWide(bytes);
    }
};

} // namespace enginetest
