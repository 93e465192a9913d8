// Saving a widget tree's layout: the root's element written as a document, and a root without one refused.
#include "korvan2utils/gui/SaveLayout.h"

#include "korvan/core/Exception.h"
#include "korvan/core/Managed.h"
#include "korvan/platform/StaticTables.h"
#include "korvan2utils/studio/Root.h"
#include "tests/korvan2utils/studio/StudioHost.h"
#include "tests/korvan2utils/xml/TextStream.h"

#include <gtest/gtest.h>

using namespace Korvan;
using namespace Korvan::Utils;
using KorvanTest::TextStream;

TEST(SaveLayout, WritesTheRootsElementAndRefusesAWidgetWithout)
{
    StudioTesting::StudioHost host;
    host.Start();
    {
        Managed<TextStream> stream(new TextStream());
        Studio::Root* root = host.root;
        GUI::SaveLayout(Resource<GUI::Widget, ResourceTypeGUIWidget>(root),
                        Resource<IO::Stream, ResourceTypeOutputStream>(stream.Get()));
        EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<studio_root />\n", stream->text);

        Managed<GUI::Widget> plain(new GUI::Widget(nullptr));
        Managed<TextStream> other(new TextStream());
        EXPECT_THROW(GUI::SaveLayout(Resource<GUI::Widget, ResourceTypeGUIWidget>(plain.Get()),
                                     Resource<IO::Stream, ResourceTypeOutputStream>(other.Get())),
                     Exception);
        EXPECT_EQ("", other->text);
    }
    // Widgets live in the registry until collected; the root's menus go with the root.
    GUI::Widget::CollectGarbage();
    host.Stop();
}
