// Scene-graph nodes traversed with a recording effect: what each node pushes, whom it calls, which subtrees
// it skips, and that every stack is back to its size afterwards.
#include "RecordingEffect.h"

#include "korvan/core/Managed.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/scenegraph/BoneNode.h"
#include "korvan2utils/scenegraph/BoundingShape.h"
#include "korvan2utils/scenegraph/Camera.h"
#include "korvan2utils/scenegraph/CameraNode.h"
#include "korvan2utils/scenegraph/ConstantController.h"
#include "korvan2utils/scenegraph/DrawGeometryNode.h"
#include "korvan2utils/scenegraph/LightNode.h"
#include "korvan2utils/scenegraph/LinearController.h"
#include "korvan2utils/scenegraph/MatrixNode.h"
#include "korvan2utils/scenegraph/NameNode.h"
#include "korvan2utils/scenegraph/RotateNode.h"
#include "korvan2utils/scenegraph/ScaleNode.h"
#include "korvan2utils/scenegraph/Scene.h"
#include "korvan2utils/scenegraph/SceneInstance.h"
#include "korvan2utils/scenegraph/SkeletonNode.h"
#include "korvan2utils/scenegraph/SolidNode.h"
#include "korvan2utils/scenegraph/TimeNode.h"
#include "korvan2utils/scenegraph/TranslateNode.h"
#include "korvan2utils/shapes/BoxAligned.h"
#include "korvan2utils/shapes/Sphere.h"
#include "tests/MessageOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Korvan;
using namespace Korvan::Utils;
using namespace Korvan::Utils::SceneGraph;
using Testing::RecordingEffect;
using V = Korvan::Math::Vector3t<float>;

namespace
{
using KorvanTest::MessageOf;
using KorvanTest::NoException;

// A leaf that runs a function with the state when it is traversed.
class ProbeNode : public Node
{
public:
    // The function may be empty, in which case the node only counts its visits. That suits tests
    // which ask whether a subtree was reached.
    explicit ProbeNode(std::function<void(State*)> probe = nullptr) : probe(std::move(probe)) {}
    int GetTypeId() override { return 0x7FFF0000; }
    void Traverse(State* state) override
    {
        // Counted before the function and the children run, so a visit is recorded even if one of
        // them throws.
        traversals++;
        if (probe)
            probe(state);
        TraverseChildren(state);
    }
    std::function<void(State*)> probe;
    int traversals = 0;
};

// Builds parent -> child with the parent's own reference only: the caller's reference is dropped.
template <class P, class C> P* Chain(P* parent, C* child)
{
    // Add before release: the child starts with a single reference, and dropping it before the
    // parent has taken one would destroy the child. Nested calls build a tree from the innermost
    // node outwards, and the root's own reference is left for the caller to put in a Managed.
    parent->AddChild(child);
    child->Release();
    return parent;
}

// The depth of every stack of the state.
std::vector<int> Depths(State& s)
{
    // The tests compare two of these results as wholes and never index them, so the order of the
    // entries does not matter.
    return {s.TargetEffect.GetCount(), s.TargetType.GetCount(), s.CullingShape.GetCount(),
            s.Time.GetCount(),         s.Name.GetCount(),       s.World.GetCount(),
            s.Bounds.GetCount(),       s.Shininess.GetCount(),  s.Reflectivity.GetCount(),
            s.Diffuse.GetCount(),      s.Reflection.GetCount(), s.GraphicsProgram.GetCount()};
}

// Gives each test a state with a recording effect already on the TargetEffect stack, so nodes can
// be traversed at once. No target type or culling shape is pushed, and tests that need one push
// and pop it themselves.
class NodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        effect = new RecordingEffect;
        state.TargetEffect.Push(effect);
    }
    void TearDown() override
    {
        // Popped before the release, so the state never keeps a pointer to a destroyed effect. A
        // test that takes the effect off the stack has to put it back before it ends.
        state.TargetEffect.Pop();
        effect->Release();
    }

    // A constant that the fixture keeps: nodes take references of their own.
    Controller* Constant(std::vector<float> values)
    {
        // The handle in the vector owns the first reference and the returned pointer is borrowed.
        // It stays valid until the fixture is destroyed, even if the vector grows, since growth
        // moves the handles and not the controllers. Reference counts in the tests therefore
        // include one for the fixture.
        controllers.emplace_back(new ConstantController(static_cast<int>(values.size()), values.data()));
        return controllers.back().Get();
    }

    State state;
    RecordingEffect* effect = nullptr;
    std::vector<Managed<Controller>> controllers;
};

