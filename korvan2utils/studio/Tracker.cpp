// Studio::Tracker: the grid, its layout and filling, typing and navigation, the menu and the play line.
#include "korvan2utils/studio/Tracker.h"

#include "korvan/platform/Clock.h"

#include <algorithm>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

int Tracker::forcedLayoutPasses = 0;

namespace
{

typedef Math::Vector4t<unsigned char> Rgba;

int Clamp(int v, int low, int high)
{
    return v < low ? low : (v > high ? high : v);
}

int Wrap(int v, int n)
{
    return v < 0 ? n + (v % n) : v % n;
}

// Takes the block row, not the grid row, so the stripes scroll with the keys. The largest step is
// tested first because a multiple of 64 also passes the other two tests: row 64 gives 207, row 80
// gives 223, row 84 gives 239.
Rgba RowShade(int i)
{
    if (i % 64 == 0)
        return Rgba(207, 207, 207, 255);
    if (i % 16 == 0)
        return Rgba(223, 223, 223, 255);
    if (i % 4 == 0)
        return Rgba(239, 239, 239, 255);
    return Rgba(255, 255, 255, 255);
}

} // namespace

Tracker::Tracker(ToolHost* root)
    : GUI::Applet(root->GetSkin()), playLine(nullptr), menu(nullptr), cellTable(nullptr),
      rowLabelTable(nullptr), headerTable(nullptr), horizontalBar(nullptr), verticalBar(nullptr),
      visibleColumns(0), visibleRows(0), resolution(16), globalTime(true), root(root), block(nullptr),
      layoutFlag(true), lastLayoutTime(GetClockTime()), scroll(0, 0), rightOnly(false),
      editModeButton(nullptr), emptyGroup(new TrackGroup)
{
    GUI::Skin* skin = root->GetSkin();
    // A block of length 0 stands in when there is nothing to edit, so block is non-null from here
    // on and its users need no null test.
    block = new Block(0, 0, emptyGroup.Get());
    SetTitle("Tracker");
    SetSize(600, 300);

    cellTable = new GUI::Table(GetBlitter(), Columns, Rows);
    headerTable = new GUI::Table(GetBlitter(), Columns, 1);
    rowLabelTable = new GUI::Table(GetBlitter(), 1, Rows);
    for (int r = 0; r < Rows; ++r)
    {
        for (int c = 0; c < Columns; ++c)
        {
            // Stored row by row, the order GetCell relies on: column 3 of row 2 is index 2 * 8 + 3
            // = 19.
            cells[r * Columns + c] = new TrackerCell(this, c, r);
            cellTable->GetCell(c, r)->AddChild(cells[r * Columns + c]);
        }
        cellTable->SetRowHeight(r, 12);
        rowLabelTable->SetRowHeight(r, 12);
        rowLabels[r] = skin->CreateButton();
        rowLabelTable->GetCell(0, r)->AddChild(rowLabels[r]);
    }
    for (int c = 0; c < Columns; ++c)
    {
        headers[c] = skin->CreateButton();
        headerTable->GetCell(c, 0)->AddChild(headers[c]);
    }
    rowLabelTable->SetCellSpacing(1);
    rowLabelTable->SetColumnWidth(0, 75);
    headerTable->SetCellSpacing(1);
    headerTable->SetRowHeight(0, 20);
    cellTable->SetCellSpacing(1);
    // The offsets leave room for the other tables: 76 is the 75 wide label column plus the spacing
    // of 1, and 21 is the header height of 20 plus 1.
    headerTable->SetPosition(76, 0);
    rowLabelTable->SetPosition(0, 21);
    cellTable->SetPosition(76, 21);

    editModeButton = skin->CreateButton();
    editModeButton->SetPosition(0, 0);
    editModeButton->SetSize(75, 20);
    editModeButton->SetText("Both");

    horizontalBar = skin->CreateScrollBar();
    horizontalBar->SetHorizontal();
    horizontalBar->SetStepCount(PatternCount());
    verticalBar = skin->CreateScrollBar();
    verticalBar->SetVertical();
    verticalBar->SetStepCount(RowCount());

    AddChild(editModeButton);
    AddChild(cellTable);
    AddChild(rowLabelTable);
    AddChild(headerTable);
    AddChild(horizontalBar);
    AddChild(verticalBar);
    // The first Layout takes the visible counts from 0 to their real values, and Refresh fills
    // just the visible cells, so it has to come second.
    Layout();
    Refresh();

    // The menus float among the root's children; the tracker holds them so that it can close them.
    menu = new GUI::Menu(skin, root->GetHostWidget(), this);
    menu->AddRef();
    const char* resolutions[4] = {"Qticks", "Ticks", "Beats", "Bars"};
    const char* titles[3] = {"Resolution", "Time Mode", "Edit Mode"};
    for (int i = 0; i < 3; ++i)
    {
        subMenus[i] = menu->AddItem(titles[i])->GetSubMenu();
        subMenus[i]->AddRef();
    }
    for (int i = 0; i < 4; ++i)
        resolutionItems[i] = subMenus[0]->AddItem(resolutions[i]);
    // Local is added first but sits at index 1, since OnClick takes item 0 as global time.
    timeModeItems[1] = subMenus[1]->AddItem("Local");
    timeModeItems[0] = subMenus[1]->AddItem("Global");
    editModeItems[0] = subMenus[2]->AddItem("Both");
    editModeItems[1] = subMenus[2]->AddItem("Right Only");

    playLine = new GUI::Rectangle(GetBlitter());
    playLine->SetColor(Rgba(0, 0, 0, 255));
    playLine->SetSize(cellTable->GetSize().x, 2);
    playLine->SetPosition(cellTable->GetPosition());
    AddChild(playLine);
}

