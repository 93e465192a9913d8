// COLLADA::Parser: the geometry readers. A mesh keeps COLLADA's indexing: every input its whole source and
// its own place in a corner's index tuple; the scene building converts it to one index per vertex.
#include "korvan/core/Exception.h"
#include "korvan/graphics/Enumerations.h"
#include "korvan2utils/importers/collada/Parser.h"

#include <climits>
#include <utility>
#include <vector>

namespace Korvan
{
namespace Utils
{
namespace Loaders
{
namespace COLLADA
{

namespace
{

// Far more inputs than any vertex has; it keeps the tuple arithmetic within int.
const int MaxInputOffset = 0xFFFF;

// Whether any input of the mesh names texture coordinate set 0: such a writer counts its sets from 0.
bool HasTexCoordSetZero(Xml::Element* mesh)
{
    for (Xml::Element* part = mesh->GetFirstChild(); part; part = part->GetNextSibling())
    {
        for (Xml::Element* input = part->GetFirstChild(); input; input = input->GetNextSibling())
        {
            if (input->GetName() != "input" || input->GetAttribute("semantic") != "TEXCOORD" ||
                !input->HasAttribute("set"))
                continue;
            // A set that is no number fails when the input is read.
            try
            {
                if (input->GetAttribute("set").ToInt() == 0)
                    return true;
            }
            catch (Exception&)
            {
            }
        }
    }
    return false;
}

} // namespace

int Parser::getSemantic(String semantic, String set, bool texCoordFromZero)
{
    int number = set.GetLength() > 0 ? set.ToInt() : (texCoordFromZero ? 0 : 1);
    int n = number - 1;
    if (semantic == "POSITION" || semantic == "VERTEX")
        return Graphics::SemanticPosition;
    if (semantic == "NORMAL")
        return Graphics::SemanticNormal;
    if (semantic == "COLOR")
        return Graphics::SemanticColor;
    if (semantic == "TEXCOORD")
    {
        int coordinate = texCoordFromZero ? number : number - 1;
        if (coordinate < 0 || coordinate > 7)
            return -1;
        return Graphics::SemanticTexcoord0 + coordinate;
    }
    for (int i = 0; i < 8; i++)
    {
        if (semantic == String::Format("TEXCOORD%d", i))
            return Graphics::SemanticTexcoord0 + i;
    }
    if (semantic == "TEXTANGENT")
        return n <= 0 ? Graphics::SemanticTangent : -1;
    if (semantic == "TEXBINORMAL")
        return n <= 0 ? Graphics::SemanticBinormal : -1;
    return -1;
}

void Parser::parseLibraryGeometries(Xml::Element* element)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "geometry")
            parseGeometry(child);
        else
            errorNotRecognized(child);
    }
}

void Parser::parseGeometry(Xml::Element* element)
{
    if (!element->HasAttribute("id"))
        return;
    String id = element->GetAttribute("id");
    bool hadMesh = false;
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "convex_mesh" || name == "spline" || name == "extra")
            warnIgnored(child);
        else if (name == "mesh")
        {
            Mesh* mesh = document.Keep(new Mesh());
            document.meshes.Add(id, mesh);
            parseMesh(child, mesh);
            if (mesh->GetVertexCount() == 0)
                error(child, "mesh had no vertices");
            // A mesh keeps the indices of its last list only, whatever its tuple length: the ranges of the
            // other lists would name indices it does not have, and the scene's conversion takes one list.
            if (mesh->GetSubMeshCount() > 1)
                error(child, "Mesh::ConvertToSingleIndexPrVertex only supports meshes with one SubMesh");
            hadMesh = true;
        }
        else
            errorNotRecognized(child);
    }
    if (!hadMesh)
        error(element, "Unsupported geometry type");
}

void Parser::parseMesh(Xml::Element* element, Mesh* mesh)
{
    MeshReading reading;
    reading.mesh = mesh;
    reading.texCoordFromZero = HasTexCoordSetZero(element);
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "source")
            parseSource(child);
        else if (name == "vertices")
            parseVertices(child, reading);
        else if (name == "triangles")
            parseTriangles(child, reading);
        else if (name == "linestrips" || name == "extra")
            warnIgnored(child);
        else if (name == "lines" || name == "polygons" || name == "polylist" || name == "trifans" ||
                 name == "tristrips")
            errorNotSupported(child);
        else
            errorNotRecognized(child);
    }
    // The vertex count is set while the mesh has no attributes yet, so that no input is cut to it.
    mesh->SetVertexCount(reading.vertexCount);
    for (int i = 0; i < reading.attributes.GetCount(); i++)
        mesh->AddAttribute(reading.attributes[i]);
}

void Parser::parseVertices(Xml::Element* element, MeshReading& reading)
{
    if (!element->HasAttribute("id"))
        error(element, "vertices missing required attribute 'id'");
    String id = element->GetAttribute("id");
    reading.verticesId = id;
    reading.verticesInputs.Clear();
    reading.verticesAdded = false;
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "input")
        {
            if (child->GetAttribute("semantic") == "POSITION")
            {
                if (!child->HasAttribute("source"))
                    error(child, "vertices input element missing required attribute 'source'");
                document.sources.Add(id, findSource(child, child->GetAttribute("source")));
            }
            else
            {
                Mesh::Attribute* attribute = parseInput(child, reading, true);
                if (attribute)
                    reading.verticesInputs.Add(attribute);
            }
        }
        else if (name == "extra")
            warnIgnored(child);
        else
            errorNotRecognized(child);
    }
}

Mesh::Attribute* Parser::parseInput(Xml::Element* element, MeshReading& reading, bool inVertices)
{
    Mesh::Attribute* attribute = document.Keep(new Mesh::Attribute());
    if (!element->HasAttribute("semantic"))
        error(element, "triangles input missing required attribute 'semantic'");
    String semanticName = element->GetAttribute("semantic");
    attribute->semantic = getSemantic(semanticName, element->GetAttribute("set"), reading.texCoordFromZero);
    if (!element->HasAttribute("source"))
        error(element, "triangles input missing required attribute 'source'");
    Source* source = findSource(element, element->GetAttribute("source"));
    attribute->values.Reserve(source->floats.GetCount());
    for (int i = 0; i < source->floats.GetCount(); i++)
        attribute->values.Add(source->floats[i]);
    attribute->components = source->stride;
    // A vertex element holds one to four floats.
    if (attribute->semantic != -1 && attribute->components > 4)
        error(element, "input source stride must be 1 to 4");
    if (attribute->semantic == Graphics::SemanticPosition)
        reading.vertexCount = attribute->values.GetCount() / attribute->components;
    attribute->offset = element->HasAttribute("offset") ? element->GetAttribute("offset").ToInt() : 0;
    if (attribute->offset < 0)
        error(element, "input attribute 'offset' must not be negative");
    if (attribute->offset > MaxInputOffset)
        error(element, "input attribute 'offset' out of range");
    if (inVertices)
        return attribute->semantic == -1 ? nullptr : attribute;

    Mesh* mesh = reading.mesh;
    if (attribute->offset + 1 > mesh->GetIndicesPrVertex())
        mesh->SetIndicesPrVertex(attribute->offset + 1);
    if (attribute->semantic != -1)
        reading.attributes.Add(attribute);
    // The inputs of the vertices element share the index of the input that names it.
    if (semanticName == "VERTEX" && element->GetAttribute("source").Trim('#') == reading.verticesId &&
        !reading.verticesAdded)
    {
        reading.verticesAdded = true;
        for (int i = 0; i < reading.verticesInputs.GetCount(); i++)
        {
            reading.verticesInputs[i]->offset = attribute->offset;
            reading.attributes.Add(reading.verticesInputs[i]);
        }
    }
    return attribute;
}

void Parser::parseTriangles(Xml::Element* element, MeshReading& reading)
{
    if (!element->HasAttribute("count"))
        error(element, "triangles missing required attribute 'count'");
    element->GetAttribute("count").ToInt();
    Mesh* mesh = reading.mesh;
    Xml::Element* indices = nullptr;
    // This list's own tuple length and the inputs its indices name, each at the offset it has here: lists
    // of one mesh may differ in their inputs.
    int k = 1;
    std::vector<std::pair<const Mesh::Attribute*, int>> named;
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "input")
        {
            const Mesh::Attribute* input = parseInput(child, reading, false);
            if (input->offset + 1 > k)
                k = input->offset + 1;
            if (input->semantic != -1)
                named.emplace_back(input, input->offset);
            if (child->GetAttribute("semantic") == "VERTEX" &&
                child->GetAttribute("source").Trim('#') == reading.verticesId)
                for (int i = 0; i < reading.verticesInputs.GetCount(); i++)
                    named.emplace_back(reading.verticesInputs[i], input->offset);
        }
        else if (name == "p")
        {
            Array<int> list;
            parseIntArray(child, &list);
            mesh->SetIndexCount(list.GetCount());
            for (int i = 0; i < list.GetCount(); i++)
                mesh->SetIndex(i, list[i]);
            indices = child;
        }
        else if (name == "extra")
            warnIgnored(child);
        else
            errorNotRecognized(child);
    }

    // Every index names an element of the input it stands for.
    const int corners = indices ? mesh->GetIndexCount() / k : 0;
    int first = 0, end = 0;
    for (const std::pair<const Mesh::Attribute*, int>& input : named)
    {
        const Mesh::Attribute* attribute = input.first;
        const int elements =
            attribute->components > 0 ? attribute->values.GetCount() / attribute->components : 0;
        for (int c = 0; c < corners; c++)
        {
            int index = mesh->GetIndex(c * k + input.second);
            if (index < 0 || index >= elements)
                error(indices, "index " + String(index) + " of 'p' out of range");
        }
    }
    if (corners > 0)
    {
        first = mesh->GetIndex(0);
        for (int i = 0; i < corners * k; i++)
        {
            int index = mesh->GetIndex(i);
            if (index < first)
                first = index;
            // The slot of a dropped input is not checked and may hold any value.
            if (index >= end)
                end = index == INT_MAX ? INT_MAX : index + 1;
        }
    }
    mesh->AddSubMesh(0, corners, first, end, Graphics::PrimitiveTypeTriangles);
}

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
