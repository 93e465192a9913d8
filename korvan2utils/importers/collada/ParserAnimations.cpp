// COLLADA::Parser: the animation readers (samplers and the channels that target values by address) and the
// skin controller readers.
#include "korvan/core/Exception.h"
#include "korvan2utils/importers/collada/Parser.h"

#include <cstring>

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

// The component a member selection names: letters for vector members, (i) for an array element and
// (r)(c) for row r, column c of a matrix as r x 4 + c. Anything else is component 0.
int SelectorComponent(const String& selector)
{
    // The row is the component number and a null ends the row's names, which is what stops the
    // inner loop below. ANGLE sits in row 3 because a COLLADA rotate lists its axis x, y, z first
    // and the angle fourth.
    static const char* const letters[][6] = {
        {"X", "R", "S", "U", nullptr, nullptr},
        {"Y", "G", "T", "V", nullptr, nullptr},
        {"Z", "B", nullptr, nullptr, nullptr, nullptr},
        {"W", "A", "ANGLE", nullptr, nullptr, nullptr},
    };
    for (int c = 0; c < 4; c++)
        for (int i = 0; i < 6 && letters[c][i]; i++)
            if (selector == letters[c][i])
                return c;
    // parseChannel cuts the target at the first parenthesis and drops that character, so the
    // patterns here start with the digit. "(5)" arrives as "5)" and gives 5; "(1)(2)" arrives as
    // "1)(2)" and gives 1 x 4 + 2 = 6.
    for (int c = 0; c < 16; c++)
    {
        if (selector == String::Format("%d)", c))
            return c;
        if (selector == String::Format("%d)(%d)", c / 4, c % 4))
            return c;
    }
    return 0;
}

} // namespace

void Parser::parseLibraryAnimations(Xml::Element* element)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "animation")
            parseAnimation(child);
        else
            errorNotRecognized(child);
    }
}

// Nested animations recurse into the same document tables, so the nesting itself leaves no trace.
// A source has to be read before the sampler that refers to it, because parseSamplerInput resolves
// the reference at once. A channel keeps its sampler's id as text until buildController, so it may
// come before the sampler.
void Parser::parseAnimation(Xml::Element* element)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "animation")
            parseAnimation(child);
        else if (name == "source")
            parseSource(child);
        else if (name == "sampler")
            parseAnimationSampler(child);
        else if (name == "channel")
            parseChannel(child);
        else
            errorNotRecognized(child);
    }
}

void Parser::parseAnimationSampler(Xml::Element* element)
{
    AnimationSampler* sampler = document.Keep(new AnimationSampler());
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        if (child->GetName() == "input")
            parseSamplerInput(child, sampler);
        else
            errorNotRecognized(child);
    }
    // buildAnimations walks this table, so a sampler without an id gets no controller and is not
    // checked for completeness either.
    if (element->HasAttribute("id"))
        document.animationSamplers.Add(element->GetAttribute("id"), sampler);
}

void Parser::parseSamplerInput(Xml::Element* element, AnimationSampler* sampler)
{
    if (!element->HasAttribute("semantic") || !element->HasAttribute("source"))
        error(element, "animation input missing semantic or source");
    String semantic = element->GetAttribute("semantic");
    // Picks the field to fill, so that the semantics share one lookup. An unlisted semantic leaves
    // it null, and its source reference is then not resolved, so even an unknown one raises no
    // error. The fields for inputs that do not occur are what buildAnimations tests before it
    // builds.
    Source** member = nullptr;
    if (semantic == "INPUT")
        member = &sampler->input;
    else if (semantic == "OUTPUT")
        member = &sampler->output;
    else if (semantic == "IN_TANGENT")
        member = &sampler->inTangent;
    else if (semantic == "OUT_TANGENT")
        member = &sampler->outTangent;
    else if (semantic == "INTERPOLATION")
        member = &sampler->interpolation;
    if (member)
        *member = findSource(element, element->GetAttribute("source"));
}

void Parser::parseChannel(Xml::Element* element)
{
    // A channel lacking either attribute is dropped without a message, unlike a sampler input,
    // where a missing attribute is an error.
    if (!element->HasAttribute("source") || !element->HasAttribute("target"))
        return;
    String target = element->GetAttribute("target");
    // Splits the target into the address of a value and the member selected in it. "node/move.X"
    // gives "node/move" and "X"; "node/m(1)(2)" gives "node/m" and "1)(2)". The parenthesis is
    // looked for when there is no dot.
    int separator = target.IndexOf('.');
    if (separator < 0)
        separator = target.IndexOf('(');
    String address = target, selector;
    if (separator >= 0)
    {
        address = target.SubString(0, separator);
        selector = target.SubString(separator + 1, target.GetLength() - separator - 1);
    }
    Channel* channel = document.Keep(new Channel());
    // With no selector this is component 0, and buildController then spreads the sampler's
    // components upwards from there: a three-component output drives components 0, 1 and 2.
    channel->component = SelectorComponent(selector);
    // Without its '#' the reference equals the sampler's id, the key buildController uses in
    // samplerControllers.
    channel->source = element->GetAttribute("source").Trim('#');
    // Nothing checks here that the address names a value. buildController looks the channel up
    // from the value's side, so an address that matches no record is simply not asked for.
    document.channels.Add(address, channel);
}

void Parser::parseLibraryControllers(Xml::Element* element)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "controller")
            parseController(child);
        else
            errorNotRecognized(child);
    }
}

// The id belongs to the controller element, not to the skin inside it, so it is read here and
// handed down to parseSkin.
void Parser::parseController(Xml::Element* element)
{
    String id = element->GetAttribute("id");
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "skin")
            parseSkin(child, id);
        else if (name == "morph")
            errorNotSupported(child);
        else
            errorNotRecognized(child);
    }
}

void Parser::parseSkin(Xml::Element* element, String id)
{
    Skin* skin = document.Keep(new Skin());
    skin->id = id;
    skin->controller = id;
    // buildNode looks a batch's id up in this table once no mesh is found under it.
    document.skins.Add(id, skin);
    if (element->HasAttribute("source"))
        skin->source = element->GetAttribute("source").Trim('#');
    // Set before the children are read, so that a skin without a bind_shape_matrix element still
    // has a defined matrix.
    skin->bindShapeMatrix = Math::Matrix4();
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "bind_shape_matrix")
        {
            Array<float> values;
            parseFloatArray(child, &values);
            // A short list replaces just the leading elements and leaves the others at their
            // initial values; numbers after the sixteenth are ignored.
            for (int i = 0; i < 16 && i < values.GetCount(); i++)
                skin->bindShapeMatrix[i] = values[i];
        }
        else if (name == "source")
            parseSource(child);
        else if (name == "joints")
            parseJoints(child, skin);
        else if (name == "vertex_weights")
            parseVertexWeights(child, skin);
        else if (name == "extra")
            warnIgnored(child);
        else
            errorNotRecognized(child);
    }
}

void Parser::parseJoints(Xml::Element* element, Skin* skin)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "input")
            parseJointsInput(child, skin);
        else if (name == "extra")
            warnIgnored(child);
        else
            errorNotRecognized(child);
    }
}

// The sources are copied into the skin rather than referenced, and must already have been read for
// findSource to succeed. A semantic other than the two below is passed over without a message.
void Parser::parseJointsInput(Xml::Element* element, Skin* skin)
{
    if (!element->HasAttribute("semantic") || !element->HasAttribute("source"))
        error(element, "skin input missing semantic or source");
    String semantic = element->GetAttribute("semantic");
    if (semantic == "JOINT")
    {
        Source* source = findSource(element, element->GetAttribute("source"));
        // Names are appended in source order, so a joint's position in this list is its index.
        for (int i = 0; i < source->names.GetCount(); i++)
            skin->joints.Add(source->names[i]);
    }
    else if (semantic == "INV_BIND_MATRIX")
    {
        Source* source = findSource(element, element->GetAttribute("source"));
        // The integer division keeps whole matrices: 35 floats give 2, and the last three floats
        // are not read. The flat index k then splits into matrix and element, so k = 18 is element
        // 2 of matrix 1.
        const int count = source->floats.GetCount() / 16;
        skin->inverseBindMatrices.SetCount(count);
        for (int k = 0; k < count * 16; k++)
            skin->inverseBindMatrices[k / 16][k % 16] = source->floats[k];
    }
}

// In COLLADA, vcount gives the number of joint and weight pairs of each vertex, and v lists their
// indices interleaved by input offset. With offsets 0 and 1 and a vcount of "2 1", v holds (2 + 1)
// x 2 = 6 numbers. Both lists are stored flat, as read.
void Parser::parseVertexWeights(Xml::Element* element, Skin* skin)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "input")
            parseVertexWeightsInput(child, skin);
        else if (name == "vcount")
            parseIntArray(child, &skin->vertexJointCounts);
        else if (name == "v")
            parseIntArray(child, &skin->vertexWeights);
        else if (name == "extra")
            warnIgnored(child);
        else
            errorNotRecognized(child);
    }
}

// The offset is required here, unlike in parseJointsInput, because joint and weight indices share
// the one list v and the offset tells them apart. An unknown semantic is an error here, where the
// joints and sampler inputs skip it.
void Parser::parseVertexWeightsInput(Xml::Element* element, Skin* skin)
{
    if (!element->HasAttribute("semantic") || !element->HasAttribute("source") ||
        !element->HasAttribute("offset"))
        error(element, "skin vertex weight input missing required attribute(s)");
    String semantic = element->GetAttribute("semantic");
    if (semantic == "JOINT")
    {
        skin->jointSource = findSource(element, element->GetAttribute("source"));
        skin->jointOffset = element->GetAttribute("offset").ToInt();
    }
    else if (semantic == "WEIGHT")
    {
        skin->weightSource = findSource(element, element->GetAttribute("source"));
        skin->weightOffset = element->GetAttribute("offset").ToInt();
    }
    else
        error(element, "unknown skin vertex weight input semantic: " + semantic);
}

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