Tracker::~Tracker()
{
    // A tracker destroyed without being closed (its layout container dropped) leaves no stale pointer.
    if (root)
        root->ForgetTracker(this);
    block->Release();
    // The submenus go before the menu they hang from. Each Release pairs with an AddRef in the
    // constructor.
    for (GUI::Menu* m : subMenus)
    {
        m->Close();
        m->Release();
    }
    menu->Close();
    menu->Release();
}

GUI::MenuItem* Tracker::GetMenuItem(const char* text)
{
    GUI::MenuItem* items[8] = {resolutionItems[0], resolutionItems[1], resolutionItems[2], resolutionItems[3],
                               timeModeItems[0],   timeModeItems[1],   editModeItems[0],   editModeItems[1]};
    for (GUI::MenuItem* item : items)
        if (item->GetText() == String(text))
            return item;
    return nullptr;
}

int Tracker::PatternCount()
{
    return block->patterns.GetCount();
}

// A remainder shorter than a row is not counted: length 70 at resolution 16 gives 4. Refresh tests
// the row's start time instead, so it still shows row 4, which starts at 64.
int Tracker::RowCount()
{
    return block->length / resolution;
}

// Turns a track index into its pattern, or null when the index is outside the block, which happens
// for the one column Layout keeps when there are no tracks. Callers test for null.
Pattern* Tracker::PatternOf(int track)
{
    return track >= 0 && track < PatternCount() ? block->patterns[track] : nullptr;
}

// "a.b.c" becomes "b.c", "a.b" becomes "b" and "a" stays as it is. A split without parts gives an
// empty text.
String Tracker::ShortName(const String& trackName)
{
    Array<String> parts;
    trackName.Split('.', parts);
    if (parts.GetCount() == 0)
        return String("");
    if (parts.GetCount() < 3)
        return parts[parts.GetCount() - 1];
    return parts[parts.GetCount() - 2] + String(".") + parts[parts.GetCount() - 1];
}

// Swaps the reference: the old block is released and the new one gets its own. The early return
// keeps the same block from being released before it is referenced again. The view is rebuilt at
// once, and layoutFlag asks Update for a later pass as well.
void Tracker::SetBlock(Block* b)
{
    if (b == block)
        return;
    block->Release();
    if (b)
    {
        b->AddRef();
        block = b;
        SetTitle(String("Tracker - ") + b->group->name);
    }
    else
    {
        block = new Block(0, 0, emptyGroup.Get());
        SetTitle("Tracker");
    }
    Layout();
    Refresh();
    layoutFlag = true;
}

void Tracker::SetResolution(int n)
{
    if (n == resolution)
        return;
    // Keeps the same time at the top of the view, so it needs the old resolution, which is
    // replaced only further down. Row 32 at resolution 4 is time 128, and at 16 it becomes 32 * 4
    // / 16 = row 8. A time between two new rows falls to the earlier one. The new value must not
    // be 0.
    scroll.y = scroll.y * resolution / n;
    verticalBar->SetStepCount(block->length / n);
    verticalBar->SetScrollPosition(scroll.y);
    resolution = n;
    Refresh();
}

void Tracker::SetTimeMode(bool global)
{
    if (global == globalTime)
        return;
    globalTime = global;
    // Refresh adds the block's start to the row labels in global mode; key times stay relative to
    // the block.
    Refresh();
}

void Tracker::SetEditMode(bool r)
{
    if (r == rightOnly)
        return;
    rightOnly = r;
    editModeButton->SetText(r ? "Right" : "Both");
}

// Writes a key at the exact start of a grid row. A position without a pattern is ignored.
void Tracker::SetKey(int column, int row, float left, float right, int interpolation)
{
    Pattern* pattern = PatternOf(scroll.x + column);
    if (!pattern)
        return;
    int t = (scroll.y + row) * resolution;
    // Clears the keys lying between this row's start and the next row: at resolution 16, row 2
    // starts at 32 and the 15 qticks from 33 to 47 are emptied. At resolution 1 there is nothing
    // in between.
    if (resolution > 1)
        pattern->RemoveKeysInRange(t + 1, resolution - 1);
    Key key;
    key.interpolation = interpolation;
    key.leftValue = left;
    key.rightValue = right;
    key.time = t;
    pattern->SetKey(key);
}

void Tracker::RemoveKey(int column, int row)
{
    Pattern* pattern = PatternOf(scroll.x + column);
    // Covers the whole row including its first qtick, unlike the clearing in SetKey, so off-row
    // keys go too.
    if (pattern)
        pattern->RemoveKeysInRange((scroll.y + row) * resolution, resolution);
}

void Tracker::FocusCell(int column, int row)
{
    int tracks = PatternCount(), rows = RowCount();
    // Without a track or a whole row there is nothing to wrap to: the focus stays.
    if (tracks <= 0 || rows <= 0)
        return;
    int a = Wrap(scroll.x + column, tracks);
    int b = Wrap(scroll.y + row, rows);
    // Scrolls just far enough to bring the target in. With 10 visible rows from row 0, target 12
    // adds 12 + 1 - 10 = 3, and rows 3 to 12 are shown.
    if (a < scroll.x)
        scroll.x = a;
    else if (a >= scroll.x + visibleColumns)
        scroll.x += a + 1 - (scroll.x + visibleColumns);
    horizontalBar->SetScrollPosition(scroll.x);
    if (b < scroll.y)
        scroll.y = b;
    else if (b >= scroll.y + visibleRows)
        scroll.y += b + 1 - (scroll.y + visibleRows);
    verticalBar->SetScrollPosition(scroll.y);
    // The cells are refilled before editing starts, so the text box opens with the key of the row
    // it now stands for.
    Refresh();
    GetCell(a - scroll.x, b - scroll.y)->BeginEdit();
}

