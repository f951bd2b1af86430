// Someone else's phone-book JAR through the JAR import, with 7za listing and
// unpacking it as for the user. An input that starts as a zip archive is the
// JAR as it is; any other is cut at NUL bytes into names and contents of a
// JAR made of them (stored, so 7za takes every byte as given; a name that
// starts with "@" is a symbolic link to its content). Whatever the archive
// holds, nothing may be written outside the program folder, no link may be
// left among the pages, and a refused archive gives no page.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "folivo/engine/importers/JarImport.h"
#include "folivo/engine/importers/fuzz/ScratchFolder.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

namespace
{

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, unsigned long v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, (v >> 16) & 0xFFFF);
}

// A zip archive of stored entries: (name, content, is a link).
struct Entry
{
    std::string_view name, content;
    bool link;
};

std::string StoredZip(const std::vector<Entry>& entries)
{
    std::string zip, central;
    for (const Entry& e : entries)
    {
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(e.content.data()),
                                        static_cast<uInt>(e.content.size()));
        const unsigned long offset = zip.size();
        std::string common;
        Put16(common, 0);    // flags
        Put16(common, 0);    // stored
        Put16(common, 0);    // time
        Put16(common, 0x21); // 1980-01-01
        Put32(common, crc);
        Put32(common, e.content.size());
        Put32(common, e.content.size());
        Put16(common, static_cast<unsigned>(e.name.size()));
        Put16(common, 0); // no extra field
        Put32(zip, 0x04034b50);
        Put16(zip, 20);
        zip += common;
        zip += e.name;
        zip += e.content;
        Put32(central, 0x02014b50);
        Put16(central, 0x0314); // made on Unix: the modes below count
        Put16(central, 20);
        central += common;
        Put16(central, 0); // no comment
        Put16(central, 0); // disk
        Put16(central, 0); // internal attributes
        Put32(central, static_cast<unsigned long>(e.link ? 0120777 : 0100644) << 16);
        Put32(central, offset);
        central += e.name;
    }
    const unsigned long start = zip.size();
    zip += central;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, static_cast<unsigned>(entries.size()));
    Put16(zip, static_cast<unsigned>(entries.size()));
    Put32(zip, central.size());
    Put32(zip, start);
    Put16(zip, 0);
    return zip;
}

std::string JarOf(std::string_view input)
{
    if (input.substr(0, 4) == std::string_view("PK\x03\x04", 4))
        return std::string(input);
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= input.size() && pieces.size() < 64)
    {
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos)
            end = input.size();
        pieces.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<Entry> entries;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
    {
        std::string_view name = pieces[i];
        const bool link = !name.empty() && name.front() == '@';
        if (link)
            name.remove_prefix(1);
        if (!name.empty() && name.size() < 0x10000)
            entries.push_back({name, pieces[i + 1], link});
    }
    return StoredZip(entries);
}

// Every path below `dir`, links not followed.
std::vector<fs::path> Below(const fs::path& dir)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end;
         !ec && it != end; it.increment(ec))
        out.push_back(it->path());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder scratch("jar-import-fuzz");
    const fs::path& root = scratch.dir;
    const fs::path program = root / "program";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(program / "current_data", ec);
    const std::string jar = JarOf(std::string_view(reinterpret_cast<const char*>(data), size));
    std::ofstream(program / "book.jar", std::ios::binary)
        .write(jar.data(), static_cast<std::streamsize>(jar.size()));

    enginetest::FakeShell shell;
    importers::CJarImport importer(plat::FromFsPath(program), shell);
    std::vector<std::wstring> titles;
    int next = 1;
    const bool imported = importer.Import(titles, L"book.jar", next, 1);
    if (!imported && (!titles.empty() || next != 1))
        __builtin_trap();
    // Only the program folder was written to.
    for (const fs::path& p : Below(root))
        if (p.lexically_relative(program).native().rfind("..", 0) == 0)
            __builtin_trap();
    for (const fs::path& page : Below(program / "current_data"))
        if (fs::is_symlink(fs::symlink_status(page, ec)))
            __builtin_trap();
    return 0;
}