// The hook runs while the effect is being applied, when both names are still on the stack. Looking
// after the traversal would be too late, because each name node has popped its own by then.
TEST_F(NodeTest, NamesAreOnTopWhileTheSubtreeDrawsAndGoneAfterwards)
{
    Managed<Geometry> geometry(new Geometry(nullptr));
    std::vector<std::string> names;
    effect->hook = [&](const std::string&, Target*, State* s)
    {
        // The index counts from the bottom, so GetCount() - 2 is the entry just below the top: the
        // outer name "a", with "b" given by Peek.
        names.push_back(std::string(s->Name[s->Name.GetCount() - 2].GetCString()) + "/" +
                        s->Name.Peek().GetCString());
    };
    Managed<Node> root(
        Chain(new NameNode("a"),
              Chain(new NameNode("b"),
                    new DrawGeometryNode(Resource<Geometry, ResourceTypeGeometry>(geometry.Get())))));
    const std::vector<int> before = Depths(state);
    root->Traverse(&state);
    EXPECT_EQ(names, (std::vector<std::string>{"a/b"}));
    ASSERT_EQ(effect->calls.size(), 1u);
    EXPECT_EQ(effect->calls[0].kind, "drawable");
    EXPECT_EQ(effect->calls[0].target, geometry.Get());
    EXPECT_EQ(Depths(state), before);
    EXPECT_EQ(static_cast<NameNode*>(root.Get())->GetName(), "a");
}

// The probe's point (1, 0, 0) is first scaled to (2, 0, 0) and then moved to (3, 2, 3). With the
// product the other way round it would be moved first, to (2, 2, 3), and end at (4, 4, 6).
TEST_F(NodeTest, TransformsMultiplyTopTimesLocal)
{
    // Starts at a value that differs from the expected one, so the test fails if the probe is
    // never reached.
    V seen(0, 0, 0);
    Math::Matrix4 world;
    Managed<Node> root(Chain(new TranslateNode(Constant({1, 2, 3})),
                             Chain(new ScaleNode(Constant({2, 2, 2})), new ProbeNode(
                                                                           [&](State* s)
                                                                           {
                                                                               world = s->World.Peek();
                                                                               seen = world.Transform(
                                                                                   V(1, 0, 0));
                                                                           }))));
    const std::vector<int> before = Depths(state);
    root->Traverse(&state);
    EXPECT_FLOAT_EQ(seen.x, 3);
    EXPECT_FLOAT_EQ(seen.y, 2);
    EXPECT_FLOAT_EQ(seen.z, 3);
    EXPECT_EQ(Depths(state), before);
}

// A controller may deliver fewer components than a node asks for. For translate, scale and rotate
// the missing ones count as zero, which is harmless for an offset or an angle but flattens a
// scaled axis.
TEST_F(NodeTest, RotationsMatricesAndMissingComponents)
{
    struct Case
    {
        const char* what;
        std::function<TransformNode*()> make;
        V point;
        V expected;
    } cases[] = {
        {"rotate 90 about z",
         [this] {
             // The axis comes first and the angle last, in degrees: 90 about z takes the x axis to
             // the y axis.
             return new RotateNode(Constant({0, 0, 1, 90}));
         },
         V(1, 0, 0), V(0, 1, 0)},
        {"translate with one component", [this] { return new TranslateNode(Constant({5})); }, V(1, 1, 1),
         V(6, 1, 1)},
        {"scale with two components",
         [this] {
             // No third factor is given, so z becomes 1 * 0 = 0 and not 1.
             return new ScaleNode(Constant({2, 3}));
         },
         V(1, 1, 1), V(2, 3, 0)},
        {"rotate without an angle",
         [this] {
             return new RotateNode(Constant({0, 0, 1}));
         },
         V(1, 2, 3), V(1, 2, 3)},
        {"matrix of 16",
         [this] {
             // The translation sits in elements 12 to 14. The point (1, 1, 1) is doubled and then
             // moved by (7, 8, 9), which gives (9, 10, 11).
             return new MatrixNode(Constant({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 7, 8, 9, 1}));
         },
         V(1, 1, 1), V(9, 10, 11)},
    };
    for (const Case& c : cases)
    {
        Managed<TransformNode> node(c.make());
        // GetMatrix gives the node's local matrix without a traversal, so nothing is pushed on the
        // World stack here.
        V p = node->GetMatrix(&state).Transform(c.point);
        // A tolerance is needed because the cosine of 90 degrees does not come out as exactly zero
        // in floating point.
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.what;
    }
    // Twelve components leave the last four elements of the identity.
    Managed<MatrixNode> twelve(new MatrixNode(Constant({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})));
    Math::Matrix4 m = twelve->GetMatrix(&state);
    // The slice covers elements 8 to 15: 9 to 12 come from the controller and 0, 0, 0, 1 from the
    // identity. It shows both sides of the point where the given data ends.
    EXPECT_EQ(std::vector<float>(m.GetData() + 8, m.GetData() + 16),
              (std::vector<float>{9, 10, 11, 12, 0, 0, 0, 1}));
    EXPECT_EQ(twelve->GetTypeId(), 0x10000);
}

