// GUI::Table: the cells laid out row by row.
#include "korvan2utils/gui/Table.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

// Creates a clipped child widget for each cell and places the cells from per-column and per-row
// properties. Columns and rows start as equal fractions with margins of 2 pixels. The setters just
// store new values; Layout turns them into cell rectangles, once at construction and later from
// Update when Invalidate has set dirty.
Table::Table(Draw2D::Blitter* blitter, int columns, int rows)
    : Widget(blitter), rows(rows), columns(columns), dirty(true)
{
    for (int i = 0; i < columns * rows; ++i)
    {
        Widget* cell = new Widget(blitter);
        cell->SetClipping(true);
        cells.Add(cell);
        Widget::AddChild(cell);
    }
    Properties column;
    column.width = SizeValue::Fraction(1.0f / columns);
    column.leftMargin = column.rightMargin = column.topMargin = column.bottomMargin = SizeValue::Pixels(2);
    Properties row = column;
    row.width = SizeValue();
    row.height = SizeValue::Fraction(1.0f / rows);
    for (int c = 0; c < columns; ++c)
        columnProperties.Add(column);
    for (int r = 0; r < rows; ++r)
        rowProperties.Add(row);
    dirty = true;
    Layout();
}

Widget* Table::GetCell(int column, int row)
{
    // Cells are stored row by row: with 3 columns, column 2 of row 1 is index 5.
    return cells[column + row * columns];
}

// The other columns keep their fractions. If one of three default columns becomes 100 pixels in a
// table 300 wide, the other two take a third of the remaining 200, 66 each, and the rest stays
// empty.
void Table::SetColumnWidth(int column, int pixels)
{
    columnProperties[column].width = SizeValue::Pixels(pixels);
}

void Table::SetColumnWidthFraction(int column, float fraction)
{
    columnProperties[column].width = SizeValue::Fraction(fraction);
}

void Table::SetRowHeight(int row, int pixels)
{
    rowProperties[row].height = SizeValue::Pixels(pixels);
}

void Table::SetColumnMargins(int column, int left, int right)
{
    columnProperties[column].leftMargin = SizeValue::Pixels(left);
    columnProperties[column].rightMargin = SizeValue::Pixels(right);
}

void Table::SetRowMargins(int row, int top, int bottom)
{
    rowProperties[row].topMargin = SizeValue::Pixels(top);
    rowProperties[row].bottomMargin = SizeValue::Pixels(bottom);
}

// Replaces margins set earlier, including the default 2 on the left and top.
void Table::SetCellSpacing(int pixels)
{
    for (int c = 0; c < columns; ++c)
        SetColumnMargins(c, 0, pixels);
    for (int r = 0; r < rows; ++r)
        SetRowMargins(r, 0, pixels);
}

void Table::Invalidate(Widget*)
{
    dirty = true;
}

void Table::Update(Widget* self)
{
    if (self == this && dirty)
        Layout();
}

void Table::Layout()
{
    Math::Vector2t<int> size = GetSize();
    int availableHeight = size.y, availableWidth = size.x;
    // Pixel sizes must all be subtracted before a fraction is resolved, since a fraction applies
    // to what they leave, wherever they stand in the table.
    for (int r = 0; r < rows; ++r)
        if (rowProperties[r].height.absolute)
            availableHeight -= rowProperties[r].height.pixels;
    for (int c = 0; c < columns; ++c)
        if (columnProperties[c].width.absolute)
            availableWidth -= columnProperties[c].width.pixels;
    int y = 0;
    for (int r = 0; r < rows; ++r)
    {
        const Properties& row = rowProperties[r];
        int h = row.height.Resolve(availableHeight);
        int top = row.topMargin.Resolve(h), bottom = row.bottomMargin.Resolve(h);
        int x = 0;
        for (int c = 0; c < columns; ++c)
        {
            const Properties& column = columnProperties[c];
            int w = column.width.Resolve(availableWidth);
            // Fractional margins are shares of this column's own width, not the table's. Margins
            // lie inside the column: with a width of 100 and margins of 2, the cell is 96 wide and
            // the next column still starts 100 further on.
            int left = column.leftMargin.Resolve(w), right = column.rightMargin.Resolve(w);
            Widget* cell = GetCell(c, r);
            cell->SetPosition(x + left, y + top);
            cell->SetSize(w - left - right, h - top - bottom);
            x += w;
        }
        y += h;
    }
    dirty = false;
}

} // namespace GUI
} // namespace Utils
} // namespace Korvan
