// Small COLLADA documents for the importer tests and the fuzz seeds, written as text.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace KorvanTest
{

// A document: the body between the root's tags.
inline std::string Doc(const std::string& body)
{
    // The body goes in unescaped, so it must already be well-formed XML with one or more complete
    // elements or nothing at all.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">" +
           body + "</COLLADA>";
}

// Builds a source of floats whose array takes the id plus "-a", which is what the accessor refers
// to. The count is in elements, not floats, so the text must hold stride times count numbers: "0 0
// 0 1 2 3" with stride 3 and count 2 is the pair (0,0,0) and (1,2,3). Nothing here checks that.
inline std::string Source(const std::string& id, const std::string& floats, int stride, int count)
{
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\">" + floats +
           "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" +
           std::to_string(count) + "\" stride=\"" + std::to_string(stride) +
           "\"/></technique_common></source>";
}

// A visual scene holding the given nodes.
inline std::string Scenes(const std::string& nodes, const std::string& name = "Room")
{
    // The scene's id is fixed, so a document that should keep its ids unique calls this once and
    // passes all its nodes together.
    return "<library_visual_scenes><visual_scene id=\"vs\" name=\"" + name + "\">" + nodes +
           "</visual_scene></library_visual_scenes>";
}

// A two-triangle quad of four corners: positions (z = 0), normals and texture coordinates, each input at
// its own offset, set 0 on the texture coordinates.
inline std::string QuadGeometry(const std::string& id = "quad")
{
    // The index list holds one triple per corner, in offset order: position, normal, texture
    // coordinate. "2 0 2" is thus position 2, the single normal 0 and texture coordinate 2.
    // Eighteen numbers make six corners, the triangles 0-1-2 and 0-2-3. VERTEX reaches the
    // positions through the vertices element, one step further than the other two inputs.
    return "<library_geometries><geometry id=\"" + id + "\"><mesh>" +
           Source(id + "-p", "-1 -1 0 1 -1 0 1 1 0 -1 1 0", 3, 4) + Source(id + "-n", "0 0 1", 3, 1) +
           Source(id + "-t", "0 0 1 0 1 1 0 1", 2, 4) + "<vertices id=\"" + id +
           "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-p\"/></vertices>" +
           "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#" + id +
           "-v\" offset=\"0\"/><input semantic=\"NORMAL\" source=\"#" + id +
           "-n\" offset=\"1\"/><input semantic=\"TEXCOORD\" source=\"#" + id +
           "-t\" offset=\"2\" set=\"0\"/><p>0 0 0 1 0 1 2 0 2 0 0 0 2 0 2 3 0 "
           "3</p></triangles></mesh></geometry>"
           "</library_geometries>";
}

// Documents that reach every reader: the fuzzing seeds.
inline std::vector<std::pair<std::string, std::string>> SeedDocuments()
{
    // One name for each of the two keys in the animation below, so the three sampler inputs agree
    // in length.
    const std::string interpolation =
        "<source id=\"i\"><Name_array>LINEAR LINEAR</Name_array><technique_common>"
        "<accessor stride=\"1\" count=\"2\"/></technique_common></source>";
    // Two keys, at 0 and 1, carry three floats each. Both channels share the sampler: one targets
    // a whole transform by its sid, the other a single matrix element by two indices. The targets
    // need the node "n" with the sids "t" and "m", which the nodes below supply.
    const std::string animation =
        "<library_animations><animation>" + Source("k", "0 1", 1, 2) + Source("v", "0 0 0 1 2 3", 3, 2) +
        interpolation +
        "<sampler id=\"s\"><input semantic=\"INPUT\" source=\"#k\"/><input semantic=\"OUTPUT\" "
        "source=\"#v\"/>"
        "<input semantic=\"INTERPOLATION\" source=\"#i\"/></sampler><channel source=\"#s\" target=\"n/t\"/>"
        "<channel source=\"#s\" target=\"n/m(0)(3)\"/></animation></library_animations>";
    // The texture is found through a chain of names: s1 is the sampler, its source s0 the surface,
    // and that names the image "img" with its file. Renaming one link breaks the chain for both
    // the diffuse and the bump texture.
    const std::string effects =
        "<library_images><image "
        "id=\"img\"><init_from>a.png</init_from></image></library_images><library_effects>"
        "<effect id=\"e\"><profile_COMMON><newparam sid=\"s0\"><surface "
        "type=\"2D\"><init_from>img</init_from>"
        "</surface></newparam><newparam sid=\"s1\"><sampler2D><source>s0</source></sampler2D></newparam>"
        "<technique><phong><diffuse><texture texture=\"s1\"/></diffuse><specular><color sid=\"c\">1 1 1 1"
        "</color></specular></phong><extra><technique><bump><texture "
        "texture=\"s1\"/></bump></technique></extra>"
        "</technique></profile_COMMON></effect></library_effects><library_materials><material id=\"m\">"
        "<instance_effect url=\"#e\"/></material></library_materials>";
    const std::string lights =
        "<library_lights><light id=\"L\"><technique_common><spot><color sid=\"c\">1 1 1</color>"
        "<constant_attenuation>1</constant_attenuation></spot></technique_common></light></library_lights>"
        "<library_cameras><camera id=\"cam\"><optics><technique_common><perspective><xfov sid=\"x\">45</xfov>"
        "<aspect_ratio>1.5</aspect_ratio><znear>1</znear><zfar>100</zfar></perspective></technique_common>"
        "</optics></camera></library_cameras>";
    // The skin refers to the default quad, so its document must include QuadGeometry() too. It has
    // one joint and one weight; "0 0" pairs joint 0 with weight 0, whose value is 1.
    const std::string skin =
        "<library_controllers><controller id=\"ctl\"><skin source=\"#quad\"><bind_shape_matrix>1 0 0 0 0 1 0 "
        "0 0 "
        "0 1 0 0 0 0 1</bind_shape_matrix><source id=\"j\"><Name_array>a</Name_array></source>" +
        Source("ibm", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", 16, 1) + Source("w", "1", 1, 1) +
        "<joints><input semantic=\"JOINT\" source=\"#j\"/><input semantic=\"INV_BIND_MATRIX\" "
        "source=\"#ibm\"/>"
        "</joints><vertex_weights count=\"1\"><input semantic=\"JOINT\" source=\"#j\" offset=\"0\"/><input "
        "semantic=\"WEIGHT\" source=\"#w\" offset=\"1\"/><vcount>1</vcount><v>0 0</v></vertex_weights></skin>"
        "</controller></library_controllers>";
    const std::string bound =
        "<instance_geometry url=\"#quad\"><bind_material><technique_common><instance_material "
        "symbol=\"s\" target=\"#m\"/></technique_common></bind_material></instance_geometry>";
    // The outer node gathers the light, the camera and the quad with a material; its child repeats
    // the quad without one, so both forms of instance are read.
    const std::string nodes =
        "<node id=\"n\" name=\"N\"><translate sid=\"t\">0 0 0</translate><rotate>0 0 1 90</rotate><scale>1 1 "
        "1"
        "</scale><matrix sid=\"m\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix><instance_light url=\"#L\"/>"
        "<instance_camera url=\"#cam\"/>" +
        bound + "<node><instance_geometry url=\"#quad\"/></node></node>";
    // Each entry pairs a file name with its text. The libraries put into a document must cover the
    // ids that its nodes refer to.
    return {
        {"scene.dae", Doc("<asset/>" + animation + effects + lights + QuadGeometry() + Scenes(nodes))},
        {"skin.dae", Doc(QuadGeometry() + skin + Scenes("<node><instance_controller url=\"#ctl\"/></node>"))},
        {"quad.dae", Doc(QuadGeometry() + Scenes("<node><instance_geometry url=\"#quad\"/></node>"))},
    };
}

} // namespace KorvanTest