// A time node evaluates its controller and pushes the result as the time of its subtree. With
// nested nodes the inner one wins, so the probe reads 5, not 1 or 42.
TEST_F(NodeTest, TimeNodesRemapTimeForTheirSubtree)
{
    double seen = -1;
    Managed<Node> root(
        Chain(new TimeNode(Constant({1})),
              Chain(new TimeNode(Constant({5})), new ProbeNode([&](State* s) { seen = s->Time.Peek(); }))));
    state.Time.Push(42);
    root->Traverse(&state);
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(state.Time.Peek(), 42);
    state.Time.Pop();

    // An animated time controller halves the time, and a curve below reads the halved time.
    const float zero = 0;
    Managed<LinearController> half(new LinearController(1, &zero));
    const float k0 = 0, k1 = 5;
    // The keys map time 0 to 0 and time 10 to 5, so between them the curve yields half the time
    // put in.
    half->AddKey(0, 1, &k0);
    half->AddKey(10, 1, &k1);
    Managed<Node> timed(
        Chain(new TimeNode(half.Get()), new ProbeNode([&](State* s) { seen = s->Time.Peek(); })));
    // The controller is evaluated at the enclosing time: 4 * 5 / 10 = 2 is what the probe must
    // see.
    state.Time.Push(4);
    timed->Traverse(&state);
    EXPECT_EQ(seen, 2);
    state.Time.Pop();
}

// The three node types treat their children differently. A camera node leaves them out, a light
// node calls the effect and visits them, and a solid node visits them in each pass but calls the
// effect in solid passes alone.
TEST_F(NodeTest, CamerasLightsAndSolidsReachTheEffect)
{
    Managed<ProbeNode> underCamera(new ProbeNode);
    Managed<Camera> camera(new Camera);
    Managed<CameraNode> cameraNode(new CameraNode(camera.Get()));
    cameraNode->AddChild(underCamera.Get());
    cameraNode->Traverse(&state);
    EXPECT_EQ(underCamera->traversals, 0);

    Managed<Light> light(new Light);
    Managed<ProbeNode> underLight(new ProbeNode);
    Managed<LightNode> lightNode(new LightNode(light.Get()));
    lightNode->AddChild(underLight.Get());
    lightNode->Traverse(&state);
    EXPECT_EQ(underLight->traversals, 1);

    Managed<ProbeNode> underSolid(new ProbeNode);
    Managed<SolidNode> solid(new SolidNode);
    solid->AddChild(underSolid.Get());
    solid->Traverse(&state); // a drawable pass: no call
    state.TargetType.Push(TargetSolid);
    solid->Traverse(&state);
    state.TargetType.Pop();
    // Both traversals reached the child, although the first one made no call to the effect.
    EXPECT_EQ(underSolid->traversals, 2);

    // Three entries for four traversals. The ASSERT keeps the indexing below within bounds.
    ASSERT_EQ(effect->Kinds(), (std::vector<std::string>{"camera", "light", "solid"}));
    EXPECT_EQ(effect->calls[0].target, camera.Get());
    EXPECT_EQ(effect->calls[1].target, light.Get());
    EXPECT_EQ(effect->calls[2].target, solid->GetSolid());
    // The test's handle and the camera node hold one reference each; the effect's record of the
    // call adds none.
    EXPECT_EQ(camera->GetReferenceCount(), 2);
}

