// The scene library: its root, its libraries by id and position, the entries that absent ids leave, and
// what its destruction releases.
#include "korvan2utils/scenegraph/Scene.h"
#include "korvan/core/Managed.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/render/State.h"
#include "korvan2utils/scenegraph/ConstantController.h"
#include "korvan2utils/scenegraph/Material.h"
#include "korvan2utils/scenegraph/NameNode.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::SceneGraph;
using GeometryHandle = Resource<Geometry, ResourceTypeGeometry>;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// Checks what a scene holds by reading the reference counts of the objects given to it. An object
// starts with the one reference its Managed owns, so a count of 2 means the scene holds it as
// well, and 1 means the scene has let go. The tests set the root, fill the controller, material
// and geometry libraries, look entries up by id or position, and last destroy the scene while its
// objects live on.
TEST(SceneTest, ANewSceneHasNoRootAndCannotBeTraversed)
{
    Managed<Scene> scene(new Scene);
    State state;
    EXPECT_EQ(scene->GetRoot(), nullptr);
    EXPECT_EQ(MessageOf([&] { scene->Traverse(&state); }), "Managed nullpointer access attempt");

    Managed<NameNode> first(new NameNode("first")), second(new NameNode("second"));
    scene->SetRoot(first.Get());
    // Setting the same root again must neither add a second reference nor drop the one held.
    scene->SetRoot(first.Get());
    EXPECT_EQ(first->GetReferenceCount(), 2);
    scene->SetRoot(second.Get());
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(scene->GetRoot(), second.Get());
    scene->Traverse(&state);
}

TEST(SceneTest, LibrariesRefuseADuplicateIdAndKeepTheFirst)
{
    Managed<Scene> scene(new Scene);
    Managed<ConstantController> a(new ConstantController(1)), b(new ConstantController(2));
    scene->AddController("c", a.Get());
    // The refused controller must not keep a reference from the failed add, hence the count of 1
    // for b below.
    EXPECT_EQ(MessageOf([&] { scene->AddController("c", b.Get()); }),
              "Map::Add(): Can't add element. Map allready contains the given key");
    EXPECT_EQ(scene->GetController("c"), a.Get());
    EXPECT_EQ(a->GetReferenceCount(), 2);
    EXPECT_EQ(b->GetReferenceCount(), 1);

    Managed<Material> m(new Material);
    scene->AddMaterial("m", m.Get());
    EXPECT_EQ(MessageOf([&] { scene->AddMaterial("m", m.Get()); }),
              "Map::Add(): Can't add element. Map allready contains the given key");
    EXPECT_EQ(m->GetReferenceCount(), 2);

    // Nothing is drawn or uploaded here, so the geometry goes without a device.
    Managed<Geometry> g(new Geometry(nullptr));
    scene->AddGeometry("g", GeometryHandle(g.Get()));
    EXPECT_EQ(MessageOf([&] { scene->AddGeometry("g", GeometryHandle(g.Get())); }),
              "Map::Add(): Can't add element. Map allready contains the given key");
    EXPECT_EQ(g->GetReferenceCount(), 2);
}

TEST(SceneTest, AbsentIdsLeaveNullEntriesOnce)
{
    Managed<Scene> scene(new Scene);
    // Looking up an unknown id inserts a null entry under it, so a lookup can change the count;
    // the second one finds that entry and adds none.
    EXPECT_EQ(scene->GetController("missing"), nullptr);
    EXPECT_EQ(scene->GetControllerCount(), 1);
    EXPECT_EQ(scene->GetController("missing"), nullptr);
    EXPECT_EQ(scene->GetControllerCount(), 1);
    EXPECT_EQ(scene->GetMaterial("missing"), nullptr);
    EXPECT_EQ(scene->GetMaterialCount(), 1);

    // The handle for an absent id can be returned and tested, but getting the geometry from it
    // throws instead of giving null.
    GeometryHandle empty = scene->GetGeometry("missing");
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(MessageOf([&] { empty.Get(); }), "Accessing uninitialized resource");
    EXPECT_EQ(scene->GetGeometryCount(), 1);
}

TEST(SceneTest, GeometriesByPositionInInsertionOrder)
{
    Managed<Scene> scene(new Scene);
    Managed<Geometry> a(new Geometry(nullptr)), b(new Geometry(nullptr));
    scene->AddGeometry("a", GeometryHandle(a.Get()));
    scene->AddGeometry("b", GeometryHandle(b.Get()));
    EXPECT_EQ(scene->GetGeometry(0).Get(), a.Get());
    EXPECT_EQ(scene->GetGeometry(1).Get(), b.Get());
    EXPECT_EQ(scene->GetGeometry("b").Get(), b.Get());
    // The nearest positions outside the valid 0 and 1.
    for (int index : {-1, 2})
        EXPECT_EQ(MessageOf([&] { scene->GetGeometry(index); }), "Scene::GetGeometry(): index out of range")
            << index;
}

TEST(SceneTest, DestroyingASceneReleasesEveryEntryAndSkipsTheNullOnes)
{
    Managed<ConstantController> controller(new ConstantController(1));
    Managed<Material> material(new Material);
    Managed<Geometry> geometry(new Geometry(nullptr));
    Managed<NameNode> root(new NameNode("root"));
    {
        // The inner block ends the scene's life before the final counts are read.
        Managed<Scene> scene(new Scene);
        scene->AddController("c", controller.Get());
        scene->AddMaterial("m", material.Get());
        scene->AddGeometry("g", GeometryHandle(geometry.Get()));
        scene->SetRoot(root.Get());
        // These lookups leave null entries and the add after them stores one directly, so the
        // scene's destruction has to skip all three.
        scene->GetMaterial("absent");
        scene->GetController("absent");
        scene->AddController("null", nullptr);
        // Shows that the scene did hold a reference, so the 1 below is a real release.
        EXPECT_EQ(material->GetReferenceCount(), 2);
    }
    EXPECT_EQ(controller->GetReferenceCount(), 1);
    EXPECT_EQ(material->GetReferenceCount(), 1);
    EXPECT_EQ(geometry->GetReferenceCount(), 1);
    EXPECT_EQ(root->GetReferenceCount(), 1);
}

} // namespace
