// The widget base in a host frame on the real device: hit testing and the click rules, sizes and
// anchors, hidden subtrees, focus and hover, closing and the collection, each case a scenario over
// recording widgets in a fresh container of the root.
#include "tests/korvan2utils/gui/RecordingWidget.h"
#include "tests/korvan2utils/gui/WidgetHost.h"

#include <functional>

using namespace GuiTesting;
using GUI::Widget;

namespace
{

// Tests the widget base through the text its widgets leave behind: each RecordingWidget gets the
// fixture's log and adds tagged entries for what reaches it. The scenario test gives every row a
// fresh container of the window's size, lets the row send events, then compares the log followed
// by the row's own findings with one expected string. The container is then closed and one frame
// run, so the collection removes it before the next row starts. A second test reads positions,
// coordinate conversion and clipping directly, without the log.
class WidgetTest : public WidgetHost
{
public:
    // The pointer returned is borrowed: the parent keeps the widget alive, so it is good until the
    // widget or an ancestor is closed and collected, unless the test takes its own AddRef.
    // Scenarios turn noteResize on after Make, so this first SetSize leaves no entry.
    RecordingWidget* Make(Widget* parent, const char* name, int x, int y, int w, int h)
    {
        RecordingWidget* widget = new RecordingWidget(blitter, log, name);
        widget->SetSize(w, h);
        widget->SetPosition(x, y);
        parent->AddChild(widget);
        return widget;
    }

    // How many widgets of the tree below w have the pointer over them.
    static int Hovered(Widget* w)
    {
        // Counts w itself and then each child's subtree, so a parent and its child both under the
        // pointer would give 2.
        int n = w->IsMouseOver() ? 1 : 0;
        for (int i = 0; i < w->GetChildCount(); ++i)
            n += Hovered(w->GetChild(i));
        return n;
    }