// Fits the grid to the window and returns whether the number of visible columns or rows changed,
// in which case newly shown cells still need a Refresh. It handles widgets only and leaves scroll
// and the keys alone.
bool Tracker::Layout()
{
    // Visibility alone, here and in Refresh: Widget::Show would also take the focus from the cell being
    // edited.
    Math::Vector2t<int> size = GetSize();
    int availableHeight = size.y - 21 - horizontalBar->GetSize().y;
    int availableWidth = size.x - verticalBar->GetSize().x - 1;
    int columns = Clamp(PatternCount(), 1, Columns);
    // A row takes 13 pixels, 12 of height and 1 of spacing: 200 available pixels give 15 rows. At
    // least one row stays even in a tiny window, and the pool caps the count at 32.
    int rows = Clamp(availableHeight / 13, 1, Rows);
    bool changed = false;
    if (columns != visibleColumns)
    {
        for (int c = visibleColumns; c < columns; ++c)
        {
            headerTable->GetCell(c, 0)->SetVisible(true);
            for (int r = 0; r < Rows; ++r)
                cellTable->GetCell(c, r)->SetVisible(true);
        }
        visibleColumns = columns;
        for (int c = 0; c < Columns; ++c)
        {
            // Visible columns share the width equally, 0.25 each for four, and hidden ones get 0
            // so that they claim no space.
            float fraction = c < columns ? 1.0f / static_cast<float>(columns) : 0.0f;
            headerTable->SetColumnWidthFraction(c, fraction);
            cellTable->SetColumnWidthFraction(c, fraction);
            if (c >= columns)
            {
                headerTable->GetCell(c, 0)->Hide();
                for (int r = 0; r < Rows; ++r)
                    cellTable->GetCell(c, r)->Hide();
            }
        }
        horizontalBar->SetPageSize(columns);
        changed = true;
    }
    if (rows != visibleRows)
    {
        for (int r = visibleRows; r < rows; ++r)
        {
            rowLabelTable->GetCell(0, r)->SetVisible(true);
            // visibleColumns is already the new count here, so a grown row shows no cell in a
            // column hidden above.
            for (int c = 0; c < visibleColumns; ++c)
                cellTable->GetCell(c, r)->SetVisible(true);
        }
        visibleRows = rows;
        for (int r = rows; r < Rows; ++r)
        {
            rowLabelTable->GetCell(0, r)->Hide();
            for (int c = 0; c < Columns; ++c)
                cellTable->GetCell(c, r)->Hide();
        }
        verticalBar->SetPageSize(rows);
        changed = true;
    }
    // The contents copy the table cells' present sizes, while the tables get their own new sizes
    // only at the end. A resize can therefore need another pass to reach the contents, which
    // Update provides.
    for (int r = 0; r < Rows; ++r)
    {
        GUI::Widget* labelCell = rowLabelTable->GetCell(0, r);
        if (labelCell->IsVisible())
            rowLabels[r]->SetSize(labelCell->GetSize());
        for (int c = 0; c < Columns; ++c)
        {
            GUI::Widget* cell = cellTable->GetCell(c, r);
            // A newly shown column had the cells of all 32 rows made visible above. When the row
            // count did not change, this is what hides those below the last visible row.
            if (r >= rows)
                cell->Hide();
            else if (cell->IsVisible())
                cells[r * Columns + c]->SetSize(cell->GetSize());
        }
    }
    for (int c = 0; c < Columns; ++c)
    {
        GUI::Widget* headerCell = headerTable->GetCell(c, 0);
        if (headerCell->IsVisible())
            headers[c]->SetSize(headerCell->GetSize());
    }
    horizontalBar->SetSize(size.x - 12, 12);
    horizontalBar->SetPosition(0, size.y - 32);
    verticalBar->SetSize(12, size.y - 32);
    verticalBar->SetPosition(size.x - 12, 0);
    // Must precede the two tables after it, which subtract this table's width from their own.
    rowLabelTable->SetSize(76, rows * 13);
    headerTable->SetSize(availableWidth - rowLabelTable->GetSize().x, 21);
    cellTable->SetSize(availableWidth - rowLabelTable->GetSize().x, rows * 13);
    return changed;
}

