// A table as the RTF-to-HTML converter gathers it: rows of cells, each row with
// its list of cell definitions. `table::make` writes it as one HTML table whose
// zero-height first row fixes a column grid from every edge that occurs.
// Positions are in twips and are written in pixels at 15 twips per pixel.
#pragma once

#include "kiln/rtf/killing_ptr_vector.h"

#include <string>

// One \cellx definition with the border, merge and alignment words before it.
struct table_cell_def
{
    enum valign_type
    {
        valign_top = 0,
        valign_bottom = 1,
        valign_center = 2,
    };

    bool top_border = false;
    bool bottom_border = false;
    bool left_border = false;
    bool right_border = false;
    // The border flag that a following \brdrnone clears; points into this
    // record (a copy points into the copy).
    bool* active_border = nullptr;
    int right = 0; // twips
    int left = 0;  // twips; filled by table::make
    bool merged = false;
    bool first_merged = false;
    int valign = valign_top;

    table_cell_def() = default;
    table_cell_def(const table_cell_def& other);
    table_cell_def& operator=(const table_cell_def& other);
};

struct table_cell
{
    int rowspan = 0; // filled by table::make
    std::string text;
};

typedef killing_ptr_vector<table_cell_def> table_cell_defs;

struct table_row
{
    killing_ptr_vector<table_cell> cells;
    // The cell definitions of the row; owned by the converter's list of
    // definition lists, which outlives the table. None while the row is open.
    table_cell_defs* cell_defs = nullptr;
    int height = -1000; // twips; does not reach the HTML
    int left = -1000;   // twips
};

class table : public killing_ptr_vector<table_row>
{
public:
    table();
    table(const table& other);
    table& operator=(const table& other);
    ~table();

    // The HTML of the table. Rows without cells are removed first. Throws
    // std::logic_error when the rows do not fit their definitions.
    std::string make();
};

extern template class killing_ptr_vector<table_row>;
extern template class killing_ptr_vector<table_cell>;
extern template class killing_ptr_vector<table_cell_def>;
