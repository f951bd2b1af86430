// The reader and the HTML export of CUMDFileManager. The file is outside
// input: every length and offset in it is checked against the data before it
// is used. Damaged text fails the file as a whole rather than giving a book
// with missing or shifted text; a file cut or damaged behind the text (a lost
// trailer or page table) still gives its chapters.
#include "kiln/umd/UMDFileManager.h"

#include "kiln/Notify.h"
#include "kiln/umd/UmdTextConvert.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/RegularFile.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace
{
constexpr uint32_t kMagic = 0xDE9A9B89;

// The whole book, read into page blocks of its own (no cleared copy first; a
// large book takes huge pages).
bool ReadWholeFile(const std::filesystem::path& path, plat::CPageBlock& block,
                   std::string_view& bytes)
{
    // The byte reader counts in 32-bit positions.
    return plat::ReadRegularFile(path, static_cast<size_t>(INT_MAX) - 1, block, bytes) &&
           !bytes.empty();
}
} // namespace

bool CUMDFileManager::Read(const std::wstring& path)
{
    m_chapters.Clear();
    plat::CPageBlock block;
    std::string_view file;
    if (!ReadWholeFile(plat::InProgramDir(path), block, file))
        return false;
    CMByteInputStream in(reinterpret_cast<const unsigned char*>(file.data()),
                         static_cast<int>(file.size()));
    if (in.ReadUInt32LE() != kMagic)
        return false;

    m_readBlocks.clear();
    m_chapterOffsets.clear();
    auto fail = [this]
    {
        m_chapters.Clear();
        m_readBlocks.clear();
        return false;
    };

    // A framing fault (a header or payload running past the data, a length
    // below its header) ends the walk; whether the book survives is decided
    // by the text below.
    bool damaged = false;
    int16_t currentSection = 0;
    int tag = in.ReadByte();
    while (tag == '#' && !damaged)
    {
        if (in.Remaining() < 4)
        {
            damaged = true;
            break;
        }
        const auto id = static_cast<int16_t>(in.ReadUInt16LE());
        const auto flag = static_cast<uint8_t>(in.ReadByte());
        const int length = in.ReadByte();
        if (length < UMD_DCTS_HEAD_LEN || length - UMD_DCTS_HEAD_LEN > in.Remaining())
        {
            damaged = true;
            break;
        }
        const int payload = length - UMD_DCTS_HEAD_LEN;
        CMByteInputStream section(in.Data() + in.Position(), payload);
        if (!ReadSection(id, flag, static_cast<uint8_t>(payload), section))
            return fail();
        in.Skip(payload);

        // Blocks go on after the licence and content-id sections that the
        // writer puts between them.
        currentSection = (id == DCTS_CMD_ID_CONTENT_ID || id == DCTS_CMD_ID_LICENSE_KEY)
                             ? DCTS_CMD_ID_CHAP_STR
                             : id;
        tag = in.ReadByte();
        while (tag == '$')
        {
            if (in.Remaining() < 8)
            {
                damaged = true;
                break;
            }
            const uint32_t reference = in.ReadUInt32LE();
            const uint32_t recordLength = in.ReadUInt32LE();
            if (recordLength < UMD_DCTD_HEAD_LEN ||
                recordLength - UMD_DCTD_HEAD_LEN > static_cast<uint32_t>(in.Remaining()))
            {
                damaged = true;
                break;
            }
            const int recordPayload = static_cast<int>(recordLength - UMD_DCTD_HEAD_LEN);
            CMByteInputStream record(in.Data() + in.Position(), recordPayload);
            if (!ReadAdditional(currentSection, reference, recordPayload, record))
                return fail();
            in.Skip(recordPayload);
            tag = in.ReadByte();
        }
    }

    // Behind damage, only a book whose whole text and chapter list were read
    // before it is kept.
    if (!DecodeChapters() || (damaged && (m_fileLength == 0 || m_chapters.IsEmpty())))
        return fail();
    m_readBlocks.clear();
    m_readBlocks.shrink_to_fit();
    return true;
}

bool CUMDFileManager::DecodeChapters()
{
    // Offsets without a title record are ignored; titles without an offset
    // keep an empty text.
    const size_t used = std::min(m_chapterOffsets.size(), static_cast<size_t>(m_chapters.Size()));
    for (size_t j = 1; j < used; j++)
        if (m_chapterOffsets[j] < m_chapterOffsets[j - 1])
            return false;
    const size_t length = m_fileLength;
    auto start = [&](size_t j) { return std::min<size_t>(m_chapterOffsets[j], length); };
    auto end = [&](size_t j)
    { return std::max(start(j), j + 1 < used ? start(j + 1) : length); };

    // The text is decoded as the blocks inflate: each chapter's bytes are
    // gathered in one buffer, used again for the next chapter, so that the
    // whole text is never held beside its decoded chapters.
    std::vector<unsigned char> block;
    std::vector<unsigned char> chapter;
    size_t at = 0; // bytes of the text inflated so far
    size_t j = 0;
    auto finish = [&]
    {
        m_chapters[static_cast<int>(j)].m_text =
            UmdBytesToWideText(chapter.data(), static_cast<int>(chapter.size()));
        chapter.clear();
        ++j;
    };
    for (const std::span<const unsigned char> packed : m_readBlocks)
    {
        if (at >= length)
            break;
        block.clear();
        int produced = 0;
        const int rc = Inflate(packed, block, produced);
        if (rc != Z_OK)
        {
            zerr(rc);
            return false;
        }
        // Other writers pad the last block; the declared length is the text.
        size_t left = std::min(static_cast<size_t>(produced), length - at);
        const unsigned char* bytes = block.data();
        while (left > 0 && j < used)
        {
            if (at < start(j))
            {
                const size_t skip = std::min(left, start(j) - at);
                bytes += skip;
                left -= skip;
                at += skip;
                continue;
            }
            const size_t take = std::min(left, end(j) - at);
            chapter.insert(chapter.end(), bytes, bytes + take);
            bytes += take;
            left -= take;
            at += take;
            if (at == end(j))
                finish();
        }
        at += left;
    }
    // Missing text would shift or blank the chapters behind it.
    if (at < length)
        return false;
    while (j < used)
        finish();
    return true;
}

bool CUMDFileManager::ReadSection(int16_t id, uint8_t, uint8_t payloadLength, CMByteInputStream& in)
{
    auto need = [&](int n) { return payloadLength >= n; };
    switch (id)
    {
    case DCTS_CMD_ID_VERSION:
        if (!need(3))
            return false;
        in.Skip(1);
        m_seed = static_cast<uint16_t>(in.ReadUInt16LE());
        return true;
    case DCTS_CMD_ID_TITLE:
        UmdBytesToWideString(in.Data(), payloadLength, m_title);
        return true;
    case DCTS_CMD_ID_AUTHOR:
        UmdBytesToWideString(in.Data(), payloadLength, m_author);
        return true;
    case DCTS_CMD_ID_YEAR:
        UmdBytesToWideString(in.Data(), payloadLength, m_year);
        return true;
    case DCTS_CMD_ID_MONTH:
        UmdBytesToWideString(in.Data(), payloadLength, m_month);
        return true;
    case DCTS_CMD_ID_DAY:
        UmdBytesToWideString(in.Data(), payloadLength, m_day);
        return true;
    case DCTS_CMD_ID_GENDER:
        UmdBytesToWideString(in.Data(), payloadLength, m_gender);
        return true;
    case DCTS_CMD_ID_PUBLISHER:
        UmdBytesToWideString(in.Data(), payloadLength, m_publisher);
        return true;
    case DCTS_CMD_ID_VENDOR:
        UmdBytesToWideString(in.Data(), payloadLength, m_vendor);
        return true;
    case DCTS_CMD_ID_CONTENT_ID:
        if (!need(4))
            return false;
        m_contentId = in.ReadUInt32LE();
        return true;
    case DCTS_CMD_ID_FILE_LENGTH:
        if (!need(4))
            return false;
        m_fileLength = in.ReadUInt32LE();
        return true;
    case DCTS_CMD_ID_FIXED_LEN:
        return need(4);
    case DCTS_CMD_ID_REF_CONTENT:
    case DCTS_CMD_ID_CHAP_OFF:
    case DCTS_CMD_ID_CHAP_STR:
        if (!need(4))
            return false;
        m_currentRef = in.ReadUInt32LE();
        return true;
    case DCTS_CMD_ID_COVER_PAGE:
        if (!need(5))
            return false;
        in.Skip(1);
        m_currentRef = in.ReadUInt32LE();
        return true;
    default:
        // Page tables, the licence key and whatever else: not needed to read
        // the book.
        return true;
    }
}

