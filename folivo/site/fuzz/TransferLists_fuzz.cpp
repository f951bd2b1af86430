// A transfer list file as anything could have left it: read it into both
// lists and check that every row came in with the key it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "folivo/site/TransferLists.h"

namespace
{
struct Table : ITransferTable
{
    std::vector<std::vector<std::wstring>> rows;
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    std::wstring GetItemText(int row, int column) const override
    {
        return row >= 0 && row < GetRowCount() && column >= 0 && column < 12 ? rows[row][column]
                                                                              : std::wstring();
    }
    void InsertRow(int row) override { rows.insert(rows.begin() + row, std::vector<std::wstring>(12)); }
    void SetItemText(int row, int column, const std::wstring& text) override
    {
        rows.at(row).at(column) = text;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int which : {LIST_UPLOAD, LIST_DOWNLOAD})
    {
        Table table;
        LoadTransferListText(text, which, &table);
        const int keyColumn = TransferListFormatOf(which).rowKeyColumn;
        for (int row = 0; row < table.GetRowCount(); ++row)
            if (table.GetItemText(row, keyColumn) != std::to_wstring(table.GetRowCount() - row))
                __builtin_trap();
    }
    return 0;
}