// Rebuilds the visible part in two passes: headers, labels and emptied cells first, then the keys
// on top. The keys pass depends on the emptying, because it reads a cell's HasKey to find out
// whether an earlier key of the same pass already landed there.
void Tracker::Refresh()
{
    TrackGroup* group = block->group;
    for (int c = 0; c < visibleColumns; ++c)
    {
        int track = scroll.x + c;
        // Checks the patterns and the group's tracks separately, because the name is read from the
        // second list and the two counts need not agree.
        if (track < PatternCount() && track < group->tracks.GetCount())
        {
            headers[c]->SetText(ShortName(group->tracks[track]->name));
            headers[c]->SetVisible(true);
        }
        else
            headers[c]->Hide();
    }
    for (int r = 0; r < visibleRows; ++r)
    {
        int q = (scroll.y + r) * resolution;
        if (q < block->length)
        {
            if (globalTime)
                q += block->start;
            // Splits the time into bars, beats, ticks and qticks of 64, 16, 4 and 1. For q = 150
            // that is 150 / 64 = 2, 9 % 4 = 1, 37 % 4 = 1 and 150 % 4 = 2, written 2:1:1:2.
            rowLabels[r]->SetText(String::Format("%d:%d:%d:%d", q / 64, (q / 16) % 4, (q / 4) % 4, q % 4));
            rowLabels[r]->SetVisible(true);
        }
        else
            rowLabels[r]->Hide();
    }
    for (int c = 0; c < visibleColumns; ++c)
        for (int r = 0; r < visibleRows; ++r)
        {
            TrackerCell* cell = GetCell(c, r);
            if (scroll.x + c < PatternCount() && (scroll.y + r) * resolution < block->length)
            {
                cell->SetShade(RowShade(scroll.y + r));
                cell->SetVisible(true);
                cell->Clear();
            }
            else
                cell->Hide();
        }
    for (int c = 0; c < visibleColumns; ++c)
    {
        Pattern* pattern = PatternOf(scroll.x + c);
        if (!pattern)
            continue;
        Array<Key> keys;
        pattern->GetKeysInRange(scroll.y * resolution, visibleRows * resolution, keys);
        // Runs from the end of the array, so the last key falling into a row is the one displayed
        // and the others only mark the cell crowded. At resolution 16, times 35 and 40 both divide
        // to row 2.
        for (int k = keys.GetCount() - 1; k >= 0; --k)
        {
            const Key& key = keys[k];
            TrackerCell* cell = GetCell(c, key.time / resolution - scroll.y);
            if (cell->HasKey())
                cell->SetStatus(TrackerCell::StatusCrowded);
            else
            {
                cell->ShowKey(key.leftValue, key.rightValue, key.interpolation);
                // The key is shown on a row that starts earlier than the key does: time 35 at
                // resolution 16 leaves 3.
                if (key.time % resolution != 0)
                    cell->SetStatus(TrackerCell::StatusOffRow);
            }
        }
    }
}

// Pages the view by whole screens until block row i is visible, and returns whether the bar moved.
// With 20 visible rows and 100 steps, row 45 takes scroll.y from 0 over 20 to 40. The range test
// and a visibleRows of at least 1 make both loops end.
bool Tracker::FollowRow(int i)
{
    int steps = verticalBar->GetStepCount();
    if (i < 0 || i >= steps)
        return false;
    while (i < scroll.y)
        scroll.y = scroll.y - visibleRows > 0 ? scroll.y - visibleRows : 0;
    while (i >= scroll.y + visibleRows)
        scroll.y = scroll.y + visibleRows < steps - 1 ? scroll.y + visibleRows : steps - 1;
    if (verticalBar->GetScrollPosition() == scroll.y)
        return false;
    verticalBar->SetScrollPosition(scroll.y);
    return true;
}

