// Studio::Sequencer: the rebuild of the view, pointer and key input, and the clipboard.
#include "korvan2utils/studio/Sequencer.h"

#include "korvan/core/Managed.h"
#include "korvan/input/Key.h"
#include "korvan/input/KeyEvent.h"
#include "korvan/platform/Clock.h"
#include "korvan2utils/studio/Tracker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Korvan
{
namespace Utils
{
namespace Studio
{

namespace
{

typedef Math::Vector4t<unsigned char> Rgba;

// Labels and lines form a fixed pool made once in the constructor; Refresh moves and renumbers
// them as the view scrolls instead of making new ones.
const int BarLabelCount = 30;

// The part of delta that a move of the block (or, resizing, a change of its length) can take with its start,
// its length and its end (start + length) still in an int, as the view's and the clipboard's sums take
// them: a block pushed against either end of the timeline stops there. A resize takes a length no lower
// than 0, where the block's end meets its start, and no lower than it was.
int64_t Fitting(const Block* block, int64_t delta, bool resize)
{
    // Summed in 64 bits, since the limits below must themselves be worked out without overflowing
    // an int.
    const int64_t end = (int64_t)block->start + block->length;
    const int64_t changed = resize ? block->length : block->start;
    // The changed value and the end both shift by delta, so the larger of them sets the upper
    // limit and the smaller the lower one. A block starting at INT_MAX - 100 with length 64 ends
    // at INT_MAX - 36, so a move by 64 is cut to 36.
    delta = std::min(delta, (int64_t)INT_MAX - std::max(changed, end));
    delta = std::max(delta, (int64_t)INT_MIN - std::min(changed, end));
    // A length of 64 asked to change by -100 changes by -64 and ends at 0. For a length already
    // below 0 the bound is 0, so it can grow but not shrink further.
    if (resize)
        delta = std::max(delta, -std::max<int64_t>(block->length, 0));
    return delta;
}

// How far beyond either edge of the timeline a pixel of the view may lie: what lies further is out of
// sight all the same, and the GUI draws in 16-bit coordinates, which a block widget of that reach on either
// side of a timeline of any screen's width still fits.
const double PixelReach = 4096.0;

} // namespace

// Builds the whole widget tree once; later refreshes reposition, fill, show or hide these widgets,
// and add only block widgets as they are needed. dirty starts true, so the first Update fills the
// view.
Sequencer::Sequencer(ToolHost* root, GUI::Skin* skin)
    : GUI::Applet(skin), dirty(true), trackTable(nullptr), nameTable(nullptr), zoomSlider(nullptr),
      scrollBar(nullptr), marker(nullptr), nameColumnWidth(200), menu(nullptr), editMenu(nullptr),
      trackerItem(nullptr), cameraEditorItem(nullptr), copyItem(nullptr), pasteItem(nullptr),
      deleteBlocksItem(nullptr), deleteTrackItem(nullptr), selectedGroup(nullptr), timeline(nullptr),
      scrollStart(0.0), zoom(1.0), lastRefreshTime(0.0), lastMouseX(0), lastMouseY(0), dragging(false),
      seeking(false), random(1), root(root), skin(skin)
{
    SetTitle("Sequencer");
    SetSize(960, 240);
    GUI::Widget* content = GetContentPanel();
    Math::Vector2t<int> size = GetSize();

    nameTable = new GUI::Table(skin->GetBlitter(), 1, Rows);
    nameTable->SetPosition(0, 18);
    nameTable->SetSize(nameColumnWidth, size.y);
    content->AddChild(nameTable);

    // The timeline takes what the name column leaves: 960 - 200 = 760 pixels at the initial size.
    // Its left edge is pixel 0 of TimeToPixel and PixelToTime, so pointer positions must be made
    // local to it before they are converted to a time.
    timeline = new GUI::Widget(skin->GetBlitter());
    timeline->SetPosition(nameColumnWidth, 0);
    timeline->SetSize(size.x - nameColumnWidth, size.y - 45);
    timeline->SetAnchor(15);
    // Needed because bar lines are made 10000 pixels tall and blocks may reach thousands of pixels
    // past either edge; without clipping they would draw over the name column and the scroll bar.
    timeline->SetClipping(true);
    content->AddChild(timeline);

    for (int j = 0; j < BarLabelCount; ++j)
    {
        GUI::Label* label = new GUI::Label(skin->GetBlitter());
        label->SetColor(Rgba(0, 0, 0, 255));
        GUI::Rectangle* line = new GUI::Rectangle(skin->GetBlitter());
        line->SetColor(Rgba(0, 0, 0, 60));
        line->SetSize(1, 10000);
        timeline->AddChild(label);
        timeline->AddChild(line);
        barLabels.Add(label);
        barLines.Add(line);
    }

    trackTable = new GUI::Table(skin->GetBlitter(), 1, Rows);
    trackTable->SetPosition(0, 18);
    trackTable->SetSize(timeline->GetSize());
    // With the table at x 0 and no column margins, a pixel from TimeToPixel means the same inside
    // a row's cell as in the timeline, so blocks line up with the bar lines and the marker.
    trackTable->SetColumnMargins(0, 0, 0);
    timeline->AddChild(trackTable);

    for (int i = 0; i < Rows; ++i)
    {
        nameLabels[i] = new GUI::Label(skin->GetBlitter());
        nameTable->GetCell(0, i)->AddChild(nameLabels[i]);
        // Both tables start 18 pixels down and use 18-pixel rows, which keeps a group's name
        // beside its track. A change to one height has to be made to the other too.
        nameTable->SetRowHeight(i, 18);
        trackWidgets[i] = new TrackWidget(skin);
        trackTable->GetCell(0, i)->AddChild(trackWidgets[i]);
        trackTable->SetRowHeight(i, 18);
        trackTable->SetRowMargins(i, 0, 1);
    }

    marker = new MarkerWidget(skin->GetBlitter());
    timeline->AddChild(marker);

    zoomSlider = skin->CreateSlider();
    zoomSlider->SetPosition(timeline->GetSize().x - 160, 4);
    zoomSlider->SetSize(100, 12);
    zoomSlider->SetAnchor(6);
    zoomSlider->SetMin(0.0f);
    zoomSlider->SetMax(100.0f);
    timeline->AddChild(zoomSlider);

    scrollBar = skin->CreateScrollBar();
    scrollBar->SetHorizontal();
    scrollBar->SetPosition(nameColumnWidth + 10, content->GetSize().y - 14);
    scrollBar->SetSize(size.x - 200 - 20, 12);
    scrollBar->SetAnchor(11);
    // One scroll step stands for one bar of 64 qticks: Update multiplies the scroll position by 64
    // to get scrollStart.
    scrollBar->SetStepCount(1000);
    scrollBar->SetPageSize(10);
    content->AddChild(scrollBar);

    menu = new GUI::Menu(skin, root->GetHostWidget(), this);
    // Held besides the root's reference: the destructor closes the menus.
    menu->AddRef();
    // The entries are kept as pointers because OnClick recognises a command by comparing the
    // sender with them.
    editMenu = menu->AddItem("Edit Block in")->GetSubMenu();
    editMenu->AddRef();
    trackerItem = editMenu->AddItem("Tracker");
    cameraEditorItem = editMenu->AddItem("Camera Editor");
    menu->AddSeparator();
    copyItem = menu->AddItem("Copy Block(s)");
    pasteItem = menu->AddItem("Paste Block(s)");
    deleteBlocksItem = menu->AddItem("Delete Block(s)");
    menu->AddSeparator();
    deleteTrackItem = menu->AddItem("Delete Track");
}

// Gives back the references this object took: one per clipboard block and one for each of the two
// menus. A menu is released after its Close, so the reference held here keeps it valid during that
// call.
Sequencer::~Sequencer()
{
    ClearClipboard();
    editMenu->Close();
    editMenu->Release();
    menu->Close();
    menu->Release();
}

GUI::Label* Sequencer::GetNameLabel(int row)
{
    return nameLabels[row];
}

// Matches the exact text of one of the six command entries; other texts, such as the title of the
// sub-menu, give null.
GUI::MenuItem* Sequencer::GetMenuItem(const char* text)
{
    GUI::MenuItem* items[6] = {trackerItem, cameraEditorItem, copyItem,
                               pasteItem,   deleteBlocksItem, deleteTrackItem};
    for (GUI::MenuItem* item : items)
        if (item->GetText() == String(text))
            return item;
    return nullptr;
}

// Block widgets are pooled and change blocks between refreshes, so the search goes through the
// mapping written by the last Refresh and passes over hidden spares. A block added since then is
// not found until the next refresh.
BlockWidget* Sequencer::FindBlockWidget(int index)
{
    for (int k = 0; k < blockWidgets.GetCount(); ++k)
    {
        int shown = -1;
        if (blockWidgets[k]->IsVisible() && widgetBlocks.TryGetValue(blockWidgets[k], shown) &&
            shown == index)
            return blockWidgets[k];
    }
    return nullptr;
}

// A bar of 64 qticks is 6 pixels wide at zoom 0 and (100 * 0.1 + 1) * 6 = 66 pixels at zoom 100,
// the slider's maximum.
double Sequencer::PixelsPerQtick()
{
    return (zoom * 0.1 + 1.0) * 6.0 / 64.0;
}

// The result is cut to a whole pixel: at zoom 0 with no scrolling, 100 qticks lie at 9.375 and
// give 9. PixelToTime(9) gives 96, so a time should not be stored by way of its pixel.
int Sequencer::TimeToPixel(double qticks)
{
    // Held to what the timeline can show before it becomes an int: far along the timeline, at a close zoom,
    // a time lies more pixels away than an int holds.
    const double pixel = (qticks - scrollStart) * PixelsPerQtick();
    return static_cast<int>(std::max(-PixelReach, std::min(pixel, timeline->GetSize().x + PixelReach)));
}

// Inverse of the scale and scroll in TimeToPixel, without its limits: a pixel left of the timeline
// gives a time before scrollStart, which may be negative.
double Sequencer::PixelToTime(int pixel)
{
    return pixel / PixelsPerQtick() + scrollStart;
}

// For 93, bars is 1.453, the nearest bar is 1 and the result is -29, leading back to 64. For 96,
// exactly one and a half bars, the result is 32, leading up to 128.
int Sequencer::SnapDistance(int t)
{
    // In floating point: an integer division would never snap 93 to 64.
    double bars = t / 64.0;
    return static_cast<int>((std::floor(bars + 0.5) - bars) * 64.0);
}

bool Sequencer::IsSelected(int index)
{
    return selection.IndexOf(index) >= 0;
}

// A null widget or a widget of another type gives -1, as does a block widget that the last Refresh
// left unused. The index is the one valid at that refresh.
int Sequencer::BlockOf(GUI::Widget* widget)
{
    BlockWidget* blockWidget = dynamic_cast<BlockWidget*>(widget);
    int index = -1;
    if (!blockWidget || !widgetBlocks.TryGetValue(blockWidget, index))
        return -1;
    return index;
}

// Tests ancestry rather than equality, so that a click on something lying on a row's background
// still finds that row's group.
TrackGroup* Sequencer::GroupOfRow(GUI::Widget* widget)
{
    SyncData* data = root->GetSyncData();
    for (int i = 0; i < data->GetGroupCount() && i < Rows; ++i)
        if (widget && widget->IsDescendantOf(trackWidgets[i]->GetBackground()))
            return data->GetGroup(i);
    return nullptr;
}

// Scrolls once the play position comes within 30 pixels of the right edge or falls left of the
// view, and then puts it close to the left edge. At time 1000 and zoom 0, scrollStart becomes 996
// and the scroll bar goes to bar 15.
void Sequencer::FollowPlayPosition()
{
    double time = root->GetTimeInQticks();
    int pixel = TimeToPixel(time);
    if (pixel > timeline->GetSize().x - 30 || pixel < 0)
    {
        scrollStart = static_cast<int>(time - 4.0 / (zoom + 1.0));
        if (scrollStart < 0.0)
            scrollStart = 0.0;
        scrollBar->SetScrollPosition(static_cast<int>(scrollStart / 64.0));
    }
}

// Collects the reasons for a rebuild and runs at most one Refresh per call. Zoom and scroll
// position are read from their controls here, before Refresh places anything by them.
void Sequencer::Update(GUI::Widget* self)
{
    GUI::Applet::Update(self);
    if (self != this)
        return;
    if (zoomSlider->GetValue() != static_cast<float>(zoom))
    {
        zoom = zoomSlider->GetValue();
        dirty = true;
    }
    // FollowPlayPosition can leave scrollStart between two bars. The difference seen here then
    // brings it to the scroll bar's whole bar, for example from 996 to 15 * 64 = 960.
    if (static_cast<float>(scrollStart) != static_cast<float>(scrollBar->GetScrollPosition() * 64))
    {
        scrollStart = scrollBar->GetScrollPosition() * 64.0;
        dirty = true;
    }
    double now = GetClockTime();
    // Even with nothing marked dirty the view is rebuilt once more than 0.03 seconds have passed,
    // which is how a moving song time and changes made to the sync data elsewhere become visible.
    if (now - lastRefreshTime > 0.03)
        dirty = true;
    if (!dirty)
        return;
    Refresh();
    lastRefreshTime = now;
}

// Brings the widgets in line with the sync data, the song time and the selection. Input handlers
// change the model and set dirty; the block widgets catch up here.
void Sequencer::Refresh()
{
    SyncData* data = root->GetSyncData();
    trackTable->SetSize(GetSize());
    // Comes before the marker, the bars and the blocks are placed, since it may change
    // scrollStart, on which all their pixels depend. While paused the view stays where the user
    // scrolled it.
    if (!root->IsPaused())
        FollowPlayPosition();
    marker->SetPosition(TimeToPixel(root->GetTimeInQticks()) - 6, 0);

    int groups = data->GetGroupCount();
    for (int i = 0; i < Rows; ++i)
    {
        if (i < groups)
        {
            trackWidgets[i]->SetSize(trackTable->GetCell(0, i)->GetSize());
            nameLabels[i]->SetText(data->GetGroup(i)->name);
            nameLabels[i]->SetVisible(true);
            trackWidgets[i]->SetVisible(true);
        }
        else
        {
            nameLabels[i]->Hide();
            trackWidgets[i]->Hide();
        }
    }

    // Below zoom 32 a label stands at every fourth bar, which keeps them 24 pixels apart at zoom
    // 0; from zoom 32 on, a single bar is at least 25 pixels wide and gets its own.
    int step = zoom < 32.0 ? 4 : 1;
    // Rounds down to a multiple of step, so the first label lies at or left of the edge and the
    // labelled bars stay the same while scrolling. With scrollStart 640 and step 4, bar 10 gives
    // 2.5, cut to 2, so labels begin at bar 8.
    int first = static_cast<int>(scrollStart / 64.0 / step) * step;
    for (int j = 0; j < BarLabelCount; ++j)
    {
        int bar = first + j * step;
        double x = TimeToPixel(bar * 64.0);
        barLabels[j]->SetText(String(bar));
        barLabels[j]->SetSize(30, 15);
        barLabels[j]->SetPosition(static_cast<int>(x + 4), 0);
        barLines[j]->SetPosition(static_cast<int>(x), 0);
    }

    // A name typed since the boxes last told belongs to the block its widget showed: it is taken before
    // the widgets are handed out again, which may give a widget another block.
    for (int k = 0; k < blockWidgets.GetCount(); ++k)
    {
        int shown = -1;
        if (blockWidgets[k]->HasEdit() && widgetBlocks.TryGetValue(blockWidgets[k], shown))
            data->SetBlockName(shown, blockWidgets[k]->TakeEdit());
    }

    // Counts the pool widgets handed out in this pass. Widgets go to blocks in index order, so one
    // widget may show different blocks from one refresh to the next.
    int used = 0;
    for (int index = 0; index < data->GetBlockCount(); ++index)
    {
        Block* block = data->GetBlock(index);
        // An index below the block count need not have a block, so the entry is tested before use.
        if (!block)
            continue;
        // Only the first rows have cells: blocks of later groups, or of groups no longer in the list, are
        // not shown.
        int row = data->GetGroupIndex(block->group);
        if (row < 0 || row >= Rows)
            continue;
        if (used == blockWidgets.GetCount())
            blockWidgets.Add(new BlockWidget(skin));
        BlockWidget* widget = blockWidgets[used++];
        Rgba color;
        // A colour is chosen once per block index and remembered, or the boxes would change colour
        // with each refresh. Pasted blocks have theirs set by PasteBlocks and do not get a random
        // one.
        if (!blockColors.TryGetValue(index, color))
        {
            int blue = random.Next() % 127 + 127;
            int green = random.Next() % 127 + 127;
            int red = random.Next() % 128 + 127;
            color = Rgba(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                         static_cast<unsigned char>(blue), 255);
            blockColors[index] = color;
        }
        // Done on each pass because the block may have changed its group, or the widget may have
        // shown a block of another row before.
        trackTable->GetCell(0, row)->AddChild(widget);
        widget->SetColor(IsSelected(index) ? Rgba(255, 0, 0, 255) : color);
        int left = TimeToPixel(block->start);
        widget->SetPosition(left, 0);
        // The width is the distance between the two converted ends, not the converted length, so
        // that a block ending where the next starts meets it without a gap. At zoom 0, start 100
        // and length 100 give pixels 9 to 18, a width of 9.
        widget->SetSize(TimeToPixel(block->start + block->length) - left,
                        trackTable->GetCell(0, 0)->GetSize().y);
        widget->SetVisible(true);
        // Whatever block the widget showed before, and whoever renamed this one.
        widget->SetName(block->name);
        widgetBlocks[widget] = index;
    }
    for (int k = used; k < blockWidgets.GetCount(); ++k)
    {
        // Spare widgets stay in the pool for later blocks. Dropping their mapping makes BlockOf
        // return -1 for them.
        blockWidgets[k]->Hide();
        widgetBlocks.Remove(blockWidgets[k]);
    }
    dirty = false;
}

void Sequencer::Invalidate(GUI::Widget* self)
{
    GUI::Applet::Invalidate(self);
    dirty = true;
}

// Starts a gesture that OnMouseMove carries on and OnMouseUp ends: seeking when pressed in the
// ruler strip, otherwise selecting, with a drag or the drawing of a new block to follow.
void Sequencer::OnMouseDown(GUI::Widget* sender, Input::MouseEvent e)
{
    GUI::Applet::OnMouseDown(sender, e);
    if (e.buttons != Input::MouseButtonLeft && e.buttons != Input::MouseButtonRight)
        return;
    int y = e.y - GetPosition().y;
    if (15 < y && y < 30)
    {
        root->SetTimeInQticks(PixelToTime(timeline->GlobalToLocal(Math::Vector2t<int>(e.x, e.y)).x));
        seeking = true;
    }
    else
    {
        seeking = false;
        int index = BlockOf(sender);
        if (index >= 0)
        {
            // Pressing a block that is already selected keeps the whole selection, so that several
            // blocks can be dragged together. Pressing another block replaces the selection unless
            // Ctrl is held, which adds to it.
            if (!IsSelected(index))
            {
                if (!root->IsKeyDown(Input::KeyControl))
                    selection.Clear();
                selection.Add(index);
            }
        }
        else
            selection.Clear();
        dirty = true;
    }
    // Set for a press on an empty row too: OnMouseUp returns early without it and would draw no
    // block.
    dragging = true;
    lastMouseX = e.x;
}

void Sequencer::OnMouseMove(GUI::Widget* sender, Input::MouseEvent e)
{
    GUI::Applet::OnMouseMove(sender, e);
    if (!dragging)
        return;
    // Both pixels are in the same global coordinates, so the timeline's offset and scrollStart
    // cancel out and no conversion to local ones is needed for a difference.
    double delta = PixelToTime(e.x) - PixelToTime(lastMouseX);
    if (seeking)
        root->SetTimeInQticks(PixelToTime(timeline->GlobalToLocal(Math::Vector2t<int>(e.x, e.y)).x));
    // Returning here leaves lastMouseX at the place of the press, which OnMouseUp takes as the
    // start of a newly drawn block.
    if (selection.GetCount() == 0)
        return;
    if (delta != 0.0)
    {
        SyncData* data = root->GetSyncData();
        // Read at each movement, so pressing or letting go of Shift in the middle of a drag
        // switches between resizing and moving.
        bool resize = root->IsKeyDown(Input::KeyShift);
        // One step for the whole selection, so that the blocks keep their places to one another.
        int64_t step = static_cast<int64_t>(delta);
        // Finds the step before any block is changed: each block may narrow it further, and the
        // narrowest holds for all. If one block has room for 10 and the others for 50, every block
        // moves by 10.
        for (int i = 0; i < selection.GetCount(); ++i)
            if (Block* block = data->GetBlock(selection[i]))
                step = Fitting(block, step, resize);
        for (int i = 0; i < selection.GetCount(); ++i)
        {
            if (resize)
                data->ResizeBlock(selection[i], static_cast<int>(step));
            else
                data->MoveBlock(selection[i], static_cast<int>(step));
        }
    }
    lastMouseX = e.x;
    lastMouseY = e.y;
    dirty = true;
}

// Ends the gesture. Selected blocks snap to bars, even after a press without movement; with
// nothing selected, a stretch drawn on a row's background becomes a new block.
void Sequencer::OnMouseUp(GUI::Widget* sender, Input::MouseEvent e)
{
    GUI::Applet::OnMouseUp(sender, e);
    if (!dragging)
        return;
    SyncData* data = root->GetSyncData();
    if (selection.GetCount() > 0)
    {
        for (int i = 0; i < selection.GetCount(); ++i)
        {
            Block* block = data->GetBlock(selection[i]);
            if (!block)
                continue;
            // The start snaps first, so the room left for the length is measured from the block's
            // new place. Start 93 and length 70 become 64 and 64, by steps of -29 and -6.
            data->MoveBlock(selection[i],
                            static_cast<int>(Fitting(block, SnapDistance(block->start), false)));
            data->ResizeBlock(selection[i],
                              static_cast<int>(Fitting(block, SnapDistance(block->length), true)));
        }
        dirty = true;
    }
    else
    {
        TrackGroup* group = nullptr;
        for (int i = 0; i < data->GetGroupCount() && i < Rows; ++i)
            if (sender == trackWidgets[i]->GetBackground())
                group = data->GetGroup(i);
        if (group)
        {
            // From the press, kept in lastMouseX, to the release, both in bars.
            double from = PixelToTime(timeline->GlobalToLocal(Math::Vector2t<int>(lastMouseX, 0)).x) / 64.0;
            double to = PixelToTime(timeline->GlobalToLocal(Math::Vector2t<int>(e.x, 0)).x) / 64.0;
            // Whole bars that end within an int, as a block's end must.
            const int lastBar = INT_MAX / 64;
            // Each end goes to its nearest bar: a stretch from 1.4 to 3.6 becomes bars 1 to 4, a
            // block with start 64 and length 192. Where both ends round to the same bar, or the
            // drag ran leftwards, no block is made.
            int b1 = std::min(static_cast<int>(std::floor(from + 0.5)), lastBar);
            int b2 = std::min(static_cast<int>(std::floor(to + 0.5)), lastBar);
            if (b2 > b1)
            {
                data->CreateBlock(b1 * 64, (b2 - b1) * 64, group);
                dirty = true;
            }
        }
    }
    dragging = false;
    seeking = false;
}

// Moves the song time by a hundredth of a second per wheel unit. The view is made to follow here
// because Refresh does so only while the song plays.
void Sequencer::OnMouseWheel(GUI::Widget*, Input::MouseEvent e)
{
    root->SetTime(root->GetTime() + e.wheel * 0.01);
    FollowPlayPosition();
    dirty = true;
}

// Serves both the menu's entries and the widgets of the view, told apart by the sender. A left
// click runs a command or hands a block to the tracker; a right click opens the menu.
void Sequencer::OnClick(GUI::Widget* sender, Input::MouseEvent e)
{
    GUI::Applet::OnClick(sender, e);
    SyncData* data = root->GetSyncData();
    if (e.buttons == Input::MouseButtonLeft)
    {
        if (sender == trackerItem)
        {
            if (selection.GetCount() > 0 && root->GetTracker())
            {
                // With several blocks selected, the one selected last is opened.
                root->GetTracker()->SetBlock(data->GetBlock(selection[selection.GetCount() - 1]));
                root->GetTracker()->Show();
            }
            menu->Hide();
        }
        else if (sender == cameraEditorItem)
        {
            if (selection.GetCount() > 0)
                root->OpenCameraEditor(data->GetBlock(selection[selection.GetCount() - 1]));
            menu->Hide();
        }
        else if (sender == deleteTrackItem)
        {
            // A group deleted meanwhile from another sequencer is gone already.
            if (selectedGroup && data->GetGroupIndex(selectedGroup) >= 0)
                data->RemoveGroup(selectedGroup);
            selectedGroup = nullptr;
            dirty = true;
            menu->Hide();
        }
        else if (sender == deleteBlocksItem)
        {
            DeleteBlocks();
            menu->Hide();
        }
        else if (sender == copyItem)
        {
            CopyBlocks();
            menu->Hide();
        }
        else if (sender == pasteItem)
        {
            int end = PasteBlocks(static_cast<int>(root->GetTimeInQticks()));
            // While paused, the song time moves to the end of the pasted blocks, so that pasting
            // again continues right behind them. During play the clock is left alone.
            if (root->IsPaused())
                root->SetTimeInQticks(end);
            menu->Hide();
        }
        else
        {
            // A plain click on a block gives it to an existing tracker but does not show the
            // window; the menu entry does both.
            int index = BlockOf(sender);
            if (index >= 0 && root->GetTracker())
                root->GetTracker()->SetBlock(data->GetBlock(index));
        }
    }
    else if (e.buttons == Input::MouseButtonRight)
    {
        // Remembered now because the later click on "Delete Track" comes with the menu entry as
        // its sender. A right click outside the rows stores null, and that entry then deletes
        // nothing.
        selectedGroup = GroupOfRow(sender);
        menu->SetPosition(e.x, e.y);
        menu->Show();
    }
}

void Sequencer::OnKey(GUI::Widget* sender, int key, int kind)
{
    GUI::Widget::OnKey(sender, key, kind);
    if (root->IsKeyDown(Input::KeyControl))
    {
        if (kind != Input::KeyEventDown || (key != 'C' && key != 'V'))
            return;
        // While paused, copying by key also moves the song time to the end of the copied blocks:
        // after copying a block from 64 to 192, the next paste lands at 192. Copying from the menu
        // leaves the time as it is.
        int end = key == 'C' ? CopyBlocks() : PasteBlocks(static_cast<int>(root->GetTimeInQticks()));
        if (root->IsPaused())
            root->SetTimeInQticks(end);
    }
    else if (key == Input::KeyDelete && kind == Input::KeyEventUp)
        DeleteBlocks();
}

// Passes a name from a block's widget on to the sync data. The static cast below is valid because
// BlockOf returns an index only for a BlockWidget.
void Sequencer::OnNotify(GUI::Widget* sender, int code, GUI::Widget*)
{
    int index = BlockOf(sender);
    if (index < 0 || code != 0)
        return;
    root->GetSyncData()->SetBlockName(index, static_cast<BlockWidget*>(sender)->GetName());
}

// Gives back the reference CopyBlocks took on each block and empties both arrays together, as
// their entries belong in pairs.
void Sequencer::ClearClipboard()
{
    for (int j = 0; j < clipboard.GetCount(); ++j)
        clipboard[j]->Release();
    clipboard.Clear();
    clipboardColors.Clear();
}

// Holds references to the blocks themselves, not copies, so a block deleted afterwards can still
// be pasted. Cloning is left to PasteBlocks, which takes the blocks as they are at that time.
int Sequencer::CopyBlocks()
{
    ClearClipboard();
    SyncData* data = root->GetSyncData();
    int end = 0;
    for (int i = 0; i < selection.GetCount(); ++i)
    {
        Block* block = data->GetBlock(selection[i]);
        if (!block)
            continue;
        block->AddRef();
        clipboard.Add(block);
        // White stands in for a block that no refresh has given a colour yet. A colour is added in
        // either case, so that both clipboard arrays keep the same indices.
        Rgba color(255, 255, 255, 255);
        blockColors.TryGetValue(selection[i], color);
        clipboardColors.Add(color);
        if (block->start + block->length > end)
            end = block->start + block->length;
    }
    return end;
}

// Shifts clones of the clipboard so that the earliest starts at the given time and the rest keep
// their distances. Blocks starting at 128 and 256, pasted at 640, shift by 512 to 640 and 768.
int Sequencer::PasteBlocks(int at)
{
    if (clipboard.GetCount() == 0)
        return 0;
    SyncData* data = root->GetSyncData();
    int earliest = INT_MAX;
    for (int j = 0; j < clipboard.GetCount(); ++j)
        if (clipboard[j]->start < earliest)
            earliest = clipboard[j]->start;
    // As near the time as the copies fit, all shifted alike.
    int64_t shift = (int64_t)at - earliest;
    for (int j = 0; j < clipboard.GetCount(); ++j)
        shift = Fitting(clipboard[j], shift, false);
    selection.Clear();
    int end = 0;
    for (int j = 0; j < clipboard.GetCount(); ++j)
    {
        Block* copy = clipboard[j]->Clone();
        copy->start += static_cast<int>(shift);
        int index = data->AddBlock(copy);
        // The copies replace the selection, ready to be dragged or deleted at once.
        selection.Add(index);
        blockColors[index] = clipboardColors[j];
        if (copy->start + copy->length > end)
            end = copy->start + copy->length;
    }
    dirty = true;
    return end;
}

void Sequencer::DeleteBlocks()
{
    SyncData* data = root->GetSyncData();
    // The selection holds indices, so this loop relies on a removal leaving the indices of the
    // other blocks unchanged. The selection is emptied afterwards because its entries name removed
    // blocks.
    for (int i = 0; i < selection.GetCount(); ++i)
        data->RemoveBlock(selection[i]);
    selection.Clear();
    dirty = true;
}

// Drops the indices and pointers that refer to the old model, to be called before that model goes.
// blockColors is kept, so a new block at a known index takes the colour stored there.
void Sequencer::ForgetModel()
{
    selection.Clear();
    selectedGroup = nullptr;
    ClearClipboard();
    // No widget stands for a block any more, so a name typed and not yet told goes with the old model.
    widgetBlocks.Clear();
    dirty = true;
}

Xml::Element* Sequencer::SaveToXml()
{
    return CreateToolElement("sequencer", this);
}

} // namespace Studio
} // namespace Utils
} // namespace Korvan