// Two independent tests decide whether the subtree is entered: the flags must include the current
// pass, and a culling shape, if there is one, must meet the bounds.
TEST_F(NodeTest, BoundingShapesHideTheirSubtreeOutsideTheirPassesAndWhenCulled)
{
    // Runs on each visit and checks that the box, whose shape type is 5, is on the Bounds stack
    // while the children are traversed.
    Managed<ProbeNode> inside(
        new ProbeNode([&](State* s) { EXPECT_EQ(s->Bounds.Peek()->GetShapeType(), 5); }));
    Managed<BoundingShape> bounds(new BoundingShape);
    Managed<Shapes::BoxAligned> box(new Shapes::BoxAligned(V(0, 0, 0), V(1, 1, 1)));
    bounds->SetShape(box.Get());
    bounds->AddChild(inside.Get());
    // The pass types are bits, so a shape can take part in several passes by combining them.
    bounds->SetFlags(TargetDrawable | TargetSolid);
    EXPECT_TRUE(bounds->HasFlag(TargetSolid));
    EXPECT_FALSE(bounds->HasFlag(TargetLight));
    for (TargetType pass : {TargetDrawable, TargetLight, TargetSolid, TargetCamera})
    {
        state.TargetType.Push(pass);
        bounds->Traverse(&state);
        state.TargetType.Pop();
    }
    // Of the four passes, drawable and solid match the flags; light and camera are skipped.
    EXPECT_EQ(inside->traversals, 2);

    // A culling shape that misses the bounds skips the subtree; one that meets them does not.
    Shapes::Sphere far(V(10, 0, 0), 1), near(V(0.5f, 0.5f, 0.5f), 0.1f);
    state.CullingShape.Push(&far);
    // No target type is pushed any more, which counts as a drawable pass. The flags allow that, so
    // culling is what keeps the count at 2.
    bounds->Traverse(&state);
    state.CullingShape.Pop();
    EXPECT_EQ(inside->traversals, 2);
    state.CullingShape.Push(&near);
    bounds->Traverse(&state);
    state.CullingShape.Pop();
    EXPECT_EQ(inside->traversals, 3);
    EXPECT_EQ(state.Bounds.GetCount(), 0);

    // Without flags no pass matches, not even the drawable one that applies by default, and the
    // subtree stays hidden.
    bounds->SetFlags(0);
    bounds->Traverse(&state);
    EXPECT_EQ(inside->traversals, 3);
    EXPECT_EQ(box->GetReferenceCount(), 2);
}

// The order of the two halves matters: the missing effect is tested with valid resources, and the
// missing resources with the effect back in place, so each message has one possible cause.
TEST_F(NodeTest, NodesWithoutEffectResourceOrControllerFail)
{
    state.TargetEffect.Pop();
    Managed<Geometry> geometry(new Geometry(nullptr));
    Managed<Light> light(new Light);
    Managed<Camera> camera(new Camera);
    Managed<Node> draw(new DrawGeometryNode(Resource<Geometry, ResourceTypeGeometry>(geometry.Get())));
    Managed<Node> lightNode(new LightNode(light.Get()));
    Managed<Node> cameraNode(new CameraNode(camera.Get()));
    Managed<Node> solid(new SolidNode);
    // The solid node is left out of this loop because it fails only in a solid pass.
    for (Node* n : {draw.Get(), lightNode.Get(), cameraNode.Get()})
        EXPECT_EQ(MessageOf([&] { n->Traverse(&state); }), "No TargetEffect set") << n->GetTypeId();
    solid->Traverse(&state); // needs no effect outside solid passes
    state.TargetType.Push(TargetSolid);
    EXPECT_EQ(MessageOf([&] { solid->Traverse(&state); }), "No TargetEffect set");
    state.TargetType.Pop();
    // Restores what SetUp pushed. The failures below would otherwise be about the effect, and
    // TearDown would have nothing to pop.
    state.TargetEffect.Push(effect);

    Managed<Node> empty(new DrawGeometryNode(Resource<Geometry, ResourceTypeGeometry>()));
    EXPECT_EQ(MessageOf([&] { empty->Traverse(&state); }), "Accessing uninitialized resource");
    static_cast<DrawGeometryNode*>(empty.Get())->Draw(); // nothing to draw, no failure
    Managed<Node> noScene(new SceneInstance(Resource<Scene, ResourceTypeScene>()));
    EXPECT_EQ(MessageOf([&] { noScene->Traverse(&state); }), "Accessing uninitialized resource");
    // A null controller is accepted by the constructor and fails on first use, during the
    // traversal.
    Managed<Node> time(new TimeNode(nullptr));
    EXPECT_EQ(MessageOf([&] { time->Traverse(&state); }), "Managed nullpointer access attempt");
    Managed<Node> move(new TranslateNode(nullptr));
    EXPECT_EQ(MessageOf([&] { move->Traverse(&state); }), "Managed nullpointer access attempt");
    Managed<Node> noLight(new LightNode(nullptr));
    EXPECT_EQ(MessageOf([&] { noLight->Traverse(&state); }), "Managed nullpointer access attempt");
}

