// COLLADA::Parser: the image and effect readers. An effect keeps its colours and, per channel, the sampler
// of its texture; surfaces and samplers are found in the effect's own declarations first, then in those
// of the whole document.
#include "korvan/core/Exception.h"
#include "korvan2utils/importers/collada/Parser.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{
namespace COLLADA
{

// Turns the image and effect libraries into Image, Effect, Surface, Sampler2D and Attribute
// objects held through the document. An effect is read from the outside in: parseEffect passes the
// same Effect and id through profile and technique down to parseShadingModel, which fills its
// channels. References run by sid from texture to sampler to surface and are resolved while
// reading, so a declaration must come before its use. Images are the exception: a surface keeps
// just the text that names one. Images may stand at several levels and go into one document-wide
// table.
void Parser::parseLibraryImages(Xml::Element* element)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "image")
            parseImage(child);
        else
            errorNotRecognized(child);
    }
}

// Registers the image under its id before its children are read, so an image without 'init_from'
// is in the table too. The path is the element's text as written; no file is opened here.
void Parser::parseImage(Xml::Element* element)
{
    if (!element->HasAttribute("id"))
        error(element, "image missing required attribute 'id'");
    Image* image = document.Keep(new Image());
    document.images.Add(element->GetAttribute("id"), image);
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "data")
            error(child, "This compiler does not support embedded images in the COLLADA format");
        else if (name == "init_from")
            image->path = child->GetInnerText();
        else
            errorNotRecognized(child);
    }
}

void Parser::parseLibraryEffects(Xml::Element* element)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "effect")
            parseEffect(child);
        else
            errorNotRecognized(child);
    }
}

void Parser::parseEffect(Xml::Element* element)
{
    // An effect without id could not be named by a material, so it is passed over whole, with the
    // images and parameters inside it, and without a message.
    if (!element->HasAttribute("id"))
        return;
    String id = element->GetAttribute("id");
    Effect* effect = document.Keep(new Effect());
    document.effects.Add(id, effect);
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "annotate" || name == "profile_CG" || name == "profile_GLSL" ||
            name == "extra")
            warnIgnored(child);
        else if (name == "image")
            parseImage(child);
        else if (name == "newparam")
            parseNewParam(child, effect);
        else if (name == "profile_COMMON")
            parseProfileCommon(child, effect, id);
        else
            errorNotRecognized(child);
    }
}

// Parameters declared here land in the same Effect as those directly under 'effect'; the profile
// has no scope of its own. The id is only carried along for the addresses that parseShadingModel
// builds.
void Parser::parseProfileCommon(Xml::Element* element, Effect* effect, const String& id)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset" || name == "extra")
            warnIgnored(child);
        else if (name == "image")
            parseImage(child);
        else if (name == "newparam")
            parseNewParam(child, effect);
        else if (name == "technique")
            parseEffectTechnique(child, effect, id);
        else
            errorNotRecognized(child);
    }
}

// An 'extra' is read by the same method as the technique around it, so that channels tucked inside
// are found: in extra/technique/bump/texture the inner 'technique' goes to parseShadingModel and
// "bump" becomes a channel like "diffuse".
void Parser::parseEffectTechnique(Xml::Element* element, Effect* effect, const String& id)
{
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "asset")
            warnIgnored(child);
        else if (name == "image")
            parseImage(child);
        else if (name == "extra")
            parseEffectTechnique(child, effect, id);
        else if (name == "technique" || name == "constant" || name == "lambert" || name == "phong" ||
                 name == "blinn")
            parseShadingModel(child, effect, id);
        else
            errorNotRecognized(child);
    }
}