bool CUMDFileManager::ReadAdditional(int16_t sectionId, uint32_t reference, int payloadLength,
                                     CMByteInputStream& in)
{
    switch (sectionId)
    {
    case DCTS_CMD_ID_COVER_PAGE:
        // A second cover replaces the first.
        in.ReadBytes(m_cover, payloadLength);
        return true;
    case DCTS_CMD_ID_CHAP_OFF:
        m_chapterOffsets.clear();
        for (int i = 0; i < payloadLength / 4; i++)
            m_chapterOffsets.push_back(in.ReadUInt32LE());
        return true;
    case DCTS_CMD_ID_CHAP_STR:
        if (reference == m_currentRef)
        {
            while (in.Remaining() > 0)
            {
                const int n = in.ReadByte();
                if (n > in.Remaining())
                    return false;
                CUMDChapter chapter;
                UmdBytesToWideString(in.Data() + in.Position(), n, chapter.m_title);
                in.Skip(n);
                m_chapters.Add(chapter);
            }
            return true;
        }
        m_readBlocks.emplace_back(in.Data() + in.Position(), static_cast<size_t>(payloadLength));
        return true;
    default:
        return true;
    }
}

int CUMDFileManager::Inflate(std::span<const unsigned char> block,
                             std::vector<unsigned char>& output, int& outputLength)
{
    outputLength = 0;
    // One byte more than a block may hold tells an oversized block apart.
    const size_t base = output.size();
    output.resize(base + kInflateCapacity + 1);
    z_stream zs{};
    zs.next_in = const_cast<Bytef*>(block.data());
    zs.avail_in = static_cast<uInt>(block.size());
    int rc = inflateInit(&zs);
    if (rc != Z_OK)
        return rc;
    for (;;)
    {
        const uLong produced = zs.total_out;
        if (produced > static_cast<uLong>(kInflateCapacity))
        {
            rc = Z_DATA_ERROR;
            break;
        }
        zs.next_out = output.data() + base + produced;
        zs.avail_out =
            static_cast<uInt>(std::min<uLong>(16384, output.size() - base - produced));
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
        {
            rc = zs.total_out > static_cast<uLong>(kInflateCapacity) ? Z_DATA_ERROR : Z_OK;
            break;
        }
        if (rc == Z_NEED_DICT || rc == Z_BUF_ERROR)
        {
            // A dictionary this format never uses, or a stream that ends
            // before its end mark.
            rc = Z_DATA_ERROR;
            break;
        }
        if (rc != Z_OK)
            break;
    }
    if (rc == Z_OK)
        outputLength = static_cast<int>(zs.total_out);
    output.resize(base + static_cast<size_t>(outputLength));
    inflateEnd(&zs);
    return rc;
}

int CUMDFileManager::SaveAsHtmlFile(const std::wstring& folder, int& number, std::wstring& titles,
                                    int budget)
{
    long long counted = 0; // may pass INT_MAX when the budget is unbounded
    bool ok = true;
    for (int i = 0; ok && i < m_chapters.Size(); i++)
    {
        const CUMDChapter& chapter = m_chapters[i];
        const size_t length = chapter.m_text.size();
        for (size_t start = 0, k = 1; ok && (start < length || k == 1);
             start += kHtmlPieceLength, k++)
        {
            std::wstring piece = chapter.m_text.substr(start, kHtmlPieceLength);
            replace_all_distinct(piece, L"\n", L"<BR>\r\n");
            const std::wstring page = folder + L"\\" + std::to_wstring(number) + L".htm";
            const std::string bytes = "\xFF\xFE" + plat::WideToUtf16Bytes(piece, false);
            const std::filesystem::path target = plat::InProgramDir(page);
            FILE* file = std::fopen(target.c_str(), "wb");
            bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            if (file && std::fclose(file) != 0)
                written = false;
            if (!written)
            {
                kiln::Notify(kiln::kNotifyError, L"无法写入页面文件：" + page, L"错误");
                ok = false;
                break;
            }
            number++;
            if (counted < budget)
            {
                // "|" ends each title: one inside a title would make two.
                std::wstring title = chapter.m_title;
                std::replace(title.begin(), title.end(), L'|', L'\uFF5C');
                titles += title;
                if (k > 1)
                    titles += L" " + std::to_wstring(k);
                titles += L"|";
            }
            counted += static_cast<int>(chapter.m_title.size()) + 1;
        }
    }
    m_chapters.Clear();
    m_cover.clear();
    m_chapterOffsets.clear();
    return ok ? 1 : 0;
}
