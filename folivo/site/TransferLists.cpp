/*
 * Turns transfer records into table rows and moves those rows to and from an XML file. New rows
 * enter through mode 0 of the two update functions, and loading takes the same path, so a reloaded
 * row is built and numbered like a fresh one. Saving walks the table upwards and loading inserts
 * at the top, so the two orders cancel out. Afterwards list_row_id links a record to its row.
 */
#include "folivo/site/TransferLists.h"

#include "platform/fs/AtomicFile.h"
#include "platform/text/Numbers.h"

#include "folivo/engine/XmlNesting.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"
#include "platform/fs/RegularFile.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const wchar_t* const kTransferListTooLongText =
    L"xml内容太长,最新上传(或下载)列表信息将不被保存！请把安装文件夹下的\r\n "
    L"uploadata.xml或downloadata.xml备份后删除,再重启软件即正常";
const wchar_t* const kTransferListSaveErrorText = L"保存xml出错";

namespace
{

// The element names stand in UploadColumn order, because a save takes the position in this list as
// the table column. A name moved here without the enum puts cell text under the wrong element.
// Loading goes by element name, so renaming one makes older files lose that value.
const TransferListFormat kUploadFormat = {
    "uploadata.xml",
    "upload_root",
    "upload_data",
    {"shared", "book_name", "remark", "book_format", "start_time", "percent", "file_path",
     "author", "um_seq_id", "list_seq_id", "online_name"},
    UL_ROW_KEY,
    UL_PERCENT,
};

const TransferListFormat kDownloadFormat = {
    "downloadata.xml",
    "download_root",
    "download_data",
    {"sender", "book_name", "remark", "file_size", "percent", "start_time", "end_time",
     "file_path", "error", "um_seq_id", "list_seq_id", "upload_user_id"},
    DL_ROW_KEY,
    DL_PERCENT,
};

// Decimal text read as atoi reads it (blanks, a sign, digits up to the first
// other character; none gives 0), held within int.
int LeadingInt(const std::wstring& text)
{
    return plat::ParseInt(text);
}

// Compares the key as text, so "7" and "07" are different keys. The scan stops at the first match
// from the top, so of two rows with one key the newer one is found.
int FindRow(const ITransferTable& table, int keyColumn, const std::wstring& key)
{
    const int rows = table.GetRowCount();
    for (int row = 0; row < rows; ++row)
        if (table.GetItemText(row, keyColumn) == key)
            return row;
    return -1;
}

// XML 1.0 has no place for most control characters: a cell holding one would
// make a file that cannot be read back, so they are left out of the file.
std::wstring XmlSafe(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
    {
        // The cast lets the ranges be compared as code points. Tab, line feed and carriage return
        // pass; 0x1F, the surrogates 0xD800 to 0xDFFF and 0xFFFE are dropped.
        const unsigned u = static_cast<unsigned>(c);
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
                             (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
        if (allowed)
            out += c;
    }
    return out;
}

// Writes the document in place of `file`, whole or not at all.
bool WriteBeside(const TiXmlDocument& doc, const std::filesystem::path& file)
{
    return plat::ReplaceFileWith(file, [&doc](FILE* out) { return doc.SaveFile(out); });
}

std::wstring CutValue(std::wstring value)
{
    if (value.size() > kTransferListMaxValue)
        value.resize(kTransferListMaxValue);
    return value;
}

} // namespace

const TransferListFormat& TransferListFormatOf(int which)
{
    return which == LIST_UPLOAD ? kUploadFormat : kDownloadFormat;
}

std::wstring PercentText(int percent)
{
    return std::to_wstring(percent) + L"%";
}

// Reads just the top row, which holds the highest key as long as rows enter at the top. A top key
// of "41" gives 42, and text without digits reads as 0 and gives 1. From INT_MAX - 1 upwards the
// result stays INT_MAX, since adding one to INT_MAX would overflow.
int NextRowKey(const ITransferTable& table, int keyColumn)
{
    if (table.GetRowCount() <= 0)
        return 1;
    const int top = LeadingInt(plat::Trim(table.GetItemText(0, keyColumn)));
    return top >= INT_MAX - 1 ? INT_MAX : top + 1;
}

int UpdateUploadRow(ITransferTable* table, CTransferRecord& record, int mode)
{
    if (!table)
        return 1;
    if (mode == 0)
    {
        // The key has to be taken before InsertRow: afterwards row 0 is the new empty row, and the
        // result would be 1 every time.
        const int key = NextRowKey(*table, UL_ROW_KEY);
        table->InsertRow(0);
        const std::wstring cells[UL_COLUMN_COUNT] = {
            record.shared == 1 ? L"YES" : L"NO",
            record.file_name,
            record.file_remark,
            record.kind_name,
            record.start_time,
            PercentText(record.percent),
            record.file_path,
            record.author,
            record.seq_id,
            std::to_wstring(key),
            record.online_name,
        };
        for (int column = 0; column < UL_COLUMN_COUNT; ++column)
            table->SetItemText(0, column, cells[column]);
        record.list_row_id = std::to_wstring(key);
        return 1;
    }
    const int row = FindRow(*table, UL_ROW_KEY, record.list_row_id);
    if (row < 0)
        return 1;
    // A row once shared stays shared: an update without an id leaves it.
    if (!record.seq_id.empty())
        table->SetItemText(row, UL_SHARED, L"YES");
    table->SetItemText(row, UL_PERCENT, PercentText(record.percent));
    // Written even when empty, so an update without an id clears this cell while the shared cell
    // keeps its YES.
    table->SetItemText(row, UL_SEQ_ID, record.seq_id);
    return 1;
}

int UpdateDownloadRow(ITransferTable* table, CTransferRecord& record, int mode)
{
    if (!table)
        return 1;
    if (mode == 0)
    {
        const int key = NextRowKey(*table, DL_ROW_KEY);
        table->InsertRow(0);
        const std::wstring cells[DL_COLUMN_COUNT] = {
            record.upload_user,
            record.file_name,
            record.file_remark,
            record.file_size,
            PercentText(record.percent),
            record.start_time,
            record.end_time,
            record.file_path,
            record.error,
            record.seq_id,
            std::to_wstring(key),
            record.user_id,
        };
        for (int column = 0; column < DL_COLUMN_COUNT; ++column)
            table->SetItemText(0, column, cells[column]);
        record.list_row_id = std::to_wstring(key);
        return 1;
    }
    const int row = FindRow(*table, DL_ROW_KEY, record.list_row_id);
    if (row < 0)
        return 1;
    // The path is part of the update because DownloadFile sets the local name anew on each try, so
    // the one stored at insert can be out of date.
    table->SetItemText(row, DL_FILE_PATH, record.file_path);
    table->SetItemText(row, DL_ERROR, record.error);
    table->SetItemText(row, DL_PERCENT, PercentText(record.percent));
    table->SetItemText(row, DL_END_TIME, record.end_time);
    return 1;
}

bool UpdateRowProgress(ITransferTable& table, int which, int percent, int rowKey)
{
    const TransferListFormat& format = TransferListFormatOf(which);
    const int row = FindRow(table, format.rowKeyColumn, std::to_wstring(rowKey));
    if (row < 0)
        return false;
    table.SetItemText(row, format.percentColumn, PercentText(percent));
    return true;
}

TransferListSave SaveTransferList(const ITransferTable* table, int which,
                                  const std::filesystem::path& file)
{
    try
    {
        const TransferListFormat& format = TransferListFormatOf(which);
        TiXmlDocument doc;
        // InsertEndChild stores a copy and returns a pointer to it, so root points into doc and
        // not at the temporary. For the same reason a cell is filled before it goes into its row,
        // and the row before it goes into root.
        TiXmlElement* root = doc.InsertEndChild(TiXmlElement(format.root))->ToElement();
        const int rows = table ? std::min(table->GetRowCount(), kTransferListMaxRows) : 0;
        // With 250 rows this runs from row 99 up to row 0, and rows 100 to 249, the oldest, are
        // left out.
        for (int row = rows - 1; row >= 0; --row)
        {
            TiXmlElement rowElement(format.row);
            for (size_t column = 0; column < format.columns.size(); ++column)
            {
                TiXmlElement cell(format.columns[column]);
                const std::string text =
                    plat::WideToUtf8(XmlSafe(table->GetItemText(row, static_cast<int>(column))));
                cell.InsertEndChild(TiXmlText(text));
                rowElement.InsertEndChild(cell);
            }
            root->InsertEndChild(rowElement);
        }

        TiXmlPrinter printer;
        // Stream printing leaves out indents and line breaks, so the length checked below counts
        // content and markup but no layout. The file itself is written by SaveFile, which adds
        // them.
        printer.SetStreamPrinting();
        doc.Accept(&printer);
        const std::string text =
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n") + printer.CStr();
        // The limit counts the text as the ANSI code page holds it.
        if (plat::WideToMultiByte(plat::Utf8ToWide(text), plat::kCodePageAnsi).size() >
            kTransferListMaxBytes)
            return TransferListSave::TooLong;

        // Only a text that reads back is written.
        TiXmlDocument check;
        check.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (check.Error())
            return TransferListSave::NotWritten;
        // The parsed copy is written rather than doc because it has the declaration, which was
        // added only to the text, and because it is the very document that was read back.
        return WriteBeside(check, file) ? TransferListSave::Written : TransferListSave::NotWritten;
    }
    catch (const std::exception&)
    {
        return TransferListSave::NotWritten;
    }
}

int LoadTransferList(const std::filesystem::path& file, int which, ITransferTable* table)
{
    std::string text;
    try
    {
        // A save writes at most 100 rows of 16 values cut at 999 characters;
        // even with every character escaped that is under 16 MB. A bigger file
        // is none of ours and is not read at all (its parse would take
        // gigabytes).
        constexpr std::uintmax_t kMaxListFileBytes = 16u << 20;
        if (!plat::ReadRegularFile(file, kMaxListFileBytes, text))
            return 0;
    }
    catch (const std::exception&)
    {
        return 0;
    }
    return LoadTransferListText(text, which, table);
}

int LoadTransferListText(const std::string& text, int which, ITransferTable* table)
{
    try
    {
        // The XML library trusts the lengths that UTF-8 lead bytes announce and
        // would read past the end of a text cut inside a character: only valid
        // UTF-8 reaches it (a stray byte becomes U+FFFD).
        const std::string valid =
            plat::IsValidUtf8(text) ? text : plat::WideToUtf8(plat::Utf8ToWide(text));
        // The list files are three levels deep.
        if (!NestingWithin(valid, 16))
            return 0;
        TiXmlDocument doc;
        doc.Parse(valid.c_str(), nullptr, TIXML_ENCODING_UTF8);
        // Checked before the first insert, so a damaged file cannot leave half a list in the
        // table. TinyXML also reports an empty text as an error, so an empty file gives 0.
        if (doc.Error())
            return 0;
        const TransferListFormat& format = TransferListFormatOf(which);
        const TiXmlElement* root = doc.FirstChildElement(format.root);
        if (!root || !table)
            return 1;
        // Only the rows a save keeps are read: the last ones of the file,
        // which end up on top (a file of 400,000 rows would fill the list).
        std::vector<const TiXmlElement*> rows;
        for (const TiXmlElement* rowElement = root->FirstChildElement(format.row); rowElement;
             rowElement = rowElement->NextSiblingElement(format.row))
            rows.push_back(rowElement);
        // With 250 row elements 150 are skipped and elements 150 to 249 are inserted. The
        // comparison comes first because the sizes are unsigned and 40 - 100 would wrap around.
        const size_t skipped =
            rows.size() > static_cast<size_t>(kTransferListMaxRows) ? rows.size() - kTransferListMaxRows : 0;
        for (auto at = rows.begin() + static_cast<std::ptrdiff_t>(skipped); at != rows.end(); ++at)
        {
            const TiXmlElement* rowElement = *at;
            CTransferRecord record;
            record.parsed = 1;
            // One set of names serves both lists. An element that is missing, empty or starts with
            // something other than text leaves the field as the new record has it, as sender does
            // in an upload file.
            auto value = [rowElement](const char* name, std::wstring& field)
            {
                const TiXmlElement* cell = rowElement->FirstChildElement(name);
                const TiXmlNode* first = cell ? cell->FirstChild() : nullptr;
                if (first && first->ToText())
                    field = CutValue(plat::Utf8ToWide(first->Value()));
            };
            std::wstring percent, shared;
            value("book_name", record.file_name);
            value("remark", record.file_remark);
            value("percent", percent);
            value("sender", record.upload_user);
            value("file_size", record.file_size);
            value("start_time", record.start_time);
            value("end_time", record.end_time);
            value("file_path", record.file_path);
            value("error", record.error);
            value("um_seq_id", record.seq_id);
            // Mode 0 below overwrites this with a new key: saved keys 7, 8 and 9 loaded into an
            // empty list become 1, 2 and 3.
            value("list_seq_id", record.list_row_id);
            value("upload_user_id", record.user_id);
            value("shared", shared);
            value("book_format", record.kind_name);
            value("author", record.author);
            value("online_name", record.online_name);
            // The percent sign is dropped before the number is read: "45%" gives 45 and a missing
            // cell gives 0. PercentText adds the sign again on insert.
            std::wstring digits;
            for (wchar_t c : percent)
                if (c != L'%')
                    digits += c;
            record.percent = LeadingInt(digits);
            record.shared = plat::LowerAscii(shared) == L"yes" ? 1 : 0;
            if (which == LIST_UPLOAD)
                UpdateUploadRow(table, record, 0);
            else
                UpdateDownloadRow(table, record, 0);
        }
        return 1;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}
