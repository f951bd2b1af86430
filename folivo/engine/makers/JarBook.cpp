// The JAR volumes (see JarBook.h): chapter files, their index, the manifest and
// the JAD of each volume.
#include "folivo/engine/makers/JarBook.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "folivo/engine/AppState.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/PageJobs.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/archive/ZipPack.h"
#include "folivo/engine/makers/UmdJarFiles.h"
#include "folivo/engine/page/PageJob.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Ini.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

namespace
{

// Makes one phone volume per BuildVolume call. WriteVolumeChapters takes records off the front of
// the list, writes them as numbered text files and describes each in a length-prefixed index;
// BuildVolume then packs these with a manifest into a copy of the template and hands the result on
// to its target folder. The list, the volume number and the carried text live with the caller and
// must be passed on unchanged from one volume to the next, because text cut off at a volume's end
// opens the following one.
constexpr size_t kChapterIndexLimit = 20000;
constexpr size_t kIndexLimit = 50000;
// Counts characters, not bytes: 9999 of them take at most 39,996 bytes in UTF-8, which a 16-bit
// entry length can still state.
constexpr size_t kMaxNameChars = 9999;
constexpr size_t kVolumeWarnChars = 500000;
constexpr wchar_t kIndexTooLong[] = L"目录文字过长，请减少目录";
constexpr wchar_t kCarryMarker[] = L"+-->[接上一册]";
constexpr wchar_t kCarriedTitle[] = L"+-->接上一册";
constexpr wchar_t kContinued[] = L"[继续下一册]-->";
// Follows the book's name in the MIDlet-1 line, which MIDP reads as name, icon and class. The
// manifest and the JAD share it so that they agree.
constexpr wchar_t kMidletClass[] = L",ebook.png , com.folivo.ebook.FormBook";

// One index entry: a 16-bit big-endian byte count and the UTF-8 text.
std::string IndexEntry(const std::wstring& text)
{
    // The count is of UTF-8 bytes, not characters: "0" becomes the three bytes 00 01 30.
    std::string bytes = plat::WideToUtf8(text);
    if (bytes.size() > 0xFFFF)
        bytes.resize(0xFFFF); // never reached: the callers' limits are lower
    std::string entry;
    entry += static_cast<char>((bytes.size() >> 8) & 0xFF);
    entry += static_cast<char>(bytes.size() & 0xFF);
    return entry + bytes;
}

std::wstring Format(const wchar_t* format, int value)
{
    wchar_t text[32];
    std::swprintf(text, 32, format, value);
    return text;
}

bool ParseNumber(const std::wstring& text, int* number)
{
    // Nine digits at most keep std::stoi within int, and digits alone rule out signs and blanks,
    // so it cannot throw. On false `number` is left as it was.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return false;
    *number = std::stoi(text);
    return true;
}

void RemoveFile(const fs::path& file)
{
    std::error_code ec;
    fs::remove(file, ec);
}

std::uintmax_t FileLength(const fs::path& file)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

} // namespace

namespace makers
{

CJarBook::CJarBook(std::wstring programDir, CAppState& app, IPageJobs& pages,
                   IShellServices& shell, ISiteServices& site, JarPublishSteps publish)
    : m_programDir(std::move(programDir)), m_app(app), m_pages(pages), m_shell(shell),
      m_site(site), m_publish(std::move(publish))
{
}

fs::path CJarBook::Resolve(const std::wstring& path) const
{
    return engine::InDir(m_programDir, path);
}

std::wstring CJarBook::SiteHome() const
{
    const std::wstring home = plat::GetProfileString(
        L"setting", L"site_home", L"", 2000, Resolve(L"information.ini"));
    return home.empty() ? std::wstring(L"https://www.quillnest.com") : home;
}

bool CJarBook::WriteVolumeChapters(std::list<CTransferRecord>& chapters, std::string* index,
                                   int* chapterCount, std::wstring& carry)
{
    // Counted before the loop because the list shrinks in it. The extra one is the pass that ends
    // the loop: three chapters and a carried text give 5, so passes 0 to 3 write files and pass 4
    // returns before front() meets an empty list.
    const size_t n = chapters.size() + 1 + (carry.empty() ? 0 : 1);
    const bool volumes = m_app.m_nVolumeCount != 1;
    // Characters for each volume, rounded down: 100,000 over 3 volumes gives 33,333. A single
    // volume has no quota and takes all chapters.
    const size_t quota =
        volumes && m_app.m_nVolumeCount > 0
            ? static_cast<size_t>(std::max(0, m_app.m_nCharCount / m_app.m_nVolumeCount))
            : 0;
    size_t total = 0;
    bool full = false;
    bool warned = false;
    for (size_t i = 0; i < n; ++i)
    {
        if (i == n - 1 || full)
            return true;
        std::wstring text;
        std::wstring title;
        if (i == 0 && !carry.empty())
        {
            // `text` is empty here, so the swap also clears `carry`. It is filled again only if
            // this volume reaches its quota.
            text.swap(carry);
            title = kCarriedTitle;
        }
        else
        {
            // Copied first, because pop_front destroys the record.
            const CTransferRecord record = chapters.front();
            chapters.pop_front();
            std::wstring page = record.file_path;
            if (page.empty())
            {
                int number = 0;
                if (!ParseNumber(record.seq_id, &number))
                    m_shell.ShowMessage(Format(L"error: i=%d", static_cast<int>(i)));
                page = m_programDir + L"/current_data/" + std::to_wstring(number) + L".htm";
            }
            text = m_pages.RunPageJob(pagejob::PlainText{page}).text;
            title = record.position + L" " + record.message;
        }
        if (volumes && total + text.size() >= quota)
        {
            // With a quota of 1000, 800 characters used and a text of 500, 200 stay here and 300
            // go into `carry` behind the marker. The comparison keeps the unsigned subtraction
            // from wrapping. Setting `full` ends the volume on the next pass, after this part has
            // been written.
            const size_t fit = std::min(quota > total ? quota - total : 0, text.size());
            carry = kCarryMarker + std::wstring(L"\n") + text.substr(fit);
            text = text.substr(0, fit) + L"\n  " + kContinued;
            full = true;
        }
        else
            total += text.size();
        if (text.empty())
            text = L"更多书籍尽在Quillnest(" + SiteHome() + L")";

        // The reader's chapter files are UTF-16LE without a mark.
        const std::wstring file = L"jar/" + std::to_wstring(i);
        const std::string chapter = plat::WideToUtf16Bytes(text, false);
        if (!engine::WriteBytes(Resolve(file), chapter, false))
        {
            m_shell.ShowMessage(L"无法写入章节文件 " + file);
            return false;
        }
        // Number, size and title: 100 characters of two bytes each under the title "1 Start" give
        // "0,202,1 Start" for the first file.
        const std::wstring entry = std::to_wstring(i) + L"," +
                                   std::to_wstring(chapter.size() + 2) + L"," + title;
        const std::string bytes = IndexEntry(entry);
        // `index` already holds the book's name and the room for the count, so these use up part
        // of the limit too.
        if (index->size() + bytes.size() > kChapterIndexLimit)
        {
            m_shell.ShowMessage(kIndexTooLong);
            return false;
        }
        index->append(bytes);
        *chapterCount = static_cast<int>(i) + 1;

        // Asked at most once per volume, after the chapter that takes the count past the limit has
        // been written.
        if (!warned && total > kVolumeWarnChars)
        {
            warned = true;
            const PromptAnswer answer = m_shell.ShowPrompt(
                L"单册书籍内容太长(目前字数：" + std::to_wstring(total) +
                    L"，>50万字),有些手机不能正常安装，建议您分册制作",
                4);
            if (answer.button == 1)
                return false;
        }
    }
    return true;
}

bool CJarBook::BuildVolume(std::list<CTransferRecord>& chapters, int* volume, std::wstring* carry,
                           CTransferRecord* book)
{
    const bool volumes = m_app.m_nVolumeCount != 1;
    const std::wstring& fileName = m_app.m_book.m_strFileName;
    // Checked before any folder is touched, as the name later becomes part of the target path.
    if (!plat::IsPlainFileName(fileName))
    {
        m_shell.ShowMessage(L"文件名无效：" + fileName);
        return false;
    }
    if (!jarumd::ResetFolder(Resolve(L"jar")) || !jarumd::ResetFolder(Resolve(L"jar/META-INF")))
    {
        m_shell.ShowMessage(L"无法创建临时文件夹 jar");
        return false;
    }

    std::wstring name = book->file_name.substr(0, kMaxNameChars);
    if (volumes)
        name += L"_" + std::to_wstring(*volume + 1);
    // The index runs in this order: "0", the name, the chapter count, one entry per chapter, the
    // remark. The size of `head` marks where the count goes.
    const std::string head = IndexEntry(L"0") + IndexEntry(name);
    // Room for the chapter count, which is known only afterwards.
    std::string index = head + std::string(5, '\0');
    int chapterCount = 0;
    if (!WriteVolumeChapters(chapters, &index, &chapterCount, *carry))
        return false;
    index += IndexEntry(L"       " + book->file_remark.substr(0, kMaxNameChars));
    if (index.size() > kIndexLimit)
    {
        m_shell.ShowMessage(kIndexTooLong);
        return false;
    }
    // Three digits and the two length bytes fill the reserved five: 7 becomes 00 03 and "007". A
    // count of 1000 takes six bytes, and replace moves the rest along.
    index.replace(head.size(), 5, IndexEntry(Format(L"%03d", chapterCount)));
    if (!jarumd::WriteFileBytes(Resolve(L"jar/index"), index, m_shell))
        return false;

    const fs::path temp = Resolve(L"temp.jar");
    // copy_file without an overwrite option fails when its target exists, so a leftover from an
    // earlier make has to go first.
    RemoveFile(temp);
    std::error_code ec;
    if (!fs::is_regular_file(Resolve(L"ebook.jar"), ec))
    {
        m_shell.ShowMessage(L"找不到手机阅读器模板 ebook.jar，无法制作JAR电子书");
        return false;
    }
    if (!fs::copy_file(Resolve(L"ebook.jar"), temp, ec))
    {
        RemoveFile(temp);
        m_shell.ShowMessage(L"无法复制阅读器模板 ebook.jar：" + plat::Utf8ToWide(ec.message()));
        return false;
    }

    // Up to here the volume's number was *volume + 1, from here on it is *volume itself. The first
    // volume thus gets "_1" both in its title and in its file name.
    ++*volume;
    // MIDP tells suites apart by name and vendor, so volumes need names of their own to be
    // installed side by side.
    const std::wstring midlet = volumes ? name : book->file_name;
    const std::wstring vendor = L"Folivo(" + SiteHome() + L")";
    const std::wstring manifest = L"Manifest-Version: 2.0.2\n"
                                  L"MIDlet-Name: " + midlet + L"\n"
                                  L"MIDlet-Icon: ebook.png\n"
                                  L"MIDlet-1: " + midlet + kMidletClass + L"\n"
                                  L"MIDlet-Version: 2.0.2\n"
                                  L"MIDlet-Vendor: " + vendor + L"\n"
                                  L"MicroEdition-Configuration: CLDC-1.0\n"
                                  L"MicroEdition-Profile: MIDP-1.0\n";
    if (!jarumd::WriteFileBytes(Resolve(L"jar/META-INF/MANIFEST.MF"), plat::WideToUtf8(manifest),
                                m_shell))
    {
        RemoveFile(temp);
        return false;
    }

    // The entries land as the phone reader looks them up: "0".., "index" and
    // "META-INF/MANIFEST.MF" (which replaces the template's).
    std::vector<std::string> entries = {"index", "META-INF/MANIFEST.MF"};
    // Only listed names are packed, and chapterCount covers just the files written for this
    // volume.
    for (int i = 0; i < chapterCount; ++i)
        entries.push_back(std::to_string(i));
    if (!engine::archive::PackZip(temp, Resolve(L"jar"), entries))
    {
        RemoveFile(temp);
        m_shell.ShowMessage(L"JAR打包失败：阅读器模板 ebook.jar 不是有效的JAR文件，或 7za 无法运行");
        return false;
    }
    book->start_time = jarumd::NowText();

    std::wstring stem = jarumd::NameStem(fileName);
    if (volumes)
        stem += L"_" + std::to_wstring(*volume);
    // Volumes are gathered in jar_temp under numbered names, while a single book goes straight to
    // its save folder under the chosen file name.
    const fs::path folder = volumes ? Resolve(L"jar_temp") : Resolve(book->file_path);
    const fs::path jarTarget = folder / plat::WideToUtf8(volumes ? stem + L".jar" : fileName);
    std::vector<std::pair<fs::path, fs::path>> placed = {{jarTarget, temp}};

    const std::wstring jad = stem + L".jad";
    if (m_app.m_nJarOption == 1)
    {
        // Written after packing because MIDlet-Jar-Size must be the size of the finished JAR. The
        // URL is a bare file name, so the JAD has to lie in the same folder as the JAR.
        const std::wstring text = L"MIDlet-Name: " + midlet + L"\n"
                                  L"MIDlet-1: " + midlet + kMidletClass + L"\n"
                                  L"MIDlet-Jar-Size: " + std::to_wstring(FileLength(temp)) + L"\n"
                                  L"MIDlet-Jar-URL:" + stem + L".jar\n"
                                  L"MIDlet-Vendor: " + vendor + L"\n"
                                  L"MIDlet-Version: 2.0.2\n";
        if (!jarumd::WriteFileBytes(Resolve(L"jar_descriptor.jad"), plat::WideToUtf8(text), m_shell))
        {
            RemoveFile(temp);
            return false;
        }
        placed.push_back({folder / plat::WideToUtf8(jad), Resolve(L"jar_descriptor.jad")});
    }
    // The result is kept until both temporary files are gone, whether placing worked or not.
    // Without a JAD the first removal finds nothing, which RemoveFile ignores.
    const bool done = jarumd::PlaceFiles(placed, m_shell);
    RemoveFile(Resolve(L"jar_descriptor.jad"));
    RemoveFile(temp);
    return done;
}

} // namespace makers
