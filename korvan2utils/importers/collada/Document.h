// COLLADA::Document: the records of one parsed COLLADA document, by id. The maps only look records up; the
// document owns every record once, in the list it keeps of them, so that a record entered under two ids
// (the positions of a mesh) or reachable twice (a node with an id) is released once. The maps are linear
// maps with a hash index, since a document may hold many thousands of ids.
#pragma once

#include "korvan/core/Array.h"
#include "korvan/core/LinearMap.h"
#include "korvan/core/Object.h"
#include "korvan/core/String.h"
#include "korvan2utils/importers/collada/IndexedMap.h"
#include "korvan2utils/importers/collada/Records.h"
#include "korvan2utils/render/Mesh.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{
namespace COLLADA
{

class Document : public Object
{
public:
    Document() {}
    virtual ~Document();

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Takes over the creation reference of a new record and returns it.
    template <class T> T* Keep(T* record)
    {
        try
        {
            records.Add(record);
        }
        catch (...)
        {
            record->Release();
            throw;
        }
        return record;
    }

    IndexedMap<String, Source*> sources;
    IndexedMap<String, AnimationSampler*> animationSamplers;
    IndexedMap<String, Channel*> channels;
    IndexedMap<String, Skin*> skins;
    IndexedMap<String, Surface*> surfaces;
    IndexedMap<String, Sampler2D*> samplers;
    IndexedMap<String, Image*> images;
    IndexedMap<String, Effect*> effects;
    IndexedMap<String, Mesh*> meshes;
    IndexedMap<String, Light*> lights;
    IndexedMap<String, Camera*> cameras;
    IndexedMap<String, String> materials;
    IndexedMap<String, Node*> nodes;
    IndexedMap<String, Scene*> scenes;

private:
    Array<Object*> records;
};

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
