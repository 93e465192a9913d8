// Automatic mipmaps of a render-target texture are made again only when a draw samples the texture
// through a mip filter after level 0 changed, once per change; asking for them does not make them sooner.
#include "compat/d3d9/Texture9.h"
#include "tests/compat/d3d9/DeviceFixture.h"

namespace
{
const float kWhite[4] = {1, 1, 1, 1};
const uint32_t kMarker = 0xFF123456;
} // namespace

class AutoMipmaps : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        LPD3DXCONSTANTTABLE psTable = nullptr;
        ASSERT_NO_FATAL_FAILURE(UseTexturedProgram(kWhite, &psTable));
        image = psTable->GetSamplerIndex(psTable->GetConstantByName(nullptr, "Image"));
        BindVertices(FullQuad(kWidth, kHeight));
        ASSERT_EQ(D3D_OK,
                  device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP,
                                        D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr));
        owned.push_back(target);
        ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, &level0));
        owned.push_back(level0);
        device->GetRenderTarget(0, &back);
        owned.push_back(back);
    }

    // Level 0 of the target cleared to a colour, as a pass that renders into it.
    void Render(D3DCOLOR colour)
    {
        device->SetRenderTarget(0, level0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        device->SetRenderTarget(0, back);
    }
    // A draw into the back buffer that samples whatever the image sampler holds.
    void Sample() { ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2)); }

    // Level 1 of the target straight from GL, and written there behind the device's back.
    GLuint Name() const { return static_cast<compat::Texture9*>(target)->storage.Texture(); }
    uint32_t Level1()
    {
        std::vector<uint32_t> texels((kWidth / 2) * (kHeight / 2));
        glActiveTexture(GL_TEXTURE0 + compat::kUpdateUnit);
        glBindTexture(GL_TEXTURE_2D, Name());
        glGetTexImage(GL_TEXTURE_2D, 1, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        return texels[5];
    }
    void MarkLevel1()
    {
        std::vector<uint32_t> texels((kWidth / 2) * (kHeight / 2), kMarker);
        glActiveTexture(GL_TEXTURE0 + compat::kUpdateUnit);
        glBindTexture(GL_TEXTURE_2D, Name());
        glTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, kWidth / 2, kHeight / 2, GL_BGRA, GL_UNSIGNED_BYTE,
                        texels.data());
    }

    DWORD image = 0;
    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* level0 = nullptr;
    IDirect3DSurface9* back = nullptr;
};

TEST_F(AutoMipmaps, ChainIsMadeOnlyForAMipFilterAndOncePerChange)
{
    MarkLevel1();
    Render(0xFFFFFFFF);
    device->SetTexture(image, target);

    // Sampled without a mip filter: level 1 is never read, so it is not made.
    device->SetSamplerState(image, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    Sample();
    Sample();
    EXPECT_EQ(kMarker, Level1()) << "made for a sampler without a mip filter";

    // Bound with a mip filter on a unit the program does not sample: not made either.
    device->SetTexture(image, nullptr);
    const DWORD unused = image + 3;
    device->SetTexture(unused, target);
    device->SetSamplerState(unused, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    Sample();
    EXPECT_EQ(kMarker, Level1()) << "made for a unit the program does not sample";
    device->SetTexture(unused, nullptr);

    // Through a mip filter: made once from the level 0 that changed.
    device->SetTexture(image, target);
    device->SetSamplerState(image, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    Sample();
    EXPECT_EQ(0xFFFFFFFFu, Level1());

    // Sampled again with level 0 unchanged: not made again.
    MarkLevel1();
    Sample();
    Sample();
    EXPECT_EQ(kMarker, Level1()) << "made again though level 0 did not change";

    // A change of level 0 makes it again at the next sampling draw, once.
    Render(0xFFFF0000);
    EXPECT_EQ(kMarker, Level1()) << "made before any draw sampled it";
    Sample();
    EXPECT_EQ(0xFFFF0000u, Level1());
    MarkLevel1();
    Sample();
    EXPECT_EQ(kMarker, Level1());

    // GenerateMipSubLevels leaves the chain to the next draw that samples it through a mip filter.
    Render(0xFF0000FF);
    target->GenerateMipSubLevels();
    EXPECT_EQ(kMarker, Level1()) << "made before any draw sampled it";
    Sample();
    EXPECT_EQ(0xFF0000FFu, Level1());
}