// The elements below a shading model are channels, and their names are used as keys without a
// check against a list. The kind of model (lambert, phong and so on) is not recorded.
void Parser::parseShadingModel(Xml::Element* element, Effect* effect, const String& id)
{
    for (Xml::Element* channel = element->GetFirstChild(); channel; channel = channel->GetNextSibling())
    {
        String channelName = channel->GetName();
        for (Xml::Element* child = channel->GetFirstChild(); child; child = child->GetNextSibling())
        {
            String name = child->GetName();
            if (name == "texture")
            {
                if (!child->HasAttribute("texture"))
                    error(child, "'texture' misses required attribute 'texture'");
                // The first texture of a channel wins. The test is on the effect, so it also holds
                // across several shading model blocks; a later texture is skipped before its sid
                // is even looked up.
                if (!effect->textures.ContainsKey(channelName))
                {
                    String sid = child->GetAttribute("texture");
                    Sampler2D* sampler = nullptr;
                    // The second lookup runs only when the first fails, so a sampler found in the
                    // effect is not replaced by a document sampler with the same sid.
                    if (!effect->samplers.TryGetValue(sid, sampler) &&
                        !document.samplers.TryGetValue(sid, sampler))
                        error(child, "unknown id '" + sid + "'");
                    effect->textures.Add(channelName, sampler);
                }
            }
            if (name == "color")
            {
                Attribute* attribute = document.Keep(new Attribute());
                parseFloatArray(child, &attribute->values);
                if (child->HasAttribute("sid"))
                {
                    attribute->sid = child->GetAttribute("sid");
                    // The address has a fixed middle part: the colour with sid "tint" in effect
                    // "wood" is filed as "wood/common/tint". A colour without sid gets no address
                    // but still serves its channel.
                    attributes.Add(id + "/common/" + attribute->sid, attribute);
                }
                // The same Attribute object goes in here and under the address above, so both
                // names lead to one set of values.
                effect->parameters.Add(channelName, attribute);
            }
        }
    }
}

// The sid belongs to the 'newparam' element, not to the surface or sampler inside it, so it is
// handed down. Parameters of other kinds, such as plain floats, only cause a warning.
void Parser::parseNewParam(Xml::Element* element, Effect* effect)
{
    if (!element->HasAttribute("sid"))
        error(element, "'newparam' misses required attribute 'sid'");
    String sid = element->GetAttribute("sid");
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        String name = child->GetName();
        if (name == "surface")
            parseSurface(child, sid, effect);
        else if (name == "sampler2D")
            parseSampler2D(child, sid, effect);
        else
            warnIgnored(child);
    }
}

// Succeeds at the first 'init_from' and returns from inside the loop; falling out of the loop
// means there was none, which is an error. Children before it are warned about, those after it are
// not looked at.
void Parser::parseSurface(Xml::Element* element, String sid, Effect* effect)
{
    Surface* surface = document.Keep(new Surface());
    if (!element->HasAttribute("type"))
        error(element, "'surface' misses required attribute 'type'");
    if (element->GetAttribute("type") != "2D")
        error(element, "This compiler only supports 2D surfaces (textures)");
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        if (child->GetName() != "init_from")
        {
            warnIgnored(child);
            continue;
        }
        // An image id or a path; images are looked up when the scene is built, since writers may put the
        // images after the effects.
        surface->path = child->GetInnerText();
        // Each table keeps its first entry for a sid. If effects A and B both declare "surf", each
        // finds its own in its own table, while the document's table stays with A's, the one read
        // first.
        if (!effect->surfaces.ContainsKey(sid))
            effect->surfaces.Add(sid, surface);
        if (!document.surfaces.ContainsKey(sid))
            document.surfaces.Add(sid, surface);
        return;
    }
    error(element, "This compiler only supports 'surface' with 'init_from' child element");
}

// Works like parseSurface: the first 'source' decides and ends the method, and a sampler without
// one is an error.
void Parser::parseSampler2D(Xml::Element* element, String sid, Effect* effect)
{
    Sampler2D* sampler = document.Keep(new Sampler2D());
    for (Xml::Element* child = element->GetFirstChild(); child; child = child->GetNextSibling())
    {
        if (child->GetName() != "source")
        {
            warnIgnored(child);
            continue;
        }
        String surfaceSid = child->GetInnerText();
        Surface* surface = nullptr;
        // The surface must already have been read, in this effect or an earlier one, because the
        // sampler stores a pointer to it and not its sid.
        if (!effect->surfaces.TryGetValue(surfaceSid, surface) &&
            !document.surfaces.TryGetValue(surfaceSid, surface))
            error(child, "unknown id '" + surfaceSid + "'");
        sampler->surface = surface;
        if (!effect->samplers.ContainsKey(sid))
            effect->samplers.Add(sid, sampler);
        if (!document.samplers.ContainsKey(sid))
            document.samplers.Add(sid, sampler);
        return;
    }
    error(element, "This parser only supports 'sampler2D' with 'source' child element");
}

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan
