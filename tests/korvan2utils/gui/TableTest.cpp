// The table's layout: pixel and fractional columns, cell spacing, default margins and truncated fractions.
#include "korvan2utils/gui/Table.h"
#include "tests/korvan2utils/gui/RecordingHost.h"

#include <functional>

using namespace GuiTesting;

namespace
{

using TableTest = RecordingHost;

// Flattens a table into text, row by row, with "x,y WxH; " for each cell, so that a whole layout
// is compared at once and a failure prints all of it. The test builds a new table for each case,
// applies the setup, runs a frame to lay it out and only then reads the cells. Each table is
// closed before the next case.
std::string Cells(GUI::Table* t)
{
    std::string s;
    for (int r = 0; r < t->GetRowCount(); ++r)
        for (int c = 0; c < t->GetColumnCount(); ++c)
        {
            GUI::Widget* cell = t->GetCell(c, r);
            s += std::to_string(cell->GetPosition().x) + "," + std::to_string(cell->GetPosition().y) + " " +
                 std::to_string(cell->GetSize().x) + "x" + std::to_string(cell->GetSize().y) + "; ";
        }
    return s;
}

TEST_F(TableTest, LaysOutByPixelsFractionsAndMargins)
{
    struct Case
    {
        const char* name;
        int columns, rows, width, height;
        std::function<void(GUI::Table*)> setup;
        const char* cells;
    };
    // The default margins take 2 pixels on each side. A third of 100 truncates to 33, so the cells
    // are 29 wide and start at 2, 35 and 68. Beside the zero-width column, the other keeps its
    // half of 100: 50 - 4 = 46.
    const Case cases[] = {
        {"pixels and halves of the rest", 3, 1, 300, 50,
         [](GUI::Table* t)
         {
             // The fixed 80 leaves 220 of 300, so each half is 110 and its cell 106; the columns
             // start at 0, 110 and 190.
             t->SetColumnWidth(1, 80);
             t->SetColumnWidthFraction(0, 0.5f);
             t->SetColumnWidthFraction(2, 0.5f);
         },
         "2,2 106x46; 112,2 76x46; 192,2 106x46; "},
        {"cell spacing with 12-pixel rows", 2, 3, 100, 100,
         [](GUI::Table* t)
         {
             // Spacing replaces the default margins: cells start at the column's edge and lose one
             // pixel at the right and bottom, 50 x 12 giving 49 x 11.
             t->SetCellSpacing(1);
             for (int r = 0; r < 3; ++r)
                 t->SetRowHeight(r, 12);
         },
         "0,0 49x11; 50,0 49x11; 0,12 49x11; 50,12 49x11; 0,24 49x11; 50,24 49x11; "},
        {"the default margins", 1, 1, 100, 100, [](GUI::Table*) {}, "2,2 96x96; "},
        {"a third truncates", 3, 1, 100, 20, [](GUI::Table*) {}, "2,2 29x16; 35,2 29x16; 68,2 29x16; "},
        {"a zero-width column keeps the minimum cell", 2, 1, 100, 20,
         [](GUI::Table* t) { t->SetColumnWidth(0, 0); }, "2,2 2x16; 2,2 46x16; "},
    };
    for (const Case& c : cases)
    {
        GUI::Table* table = Attach(new GUI::Table(blitter, c.columns, c.rows), 0, 0);
        table->SetSize(c.width, c.height);
        c.setup(table);
        // The setters wait for an invalidation.
        table->Invalidate(table);
        Frame();
        EXPECT_EQ(c.cells, Cells(table)) << c.name;
        table->Close();
        Frame();
    }
}

} // namespace
