// Studio::Sequencer: the studio's timeline: one row per track group, one coloured box per block placed by
// its start and length in bars. Blocks are selected, dragged (moved, or resized with Shift) and snapped to
// bars, drawn on empty rows, renamed, copied, pasted and deleted; the ruler seeks; a marker shows the play
// position; blocks open in the tracker or the camera editor.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/Map.h"
#include "korvan/math/Random.h"
#include "korvan2utils/gui/Applet.h"
#include "korvan2utils/gui/Label.h"
#include "korvan2utils/gui/Menu.h"
#include "korvan2utils/gui/MenuItem.h"
#include "korvan2utils/gui/ScrollBar.h"
#include "korvan2utils/gui/Slider.h"
#include "korvan2utils/gui/Table.h"
#include "korvan2utils/studio/BlockWidget.h"
#include "korvan2utils/studio/MarkerWidget.h"
#include "korvan2utils/studio/ToolHost.h"
#include "korvan2utils/studio/TrackWidget.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

class Sequencer : public GUI::Applet
{
public:
    enum
    {
        Rows = 20
    };

    Sequencer(ToolHost* root, GUI::Skin* skin);
    ~Sequencer() override;

    // The latest end among the copied blocks, 0 for none.
    int CopyBlocks();
    // Copies of the clipboard, the earliest at the time; the latest end among them, 0 for none.
    int PasteBlocks(int at);
    void DeleteBlocks();
    // The signed distance from t to the nearest multiple of 64, halves going up.
    static int SnapDistance(int t);
    // Forgets the selection, the selected group, the clipboard and the names typed but not yet told: the
    // sync data is about to be replaced.
    void ForgetModel();

    // The time axis, in pixels from the timeline's left edge; a time far out of sight is held 4096 pixels
    // beyond the edge it lies past.
    int TimeToPixel(double qticks);
    double PixelToTime(int pixel);

    const Array<int>& GetSelection() const { return selection; }
    int GetClipboardCount() const { return clipboard.GetCount(); }
    TrackGroup* GetSelectedGroup() const { return selectedGroup; }
    GUI::Widget* GetTimeline() { return timeline; }
    GUI::Table* GetTrackTable() { return trackTable; }
    GUI::Label* GetNameLabel(int row);
    TrackWidget* GetTrackWidget(int row) { return trackWidgets[row]; }
    GUI::Label* GetBarLabel(int j) { return barLabels[j]; }
    GUI::Slider* GetZoomSlider() { return zoomSlider; }
    GUI::ScrollBar* GetScrollBar() { return scrollBar; }
    MarkerWidget* GetMarker() { return marker; }
    GUI::Menu* GetMenu() { return menu; }
    // "Tracker", "Camera Editor", "Copy Block(s)", "Paste Block(s)", "Delete Block(s)", "Delete Track".
    GUI::MenuItem* GetMenuItem(const char* text);
    // The widget showing the block of that index at the last refresh, or null.
    BlockWidget* FindBlockWidget(int index);

    Xml::Element* SaveToXml() override;
    void Update(GUI::Widget* self) override;
    void Invalidate(GUI::Widget* self) override;
    void OnMouseDown(GUI::Widget* sender, Input::MouseEvent event) override;
    void OnMouseUp(GUI::Widget* sender, Input::MouseEvent event) override;
    void OnClick(GUI::Widget* sender, Input::MouseEvent event) override;
    void OnMouseMove(GUI::Widget* sender, Input::MouseEvent event) override;
    void OnMouseWheel(GUI::Widget* sender, Input::MouseEvent event) override;
    void OnKey(GUI::Widget* sender, int key, int kind) override;
    void OnNotify(GUI::Widget* sender, int code, GUI::Widget* source) override;

private:
    double PixelsPerQtick();
    bool IsSelected(int index);
    // The index of the block a block widget showed, -1 for another widget.
    int BlockOf(GUI::Widget* widget);
    // The group whose row background is the widget or one of its ancestors, or null.
    TrackGroup* GroupOfRow(GUI::Widget* widget);
    void FollowPlayPosition();
    void Refresh();
    void ClearClipboard();

    bool dirty;
    GUI::Table* trackTable;
    GUI::Table* nameTable;
    GUI::Slider* zoomSlider;
    GUI::ScrollBar* scrollBar;
    MarkerWidget* marker;
    int nameColumnWidth;
    GUI::Menu* menu;
    GUI::Menu* editMenu;
    GUI::MenuItem* trackerItem;
    GUI::MenuItem* cameraEditorItem;
    GUI::MenuItem* copyItem;
    GUI::MenuItem* pasteItem;
    GUI::MenuItem* deleteBlocksItem;
    GUI::MenuItem* deleteTrackItem;
    TrackGroup* selectedGroup;
    GUI::Widget* timeline;
    Array<GUI::Label*> barLabels;
    Array<GUI::Rectangle*> barLines;
    double scrollStart;
    double zoom;
    double lastRefreshTime;
    Array<BlockWidget*> blockWidgets;
    Map<BlockWidget*, int> widgetBlocks;
    Map<int, Math::Vector4t<unsigned char>> blockColors;
    Array<int> selection;
    Array<Math::Vector4t<unsigned char>> clipboardColors;
    Array<Block*> clipboard;
    int lastMouseX;
    int lastMouseY;
    bool dragging;
    bool seeking;
    Math::Random random;
    ToolHost* root;
    GUI::Skin* skin;
    GUI::Label* nameLabels[Rows];
    TrackWidget* trackWidgets[Rows];
};

} // namespace Studio
} // namespace Utils
} // namespace Korvan