void Tracker::Update(GUI::Widget* self)
{
    GUI::Applet::Update(self);
    if (self != this)
        return;
    bool changed = false;
    // The bars count at least one step, so an empty block does not leave them at 0.
    int tracks = PatternCount() > 1 ? PatternCount() : 1;
    int rows = RowCount() > 1 ? RowCount() : 1;
    if (horizontalBar->GetStepCount() != tracks)
    {
        horizontalBar->SetStepCount(tracks);
        changed = true;
    }
    if (verticalBar->GetStepCount() != rows)
    {
        verticalBar->SetStepCount(rows);
        changed = true;
    }
    // The bars were given their step counts above, so a position that shifts along with the count
    // is picked up here together with the user's own scrolling.
    if (horizontalBar->GetScrollPosition() != scroll.x)
    {
        scroll.x = horizontalBar->GetScrollPosition();
        changed = true;
    }
    if (verticalBar->GetScrollPosition() != scroll.y)
    {
        scroll.y = verticalBar->GetScrollPosition();
        changed = true;
    }
    double now = GetClockTime();
    // The clock test spaces these passes more than 0.15 apart, however often Invalidate is called.
    if (layoutFlag && now - lastLayoutTime > 0.15)
    {
        if (Layout())
            changed = true;
        // One pass is used up right below and the other is left for the next Update that gets
        // there.
        forcedLayoutPasses = 2;
        lastLayoutTime = now;
    }
    if (forcedLayoutPasses != 0)
    {
        cellTable->Invalidate(cellTable);
        headerTable->Invalidate(headerTable);
        rowLabelTable->Invalidate(rowLabelTable);
        Layout();
        --forcedLayoutPasses;
    }
    // The play position in rows from the block's start, with its fraction: time 168 in a block
    // starting at 128 gives 40 / 16 = 2.5 at resolution 16. It is negative before the block.
    double p = (root->GetTimeInQticks() - block->start) / resolution;
    // The rows really on view, fewer than visibleRows near the block's end: 40 steps scrolled to
    // 30 leave 10. The play line stops at the last of them.
    int shown = visibleRows < verticalBar->GetStepCount() - verticalBar->GetScrollPosition()
                    ? visibleRows
                    : verticalBar->GetStepCount() - verticalBar->GetScrollPosition();
    // The play position can lie billions of qticks from the block: its pixel and its row are held where
    // the view shows them (the top or bottom edge, a row before the first or after the last) before they
    // become ints.
    int y = static_cast<int>(std::min(std::max((p - scroll.y) * 12.0, 0.0), shown * 12.0));
    const int row = static_cast<int>(std::min(std::max(p, -1.0), static_cast<double>(verticalBar->GetStepCount())));
    Math::Vector2t<int> at = cellTable->GetPosition();
    playLine->SetPosition(at.x, at.y + y);
    playLine->SetSize(cellTable->GetSize().x, 2);
    if (EditWithController(row))
        changed = true;
    // Joystick edits also work while paused, but the view follows only a running song. A row held
    // at -1 or at the step count fails FollowRow's range test, so the view stays put.
    if (!root->IsPaused() && FollowRow(row))
        changed = true;
    // One Refresh at the end serves whatever changed above.
    if (changed)
        Refresh();
}

void Tracker::Invalidate(GUI::Widget* self)
{
    GUI::Applet::Invalidate(self);
    layoutFlag = true;
}

void Tracker::OnClick(GUI::Widget* sender, Input::MouseEvent e)
{
    GUI::Applet::OnClick(sender, e);
    if (e.buttons == Input::MouseButtonLeft)
    {
        if (sender == editModeButton)
            SetEditMode(!rightOnly);
        if (menu->IsVisible())
        {
            // In the order of the resolution labels in the constructor, so index 2, "Beats", is 16
            // qticks.
            const int qticks[4] = {1, 4, 16, 64};
            for (int i = 0; i < 4; ++i)
                if (sender == resolutionItems[i])
                    SetResolution(qticks[i]);
            if (sender == timeModeItems[0] || sender == timeModeItems[1])
                SetTimeMode(sender == timeModeItems[0]);
            if (sender == editModeItems[0] || sender == editModeItems[1])
                SetEditMode(sender == editModeItems[1]);
            // A left click arriving here closes the open menu, whether or not it hit an item.
            menu->Hide();
        }
    }
    else if (e.buttons == Input::MouseButtonRight)
    {
        menu->SetPosition(e.x, e.y);
        menu->Show();
    }
}

void Tracker::OnMouseWheel(GUI::Widget*, Input::MouseEvent e)
{
    // Wheel values above 0 scroll towards the start: 120 moves 4 rows up. The row is then read
    // back from the bar, so scroll.y follows the position the bar accepted and Update finds no
    // difference.
    scroll.y -= e.wheel / 30;
    verticalBar->SetScrollPosition(scroll.y);
    scroll.y = verticalBar->GetScrollPosition();
    Refresh();
}

bool Tracker::CanClose(GUI::Widget* closing)
{
    if (closing == this)
    {
        // The edited block goes now; an empty one stands in until the tracker is destroyed.
        block->Release();
        block = new Block(0, 0, emptyGroup.Get());
    }
    return GUI::Applet::CanClose(closing);
}

Xml::Element* Tracker::SaveToXml()
{
    return CreateToolElement("tracker", this);
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
