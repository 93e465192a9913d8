// The COLLADA importer among the standard services: a scene request for a COLLADA file is answered by it,
// and one for another XML document fails there first, listing the importer's messages.
#include "ColladaFixtures.h"

#include "korvan/io/NativeFileSystem.h"
#include "korvan2utils/loaders/DefaultResourceProxy.h"
#include "korvan2utils/render/Geometry.h"
#include "korvan2utils/resources/Resource.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace KorvanTest
{
namespace
{

// A folder of its own for each test that needs real files: made with the object, and removed with
// everything in it when the object goes, also when an assertion leaves the test early.
class ScratchFiles
{
public:
    ScratchFiles()
    {
        // The process id separates processes and the counter separates objects within one, so no
        // two folders share a name.
        static int serial = 0;
        path = std::filesystem::temp_directory_path() /
               ("korvan_collada_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(path);
    }
    ~ScratchFiles()
    {
        // With an error_code the removal reports failure instead of throwing, which matters in a
        // destructor: an exception escaping from it would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void Write(const std::string& name, const std::string& text)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // return. Binary mode keeps line breaks as given. Subfolders are not created here; the
        // caller has to make them first.
        std::ofstream(path / name, std::ios::binary) << text;
    }
    std::filesystem::path path;
};

// Records each texture request with the parameters of the loads in progress.
class ParameterTextures : public ResourceProxy::Service
{
public:
    Object* Load(ResourceType, String descriptor, ResourceProxy* proxy) override
    {
        // Puts the descriptor and the active parameters into one string, such as "wood.png
        // Path=room", so a test can compare both together.
        std::string seen = descriptor.GetCString();
        for (int i = 0; i < proxy->GetParameters().GetCount(); i++)
            seen += std::string(" ") + proxy->GetParameters()[i].GetCString();
        requests.push_back(seen);
        // Any name is answered with a texture, so no image files are needed.
        return new NamedTexture(descriptor.GetCString());
    }
    void GetSupportedTypes(Array<ResourceType>* types) override { types->Add(ResourceTypeTexture); }
    String GetName() override { return "ParameterTextures"; }

    std::vector<std::string> requests;
};

TEST(COLLADAProxy, StandardServicesAnswerScenes)
{
    ScratchFiles files;
    // Three files, one for each outcome: the importer takes the first, the next service takes the
    // second, and the third fails in both.
    files.Write("quad.dae", Doc(QuadGeometry() + Scenes("<node><instance_geometry url=\"#quad\"/></node>")));
    files.Write("wynml.xml", "<wynml><linear_controller id=\"l\" components=\"3\"/></wynml>");
    // The same element as above but without its components attribute, so the second service finds
    // fault with it as well.
    files.Write("neither.xml", "<wynml><linear_controller id=\"l\"/></wynml>");
    Managed<DefaultResourceProxy> proxy(new DefaultResourceProxy());
    Managed<IO::FileSystem> native(IO::NativeFileSystem::Create(files.path.string().c_str()));
    proxy->SetFileSystem(native.Get());
    Managed<CpuDevice> device(new CpuDevice());
    proxy->SetGraphicsDevice(device.Get());
    {
        // Each Resource lives in a block of its own, so it has let go of its scene before
        // Collect() runs at the end.
        Resource<Utils::Scene, ResourceTypeScene> scene(proxy.Get(), "quad.dae");
        // Two triangles make the quad, hence six indices.
        EXPECT_EQ(scene.Get()->GetGeometry("quad").Get()->GetIndexCount(), 6);
    }
    {
        // The importer refuses it; the XML scene loader, asked next, loads it.
        Resource<Utils::Scene, ResourceTypeScene> scene(proxy.Get(), "wynml.xml");
        EXPECT_EQ(scene.Get()->GetController("l")->GetComponentCount(), 3);
    }
    try
    {
        Resource<Utils::Scene, ResourceTypeScene> scene(proxy.Get(), "neither.xml");
        FAIL() << "a document of neither format was loaded";
    }
    catch (Exception& e)
    {
        // One line per service, the importer's first, its message list with its own final "\n".
        std::string message = e.GetMessage().GetCString();
        const std::string start = "Descriptor 'neither.xml' could not be converted to an object: \n"
                                  "COLLADALoader: Error: unknown library. In wynml/linear_controller\n\n"
                                  "Wynml: ";
        // rfind() with position 0 can match only at the very start, so this tests for a prefix.
        // The empty line in it arises because the importer's list ends with a line break and the
        // proxy's line adds another.
        EXPECT_EQ(message.rfind(start, 0), 0u) << message;
        // The search begins after the prefix, so the text has to come from the second service's
        // part.
        EXPECT_NE(message.find("'linear_controller' missing 'components'", start.size()), std::string::npos)
            << message;
    }
    proxy->Collect();
}

TEST(COLLADAProxy, TexturesAreAskedForWithTheScenesFolder)
{
    ScratchFiles files;
    std::filesystem::create_directories(files.path / "room");
    // The chain to follow is material, effect, sampler s1, surface s0, image, file. The image
    // library comes after the effect that needs it.
    files.Write(
        "room/room.dae",
        Doc("<library_effects><effect id=\"e\"><profile_COMMON><newparam sid=\"s0\"><surface type=\"2D\">"
            "<init_from>img</init_from></surface></newparam><newparam sid=\"s1\"><sampler2D><source>s0"
            "</source></sampler2D></newparam><technique><lambert><diffuse><texture texture=\"s1\"/>"
            "</diffuse></lambert></technique></profile_COMMON></effect></library_effects><library_images>"
            "<image id=\"img\"><init_from>wood.png</init_from></image></library_images><library_materials>"
            "<material id=\"m\"><instance_effect url=\"#e\"/></material></library_materials>" +
            Scenes("")));
    Managed<DefaultResourceProxy> proxy(new DefaultResourceProxy());
    Managed<IO::FileSystem> native(IO::NativeFileSystem::Create(files.path.string().c_str()));
    proxy->SetFileSystem(native.Get());
    Managed<CpuDevice> device(new CpuDevice());
    proxy->SetGraphicsDevice(device.Get());
    Managed<ParameterTextures> textures(new ParameterTextures());
    // Added to the standard services, this one records the texture request that the scene load
    // makes.
    proxy->AddService(textures.Get());
    {
        // The braces carry parameters of the request: the file is named without its folder, and
        // Path=room says where it lies.
        Resource<Utils::Scene, ResourceTypeScene> scene(proxy.Get(), "room.dae{Path=room}");
        // The scene has no nodes, yet the material is built, and with it the texture is requested.
        EXPECT_EQ(scene.Get()->GetMaterialCount(), 1);
    }
    // The image's own name is passed on unchanged, and the folder arrives as the parameter of the
    // scene load still in progress. The texture is requested once.
    EXPECT_EQ(textures->requests, (std::vector<std::string>{"wood.png Path=room"}));
    proxy->Collect();
}

} // namespace
} // namespace KorvanTest
