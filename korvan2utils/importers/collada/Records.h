// The plain records a COLLADA document is read into before anything of the engine is built: sources,
// animation samplers and channels, skins, images and effects, lights, cameras and the node trees of the
// visual scenes. Every record belongs to the document that read it; the records only point at each other.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/LinearMap.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan/math/Matrix4.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{
namespace COLLADA
{

// The numbers or names of one source element, with its accessor's offset, stride and count.
class Source : public Object
{
public:
    Source() : offset(0), stride(1), count(0) {}
    virtual ~Source() {}

    Array<float> floats;
    Array<int> ints;
    Array<String> names;
    Array<bool> bools;
    int offset;
    int stride;
    int count;
};

// One animatable parameter made of numbers: a light, camera or effect value.
class Attribute : public Object
{
public:
    Attribute() {}
    virtual ~Attribute() {}

    String sid;
    Array<float> values;
};

class AnimationSampler : public Object
{
public:
    AnimationSampler()
        : input(nullptr), output(nullptr), interpolation(nullptr), inTangent(nullptr), outTangent(nullptr)
    {
    }
    virtual ~AnimationSampler() {}

    Source* input;
    Source* output;
    Source* interpolation;
    Source* inTangent;
    Source* outTangent;
};

class Channel : public Object
{
public:
    Channel() : component(0) {}
    virtual ~Channel() {}

    // The first component of the target value that the channel drives.
    int component;
    // The sampler id.
    String source;
};

class Skin : public Object
{
public:
    Skin() : jointSource(nullptr), weightSource(nullptr), jointOffset(0), weightOffset(0) {}
    virtual ~Skin() {}

    String id;
    String controller;
    Math::Matrix4 bindShapeMatrix;
    Array<Math::Matrix4> inverseBindMatrices;
    Array<String> joints;
    String source;
    Array<int> vertexJointCounts;
    Array<int> reserved;
    Source* jointSource;
    Source* weightSource;
    int jointOffset;
    int weightOffset;
    Array<int> vertexWeights;
};

class Image : public Object
{
public:
    virtual ~Image() {}
    String path;
};

// A surface keeps the text of its init_from: an image id, resolved when the scene is built, or a path.
class Surface : public Object
{
public:
    virtual ~Surface() {}
    String path;
};

class Sampler2D : public Object
{
public:
    Sampler2D() : surface(nullptr) {}
    virtual ~Sampler2D() {}
    Surface* surface;
};

class Effect : public Object
{
public:
    virtual ~Effect() {}

    // Channel name to its colour.
    LinearMap<String, Attribute*> parameters;
    // Channel name to the sampler of its first texture.
    LinearMap<String, Sampler2D*> textures;
    // The surfaces and samplers this effect declares itself, by sid; they come before the document-wide ones.
    LinearMap<String, Surface*> surfaces;
    LinearMap<String, Sampler2D*> samplers;
};

class Light : public Object
{
public:
    // A light that names no type is a point light.
    Light() : type(1) {}
    virtual ~Light() {}

    int type;
    LinearMap<String, Attribute*> parameters;
};

class Camera : public Object
{
public:
    virtual ~Camera() {}

    String target;
    LinearMap<String, Attribute*> parameters;
};

enum TransformationType
{
    TransformationMatrix = 0,
    TransformationRotate = 1,
    TransformationScale = 2,
    TransformationTranslate = 3
};

class Transformation : public Object
{
public:
    explicit Transformation(int type) : type(type) {}
    virtual ~Transformation() {}

    int type;
    // Column-major for a matrix.
    Array<float> values;
    String sid;
};

// One geometry or controller instance with the material bound to it.
class Batch : public Object
{
public:
    virtual ~Batch() {}

    String id;
    String material;
};

class Node : public Object
{
public:
    virtual ~Node() {}

    String id;
    String name;
    String sid;
    Array<Node*> children;
    Array<Transformation*> transformations;
    Array<Batch*> batches;
    Array<String> cameras;
    Array<String> lights;
};

class Scene : public Object
{
public:
    virtual ~Scene() {}

    String name;
    Array<Node*> nodes;
};

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