// Insert reports a refusal by returning false and leaves the tree as it was. The checks of
// parents, child counts and reference counts show that a refused call has no side effects.
TEST_F(NodeTest, InsertAppendsAndRefusesWhatWouldNotBeATree)
{
    Managed<ProbeNode> root(new ProbeNode), child(new ProbeNode), grandchild(new ProbeNode),
        other(new ProbeNode);
    EXPECT_TRUE(root->Insert(child.Get()));
    EXPECT_TRUE(child->Insert(grandchild.Get()));
    EXPECT_TRUE(root->Insert(other.Get()));
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(1), other.Get());
    EXPECT_EQ(grandchild->GetParent(), child.Get());

    EXPECT_FALSE(root->Insert(grandchild.Get())); // has a parent
    EXPECT_FALSE(root->Insert(root.Get()));       // itself
    Managed<ProbeNode> loose(new ProbeNode);
    EXPECT_FALSE(root->Insert(nullptr));
    // An ancestor of the node inserted into: a root of its own that the grandchild would take.
    EXPECT_FALSE(grandchild->Insert(root.Get()));
    // Had the insert been accepted, root, child and grandchild would form a ring of references
    // that never reaches zero.
    EXPECT_EQ(root->GetParent(), nullptr);
    // An unrelated root is accepted at the same place, so the refusal above was about the ancestry
    // and not about the grandchild.
    EXPECT_TRUE(grandchild->Insert(loose.Get()));

    // Removal looks at direct children only. The grandchild sits one level deeper, so it stays
    // where it is, with one reference from its handle and one from its parent.
    EXPECT_FALSE(root->RemoveChild(grandchild.Get()));
    EXPECT_EQ(child->GetChildCount(), 1);
    EXPECT_EQ(grandchild->GetReferenceCount(), 2);
    EXPECT_TRUE(child->RemoveChild(grandchild.Get()));
    EXPECT_EQ(grandchild->GetParent(), nullptr);
    EXPECT_EQ(grandchild->GetReferenceCount(), 1);
    // Removing the grandchild from the tree takes its subtree along: `loose` is still its child
    // and still held by it.
    EXPECT_EQ(loose->GetReferenceCount(), 2);
}

// Only the root's handle goes out of scope; `a` and `b` have handles of their own outside and can
// be inspected afterwards.
TEST_F(NodeTest, ReleasingTheRootReleasesTheTreeOnce)
{
    Managed<ProbeNode> a(new ProbeNode), b(new ProbeNode);
    {
        Managed<ProbeNode> root(new ProbeNode);
        root->AddChild(a.Get());
        a->AddChild(b.Get());
        EXPECT_EQ(b->GetReferenceCount(), 2);
    }
    EXPECT_EQ(a->GetReferenceCount(), 1);
    // The dying parent must clear this pointer, because a child that is held elsewhere outlives it
    // and would point to freed memory.
    EXPECT_EQ(a->GetParent(), nullptr);
    // b is still a's child.
    EXPECT_EQ(b->GetReferenceCount(), 2);
}

// The instance stands for its scene: traversal goes to the scene's root, and children added to the
// instance itself are not visited.
TEST_F(NodeTest, SceneInstancesTraverseTheirScene)
{
    Managed<Scene> scene(new Scene);
    Managed<ProbeNode> root(new ProbeNode);
    scene->SetRoot(root.Get());
    Managed<Node> instance(new SceneInstance(Resource<Scene, ResourceTypeScene>(scene.Get())));
    Managed<ProbeNode> child(new ProbeNode);
    instance->AddChild(child.Get());
    instance->Traverse(&state);
    EXPECT_EQ(root->traversals, 1);
    EXPECT_EQ(child->traversals, 0);
}

// The four lens values are controllers from the start, so a renderer can evaluate them without
// null checks, while the up vector stays null until it is set.
TEST_F(NodeTest, CamerasStartWithConstantsAndHoldTheirControllers)
{
    Managed<Camera> camera(new Camera);
    EXPECT_EQ(camera->GetTargetType(), TargetCamera);
    float v = -1;
    struct Field
    {
        Controller* controller;
        float value;
    } fields[] = {{camera->GetXFov(), 0},
                  {camera->GetAspect(), 1.3333334f},
                  {camera->GetZNear(), 1},
                  {camera->GetZFar(), 1000}};
    for (const Field& f : fields)
    {
        // Must stop the test on null, since the controller is dereferenced in the next line.
        ASSERT_NE(f.controller, nullptr);
        f.controller->Evaluate(&state, 1, &v);
        EXPECT_FLOAT_EQ(v, f.value);
    }
    EXPECT_EQ(camera->GetUp(), nullptr);
    Controller* up = Constant({0, 0, 1});
    camera->SetUp(up);
    camera->SetUp(up);
    // One reference for the fixture and one for the camera: setting the same controller again
    // leaves the count alone.
    EXPECT_EQ(up->GetReferenceCount(), 2);
    camera->SetXFov(up);
    // Counted per field, so the same controller in a second field adds another reference.
    EXPECT_EQ(up->GetReferenceCount(), 3);
}

// A skeleton only stores its joint data for now and throws on traversal before any child is
// reached, while a bone passes the traversal on to its children.
TEST_F(NodeTest, SkeletonsKeepTheirBindDataAndRefuseTraversalWhileBonesTraverse)
{
    Managed<SkeletonNode> skeleton(new SkeletonNode);
    EXPECT_EQ(skeleton->GetTypeId(), 0x70002);
    EXPECT_EQ(skeleton->GetJointCount(), 0);
    Array<Math::Matrix4> first, second;
    first.Add(Math::Matrix4::CreateTranslation(1, 0, 0));
    first.Add(Math::Matrix4::CreateTranslation(2, 0, 0));
    second.Add(Math::Matrix4::CreateScale(3, 3, 3));
    skeleton->SetInverseBindMatrices(first);
    skeleton->SetInverseBindMatrices(second);
    // Setting replaces and does not append: two matrices followed by one leave a count of 1, and
    // element 0 of that one is the scale factor 3.
    ASSERT_EQ(skeleton->GetInverseBindMatrixCount(), 1);
    EXPECT_EQ(skeleton->GetInverseBindMatrix(0)[0], 3);
    skeleton->SetBindShapeMatrix(Math::Matrix4::CreateTranslation(0, 4, 0));
    // Element 13 is the y part of the translation, in the same layout as the 16 values of a matrix
    // node.
    EXPECT_EQ(skeleton->GetBindShapeMatrix()[13], 4);

    Managed<ProbeNode> underSkeleton(new ProbeNode);
    skeleton->AddChild(underSkeleton.Get());
    EXPECT_EQ(MessageOf([&] { skeleton->Traverse(&state); }),
              "Skeleton::Traverse() not properly implemented yet");
    EXPECT_EQ(underSkeleton->traversals, 0);

    Managed<BoneNode> bone(new BoneNode);
    Managed<ProbeNode> underBone(new ProbeNode);
    bone->AddChild(underBone.Get());
    bone->Traverse(&state);
    EXPECT_EQ(underBone->traversals, 1);
    EXPECT_EQ(bone->GetTypeId(), 0x70001);
}

TEST_F(NodeTest, TypeIds)
{
    Managed<Geometry> geometry(new Geometry(nullptr));
    // Null controllers and empty resources are enough here, because asking for the type does not
    // touch them.
    Managed<Node> nodes[] = {Managed<Node>(new TimeNode(nullptr)),
                             Managed<Node>(new NameNode("n")),
                             Managed<Node>(new TranslateNode(nullptr)),
                             Managed<Node>(new RotateNode(nullptr)),
                             Managed<Node>(new ScaleNode(nullptr)),
                             Managed<Node>(new BoundingShape),
                             Managed<Node>(new DrawGeometryNode(Resource<Geometry, ResourceTypeGeometry>())),
                             Managed<Node>(new SolidNode),
                             Managed<Node>(new LightNode(nullptr)),
                             Managed<Node>(new CameraNode(nullptr)),
                             Managed<Node>(new SceneInstance(Resource<Scene, ResourceTypeScene>()))};
    // Listed in the order of `nodes`, since the two arrays are matched by index; a new node type
    // needs an entry at the same place in both and a higher loop bound.
    const int ids[] = {2, 3, 0x10001, 0x10002, 0x10003, 0x20000, 0x30001, 0x30002, 0x30003, 0x30004, 0x30006};
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(nodes[i]->GetTypeId(), ids[i]) << i;
}

} // namespace
