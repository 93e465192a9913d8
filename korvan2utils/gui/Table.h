// GUI::Table: a fixed grid of cell widgets whose columns and rows are sized in pixels or as fractions of
// what the pixel-sized ones leave, with margins inside the cells. Users put their content into the cells.
#pragma once

#include "korvan/core/Array.h"
#include "korvan2utils/gui/SizeValue.h"
#include "korvan2utils/gui/Widget.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class Table : public Widget
{
public:
    Table(Draw2D::Blitter* blitter, int columns, int rows);

    // No range check.
    Widget* GetCell(int column, int row);
    int GetColumnCount() const { return columns; }
    int GetRowCount() const { return rows; }
    // The setters take effect at the next layout: after a change of the table's size or position, or after
    // Invalidate.
    void SetColumnWidth(int column, int pixels);
    void SetColumnWidthFraction(int column, float fraction);
    void SetRowHeight(int row, int pixels);
    void SetColumnMargins(int column, int left, int right);
    void SetRowMargins(int row, int top, int bottom);
    // Every column and row keeps the gap at its far side only.
    void SetCellSpacing(int pixels);

    void Invalidate(Widget* self) override;
    void Update(Widget* self) override;

private:
    void Layout();

    Array<Widget*> cells;
    int rows;
    int columns;
    Array<Properties> columnProperties;
    Array<Properties> rowProperties;
    bool dirty;
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan
