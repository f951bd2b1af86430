// The rows of the upload and download lists and the two files they outlive
// the program in (uploadata.xml and downloadata.xml in the program folder).
//
// A list is reached through ITransferTable, a table of text cells addressed
// by row and column, so that the row rules and the file format work on the
// list views of the shell and on plain tables in tests alike.
//
// Rows: a new row always goes to the top and takes the row key of the row
// that was on top before plus one; the key is written back into the record's
// list_row_id, so that later updates of the same transfer find the row.
//
// Files: one row element per row and inside it one element per column, in
// column order, holding the cell text; UTF-8 with a declaration. At most the
// top 100 rows are kept, written bottom row first, so that reading them back
// (every row inserted at the top) gives the same order.
//
// Thread rules: UI thread only (the tables are the list views' rows).
#pragma once

#include "folivo/engine/TransferRecord.h"

#include <filesystem>
#include <string>
#include <vector>

// Which list: the argument `which` of the list operations.
enum TransferListKind
{
    LIST_UPLOAD = 1,
    LIST_DOWNLOAD = 2,
};

// Columns of the upload list.
enum UploadColumn
{
    UL_SHARED = 0,
    UL_BOOK_NAME = 1,
    UL_REMARK = 2,
    UL_KIND = 3,
    UL_START_TIME = 4,
    UL_PERCENT = 5,
    UL_FILE_PATH = 6,
    UL_AUTHOR = 7,
    UL_SEQ_ID = 8,
    UL_ROW_KEY = 9,
    UL_ONLINE_NAME = 10,
    UL_COLUMN_COUNT = 11,
};

// Columns of the download list.
enum DownloadColumn
{
    DL_SENDER = 0,
    DL_BOOK_NAME = 1,
    DL_REMARK = 2,
    DL_FILE_SIZE = 3,
    DL_PERCENT = 4,
    DL_START_TIME = 5,
    DL_END_TIME = 6,
    DL_FILE_PATH = 7,
    DL_ERROR = 8,
    DL_SEQ_ID = 9,
    DL_ROW_KEY = 10,
    DL_SENDER_ID = 11,
    DL_COLUMN_COUNT = 12,
};

// At most this many rows (the top ones) are saved.
constexpr int kTransferListMaxRows = 100;
// A list whose compact document text (in the ANSI code page) is longer is not
// saved; the old file stays.
constexpr size_t kTransferListMaxBytes = 600000;
// Longer values read from a file are cut to this many characters.
constexpr size_t kTransferListMaxValue = 999;

// The rows of one list as text cells.
class ITransferTable
{
public:
    virtual ~ITransferTable() = default;
    virtual int GetRowCount() const = 0;
    // Empty for a row or column that does not exist.
    virtual std::wstring GetItemText(int row, int column) const = 0;
    // A new row at `row` (0 the top) with every cell empty.
    virtual void InsertRow(int row) = 0;
    virtual void SetItemText(int row, int column, const std::wstring& text) = 0;
};

// The file name, the root and row element names and the column elements of a
// list, in column order.
struct TransferListFormat
{
    const char* fileName;
    const char* root;
    const char* row;
    std::vector<const char*> columns;
    int rowKeyColumn;
    int percentColumn;
};
// The format of LIST_UPLOAD or LIST_DOWNLOAD (anything else: the download list's).
const TransferListFormat& TransferListFormatOf(int which);

// "%d%%" of a percentage.
std::wstring PercentText(int percent);
// The row key of a new top row: the top row's key (blanks trimmed, decimal)
// plus one; 1 for an empty list or a top row without a key.
int NextRowKey(const ITransferTable& table, int keyColumn);

// Mode 0 inserts a row for the record at the top and stores its key in the
// record's list_row_id; any other mode updates the record's row (the first
// row whose key equals list_row_id; none: nothing changes). Always 1; a null
// table changes nothing.
int UpdateUploadRow(ITransferTable* table, CTransferRecord& record, int mode);
int UpdateDownloadRow(ITransferTable* table, CTransferRecord& record, int mode);
// Sets the percent cell of the first row whose key reads `rowKey` in
// decimal; false when no row matches.
bool UpdateRowProgress(ITransferTable& table, int which, int percent, int rowKey);


enum class TransferListSave
{
    Written,
    TooLong,     // the document would be too long; the old file stays
    NotWritten,  // the file could not be written; the old file stays
};

// Writes the top rows of `table` (none: an empty list) to `file`: beside it
// first, then renamed onto it, so that a failed write leaves the old file.
TransferListSave SaveTransferList(const ITransferTable* table, int which,
                                  const std::filesystem::path& file);

// Inserts the rows of the file at the top of `table`, in the order they were
// saved, each with a new row key. 1 when the file was read (also with no rows
// or another root), 0 when it is missing or not a list file; the table is
// then unchanged.
int LoadTransferList(const std::filesystem::path& file, int which, ITransferTable* table);
// The same over a document text (the file's bytes).
int LoadTransferListText(const std::string& text, int which, ITransferTable* table);

// The text shown when a list is too long to be saved.
extern const wchar_t* const kTransferListTooLongText;
// The text shown when a list file could not be written.
extern const wchar_t* const kTransferListSaveErrorText;