    // Shared by the widgets Make creates, down to the entry written on destruction. An entry ends
    // with a space, which is why an expected text without findings ends with one too.
    std::string log;
};

struct Scenario
{
    const char* name;
    // Builds in the container c (at the window's origin, 200 x 150) and acts; returns extra findings.
    std::function<std::string(WidgetTest*, RecordingWidget* c)> act;
    // The log as act leaves it, directly followed by the text act returns. A scenario that clears
    // the log keeps only its later entries.
    const char* expected;
};

TEST_F(WidgetTest, EdgeCasesAsScenarios)
{
    auto self = this;
    const Scenario scenarios[] = {
        {"the topmost child takes the click, then the one brought to the front",
         [](WidgetTest* t, RecordingWidget* c)
         {
             // A covers 0 to 50 and B 25 to 75, so (30, 30) lies in both. B was added last and
             // wins; once A is brought to the front it is the last child, so the children stand
             // from back to front.
             RecordingWidget* a = t->Make(c, "A", 0, 0, 50, 50);
             t->Make(c, "B", 25, 25, 50, 50);
             t->Click(30, 30);
             c->BringChildToFront(a);
             t->Click(30, 30);
             return std::string(c->GetChild(c->GetChildCount() - 1) == a ? "A-last" : "A-not-last");
         },
         "B:Down B:Up B:Click A:Down A:Up A:Click A-last"},
        {"the right and bottom edges hit, one more pixel does not",
         [](WidgetTest* t, RecordingWidget* c)
         {
             t->Make(c, "A", 10, 10, 20, 20);
             // The edge is 10 + 20 = 30 and still counts as inside, so a widget of size 20 answers
             // on 21 pixels each way. At x 31 the click falls through to the container.
             t->Click(30, 30);
             t->Click(31, 30);
             t->Click(10, 10);
             return std::string();
         },
         "A:Down A:Up A:Click C:Down C:Up C:Click A:Down A:Up A:Click "},
        {"press on A and release on B: no click, no focus, A's press forgotten",
         [](WidgetTest* t, RecordingWidget* c)
         {
             RecordingWidget* a = t->Make(c, "A", 0, 0, 40, 40);
             RecordingWidget* b = t->Make(c, "B", 60, 0, 40, 40);
             t->Mouse(Input::MouseEventDown, 1, 10, 10);
             // Read between the two events, because the release clears the button on A even though
             // B is the one that gets the Up.
             std::string held = a->IsMouseButtonDown(0) ? "held " : "free ";
             t->Mouse(Input::MouseEventUp, 1, 70, 10);
             return held + (a->IsMouseButtonDown(0) ? "held" : "free") +
                    (a->HasFocus() || b->HasFocus() || c->HasFocus() ? " focus" : "");
         },
         "A:Down B:Up held free"},
        {"left and right released together click twice and focus the widget",
         [](WidgetTest* t, RecordingWidget* c)
         {
             RecordingWidget* a = t->Make(c, "A", 0, 0, 40, 40);
             // 3 sets the bits of both buttons: one Down and one Up arrive, but one Click for each
             // bit.
             t->Click(5, 5, 3);
             return std::string(a->HasFocus() && c->HasFocus() && t->root->HasFocus() ? "focused" : "not");
         },
         "A:Down A:Up A:Click A:Click focused"},
        {"a widget that is not resizable keeps its size and says nothing",
         [](WidgetTest* t, RecordingWidget* c)
         {
             RecordingWidget* a = t->Make(c, "A", 0, 0, 40, 40);
             a->SetResizable(false);
             // Makes the silence visible: a resize that went through would put A:Resized before
             // the 40.
             a->noteResize = true;
             a->SetSize(60, 60);
             return std::to_string(a->GetSize().x);
         },
         "40"},
        {"the minimum wins when the bounds cross",
         [](WidgetTest* t, RecordingWidget* c)
         {
             RecordingWidget* a = t->Make(c, "A", 0, 0, 40, 40);
             a->noteResize = true;
             // Setting the bounds does not resize: the width is still 40 after both calls. The
             // next SetSize applies them, and 10 ends at 50; with the maximum applied last it
             // would end at 30.
             a->SetMaxSize(Math::Vector2t<int>(30, 30));
             a->SetMinSize(Math::Vector2t<int>(50, 50));
             std::string kept = std::to_string(a->GetSize().x) + " ";
             a->SetSize(10, 10);
             return kept + std::to_string(a->GetSize().x) + "x" + std::to_string(a->GetSize().y);
         },
         "A:Resized 40 50x50"},
        {"anchors: left and right stretch, right alone moves, none stays",
         [](WidgetTest* t, RecordingWidget* c)
         {
             RecordingWidget* p = t->Make(c, "P", 0, 0, 100, 100);
             RecordingWidget* both = t->Make(p, "L", 10, 0, 80, 10);
             RecordingWidget* right = t->Make(p, "R", 10, 20, 80, 10);
             RecordingWidget* none = t->Make(p, "N", 10, 40, 80, 10);
             both->SetAnchor(Widget::AnchorLeft | Widget::AnchorRight);
             p->noteResize = both->noteResize = right->noteResize = none->noteResize = true;
             right->SetAnchor(Widget::AnchorRight | Widget::AnchorBottom);
             // Drops what the setup logged, so that the entries belong to the parent's resize
             // alone.
             t->log.clear();
             // P grows by 50 and 20. L, held on both sides, stretches from 80 to 130 at x 10. R
             // moves from 10,20 to 60,40 with its size kept, so it logs no Resized. N follows
             // neither change.
             p->SetSize(150, 120);
             auto at = [](Widget* w)
             {
                 return std::to_string(w->GetPosition().x) + "," + std::to_string(w->GetPosition().y) + " " +
                        std::to_string(w->GetSize().x) + "x" + std::to_string(w->GetSize().y) + " ";
             };
             return at(both) + at(right) + at(none);
         },
         "P:Resized L:Resized 10,0 130x10 60,40 80x10 10,40 80x10 "},
        {"a hidden subtree is out of render, hit test and capture",
         [](WidgetTest* t, RecordingWidget* c)
         {
             RecordingWidget* p = t->Make(c, "P", 0, 0, 100, 100);
             RecordingWidget* k = t->Make(p, "K", 0, 0, 50, 50);
             k->Focus();
             t->log.clear();
             t->Move(150, 120);
             std::string shown = t->log;
             t->log.clear();
             p->Hide();
             // C:Update is the one entry this render leaves, which shows that P and K were
             // skipped.
             t->blitter->Begin();
             t->root->Render();
             t->blitter->End();
             t->Move(150, 120);
             // (10, 10) lies inside both P and K, yet the container gets the click.
             t->Click(10, 10);
             // Shown, the focused K took the move first, wherever the pointer was.
             return std::string(shown.find("K:Captured") == 0 ? "K first" : "K not first");
         },
         // Hidden, the captured move stops at C (once from the root's capture, once from the hit test).
         "C:Update C:Captured C:Captured C:Down C:Up C:Click K first"},
        {"a hidden end of the focus path swallows keys",
         [](WidgetTest* t, RecordingWidget* c)
         {
             RecordingWidget* p = t->Make(c, "P", 0, 0, 100, 100);
             RecordingWidget* k = t->Make(p, "K", 0, 0, 50, 50);
             k->Focus();
             t->Key('A', Input::KeyEventDown);
             // 'B' neither reaches the hidden K nor falls back to P or C, so the log holds just
             // 65, the code of 'A'.
             k->Hide();
             t->Key('B', Input::KeyEventDown);
             return std::string();
         },
         "K:Key65 "},
        {"a parent that refuses keeps its child open",
         [](WidgetTest* t, RecordingWidget* c)
         {
             RecordingWidget* p = t->Make(c, "P", 0, 0, 100, 100);
             RecordingWidget* k = t->Make(p, "K", 0, 0, 50, 50);
             // The refusal covers P's children, not P: closing the container afterwards still
             // takes P and K away.
             p->refuseClose = true;
             k->Close();
             return std::string(k->IsVisible() && k->GetParent() == p ? "open" : "closed");
         },
         "open"},
        {"a closed widget leaves its parent, tells its listener and dies once nobody holds it",
         [](WidgetTest* t, RecordingWidget* c)
         {
             RecordingWidget* k = t->Make(c, "K", 0, 0, 50, 50);
             k->AddCloseListener(c, 7);
             // Keeps K usable after Close and through the collection of the first frame; without
             // it the later Release would touch a destroyed widget.
             k->AddRef();
             k->Close();
             // A second Close has no parent to give a reference back to.
             k->Close();
             std::string state = (k->GetParent() || k->IsVisible()) ? "attached " : "detached ";
             t->Frame();
             state += "held ";
             k->Release();
             // The collection runs after the render inside Frame, so C:Update stands before
             // K:Destroyed.
             t->Frame();
             return state;
         },
         // A second Close tells the listener again but releases nothing: K dies only after the test let go.
         "C:Notify7 C:Notify7 C:Update C:Update K:Destroyed detached held "},
        {"one focus path, and at most one widget under the pointer",
         [](WidgetTest* t, RecordingWidget* c)
         {
             RecordingWidget* p = t->Make(c, "P", 0, 0, 100, 100);
             RecordingWidget* d = t->Make(p, "D", 0, 0, 40, 40);
             RecordingWidget* e = t->Make(p, "E", 50, 0, 40, 40);
             RecordingWidget* q = t->Make(c, "Q", 120, 0, 40, 40);
             d->Focus();
             // The digits are d, p, e, q: 1100, since focus on D includes its parent P. The second
             // group is d, p, q, c: 0011, the old path given up entirely.
             std::string path = std::to_string(d->HasFocus()) + std::to_string(p->HasFocus()) +
                                std::to_string(e->HasFocus()) + std::to_string(q->HasFocus());
             q->Focus();
             path += std::to_string(d->HasFocus()) + std::to_string(p->HasFocus()) +
                     std::to_string(q->HasFocus()) + std::to_string(c->HasFocus());
             std::string hovered;
             // The four positions hit D (0 to 40), E (50 to 90), Q (120 to 160) and the bare
             // container.
             for (int x : {10, 60, 130, 190})
             {
                 t->Move(x, 10);
                 hovered += std::to_string(Hovered(t->root));
                 // "c" means that none of the three is hovered; the count of 1 before it shows
                 // that some other widget is.
                 hovered += d->IsMouseOver() ? "d" : e->IsMouseOver() ? "e" : q->IsMouseOver() ? "q" : "c";
             }
             t->log.clear();
             return path + " " + hovered;
         },
         "11000011 1d1e1q1c"},
    };
    for (const Scenario& s : scenarios)
    {
        SCOPED_TRACE(s.name);
        RecordingWidget* container = Make(root, "C", 0, 0, kWidth, kHeight);
        log.clear();
        // Runs in its own statement because act also writes the log; called inside log + found, it
        // could run after the log was read.
        std::string found = s.act(self, container);
        EXPECT_EQ(s.expected, log + found);
        log.clear();
        // Closing the container takes its whole subtree along. A widget still held by a stray
        // reference would push the count below above 1.
        container->Close();
        Frame();
        EXPECT_EQ(1, GlobalWidgets.GetCount()) << "only the root is left";
    }
}

TEST_F(WidgetTest, PositionsReachTheDescendantsAndTheClipNarrowsToClippingAncestors)
{
    RecordingWidget* p = Make(root, "P", 10, 20, 100, 100);
    RecordingWidget* k = Make(p, "K", 5, 5, 200, 200);
    // Moved after K was added, so K's parent origin has to follow from (10, 20) to (30, 40).
    p->SetPosition(30, 40);
    EXPECT_EQ(Math::Vector2t<int>(30, 40), k->GetParentOrigin());
    // 75 - 30 - 5 = 40 and 95 - 40 - 5 = 50: both P's and K's positions are taken off.
    EXPECT_EQ(Math::Vector2t<int>(40, 50), k->GlobalToLocal(Math::Vector2t<int>(75, 95)));
    EXPECT_EQ(Math::Vector2t<int>(75, 95), k->LocalToGlobal(Math::Vector2t<int>(40, 50)));
    // With no clipping ancestor the rectangle is open, up to 32767.
    Math::Rect open = k->GetClipRect();
    EXPECT_EQ(0, open.left);
    EXPECT_EQ(32767, open.right);
    // P now bounds K to 30 + 100 = 130 and 40 + 100 = 140. K itself starts at 35, but the left
    // edge stays 30: its own bounds do not narrow the rectangle.
    p->SetClipping(true);
    Math::Rect clip = k->GetClipRect();
    EXPECT_EQ(30, clip.left);
    EXPECT_EQ(40, clip.top);
    EXPECT_EQ(130, clip.right);
    EXPECT_EQ(140, clip.bottom);
    // Neither K, P nor the host's root was given a font, and the lookup throws instead of
    // returning null.
    EXPECT_THROW(k->GetFontFacePointer(), Exception);
}

} // namespace
