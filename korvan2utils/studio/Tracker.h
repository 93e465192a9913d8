// Studio::Tracker: the studio's key editor. One block of the sync data as a grid of one column per track
// and one row per time step, typed into from the keyboard, with a context menu for the resolution, the
// time labels and the edit mode, a line at the play position, and joystick 0 editing the row under it.
#pragma once

#include "korvan/core/Managed.h"
#include "korvan2utils/gui/Applet.h"
#include "korvan2utils/gui/Button.h"
#include "korvan2utils/gui/Image.h"
#include "korvan2utils/gui/Menu.h"
#include "korvan2utils/gui/MenuItem.h"
#include "korvan2utils/gui/ScrollBar.h"
#include "korvan2utils/gui/Table.h"
#include "korvan2utils/studio/Block.h"
#include "korvan2utils/studio/ToolHost.h"
#include "korvan2utils/studio/TrackerCell.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class Tracker : public GUI::Applet
{
public:
    enum
    {
        Columns = 8,
        Rows = 32
    };

    explicit Tracker(ToolHost* root);
    ~Tracker() override;

    // The studio root, null once it went: a tracker the resource cache still holds may outlive it.
    ToolHost* GetHost() const { return root; }
    void ForgetHost() { root = nullptr; }

    // Null edits an empty block of no tracks.
    void SetBlock(Block* block);
    Block* GetBlock() { return block; }
    void SetResolution(int qticks);
    int GetResolution() const { return resolution; }
    void SetTimeMode(bool global);
    bool IsGlobalTime() const { return globalTime; }
    void SetEditMode(bool rightOnly);
    bool IsRightOnly() const { return rightOnly; }
    // Column and row are positions in the visible grid.
    void SetKey(int column, int row, float left, float right, int interpolation);
    void RemoveKey(int column, int row);
    // May lie outside the grid: the view scrolls, wrapping at both ends.
    void FocusCell(int column, int row);
    bool Layout();
    void Refresh();
    bool FollowRow(int row);

    // Joystick 0's work at the row (a block row, not a grid row); true when it changed something.
    bool EditWithController(int row);
    void BakeRow(int row);
    void ClearRow(int row);
    void CycleInterpolation(int row);
    bool GetTrackValue(int track, int row, float* out);
    void SetTrackValue(int track, int row, float value);

    Math::Vector2t<int> GetScroll() const { return scroll; }
    int GetVisibleColumns() const { return visibleColumns; }
    int GetVisibleRows() const { return visibleRows; }
    TrackerCell* GetCell(int column, int row) { return cells[row * Columns + column]; }
    GUI::Button* GetRowLabel(int row) { return rowLabels[row]; }
    GUI::Button* GetHeader(int column) { return headers[column]; }
    GUI::Table* GetCellTable() { return cellTable; }
    GUI::ScrollBar* GetVerticalScrollBar() { return verticalBar; }
    GUI::ScrollBar* GetHorizontalScrollBar() { return horizontalBar; }
    GUI::Button* GetEditModeButton() { return editModeButton; }
    GUI::Rectangle* GetPlayLine() { return playLine; }
    GUI::Menu* GetMenu() { return menu; }
    // "Qticks", "Ticks", "Beats", "Bars", "Global", "Local", "Both", "Right Only".
    GUI::MenuItem* GetMenuItem(const char* text);

    // The header text of a track: its last name part, or its last two for deeper names.
    static String ShortName(const String& trackName);

    Xml::Element* SaveToXml() override;
    void Update(GUI::Widget* self) override;
    void Invalidate(GUI::Widget* self) override;
    void OnClick(GUI::Widget* sender, Input::MouseEvent event) override;
    void OnMouseWheel(GUI::Widget* sender, Input::MouseEvent event) override;
    bool CanClose(GUI::Widget* closing) override;

private:
    int PatternCount();
    int RowCount();
    Pattern* PatternOf(int track);

    GUI::Rectangle* playLine;
    GUI::Menu* menu;
    GUI::MenuItem* resolutionItems[4];
    GUI::MenuItem* timeModeItems[2];
    GUI::MenuItem* editModeItems[2];
    GUI::Menu* subMenus[3];
    GUI::Table* cellTable;
    GUI::Table* rowLabelTable;
    GUI::Table* headerTable;
    GUI::ScrollBar* horizontalBar;
    GUI::ScrollBar* verticalBar;
    int visibleColumns;
    int visibleRows;
    int resolution;
    bool globalTime;
    ToolHost* root;
    Block* block;
    bool layoutFlag;
    double lastLayoutTime;
    Math::Vector2t<int> scroll;
    bool rightOnly;
    GUI::Button* editModeButton;
    TrackerCell* cells[Columns * Rows];
    GUI::Button* rowLabels[Rows];
    GUI::Button* headers[Columns];
    // The group of the empty block shown when there is none to edit.
    Managed<TrackGroup> emptyGroup;

    static int forcedLayoutPasses;
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
