// Applying a device's pending state to GL.
#include "compat/d3d9/StateManager.h"

#include "compat/d3d9/Conversions.h"
#include "compat/d3d9/CubeTexture9.h"
#include "compat/d3d9/IndexBuffer9.h"
#include "compat/d3d9/Shader9.h"
#include "compat/d3d9/Surface9.h"
#include "compat/d3d9/Texture9.h"
#include "compat/d3d9/VertexBuffer9.h"
#include "compat/d3d9/VertexDeclaration9.h"
#include "compat/d3d9/VolumeTexture9.h"

#include <cstring>
#include <initializer_list>
#include <string>

namespace compat
{
namespace
{
// Brings GL in line with the device's pending Direct3D state, skipping the groups whose dirty
// marks or remembered bindings show no change. ApplyForDraw is the path of a draw: it finds or
// links the program, binds the targets, then applies render states, samplers and vertex input. The
// program comes first because it can fail and because it tells which units are sampled. Create
// must run before the rest, with the GL context current. The Forget functions drop what is
// remembered by address, so that a later object at the same address is not mistaken for the old
// one.
float AsFloat(DWORD bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Uniform buffer binding points, one for the driver block and one for the constants of each stage.
// Create, Link and ApplyProgram must agree on them.
const GLuint kDriverBinding = 0, kVertexBinding = 1, kPixelBinding = 2;
} // namespace

// The storage sits in each concrete texture class, so the type reported by GetType decides the
// downcast. The pointer aims into the texture and lives no longer than it; null comes back for no
// texture and for other resource types.
TextureStorage* StorageOf(IDirect3DBaseTexture9* texture)
{
    if (!texture)
        return nullptr;
    switch (texture->GetType())
    {
    case D3DRTYPE_TEXTURE:
        return &static_cast<Texture9*>(texture)->storage;
    case D3DRTYPE_CUBETEXTURE:
        return &static_cast<CubeTexture9*>(texture)->storage;
    case D3DRTYPE_VOLUMETEXTURE:
        return &static_cast<VolumeTexture9*>(texture)->storage;
    default:
        return nullptr;
    }
}

void StateManager::Create()
{
    glGenFramebuffers(1, &drawFramebuffer);
    glGenFramebuffers(1, &blitRead);
    glGenFramebuffers(1, &blitDraw);
    glGenVertexArrays(1, &vertexArray);
    // Stays bound from here on: ApplyInput sets attributes and the index buffer without binding a
    // vertex array, and a core profile draws nothing without one.
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &driverBlock);
    glBindBuffer(GL_UNIFORM_BUFFER, driverBlock);
    // The buffer starts as a copy of driverViewport, and ApplyTargets keeps the two equal, so
    // comparing with the member is enough to know whether an upload is needed.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(driverViewport), driverViewport, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kDriverBinding, driverBlock);
    glGenSamplers(kSamplerUnits, samplers);
    // A bound sampler object overrides the parameters of the texture on its unit. The bindings
    // stay for good, so ApplySamplers only changes parameters, and one texture can be filtered
    // differently on two units.
    for (GLuint unit = 0; unit < kSamplerUnits; ++unit)
        glBindSampler(unit, samplers[unit]);
    // Direct3D's clip-space depth of 0 to 1; the vertex epilogue of every shader does the rest.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CCW);
    // Rows are taken as tightly packed. With GL's default alignment of 4, a row of 3 one-byte
    // pixels would be read as 4 bytes and the following rows would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                 epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
}

// Needs the context still current, since it deletes GL objects. The surfaces and shaders
// remembered here are not owned and are left alone.
void StateManager::Destroy()
{
    for (auto& [key, entry] : programs)
        glDeleteProgram(entry.program);
    programs.clear();
    glDeleteSamplers(kSamplerUnits, samplers);
    glDeleteBuffers(1, &driverBlock);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteFramebuffers(1, &drawFramebuffer);
    glDeleteFramebuffers(1, &blitRead);
    glDeleteFramebuffers(1, &blitDraw);
}

// Both marks are needed: ApplyRenderStates returns early on the common flag, then looks at the
// single ones. The stored value stays as it is; marking one state reapplies the whole group it
// belongs to.
void StateManager::Invalidate(D3DRENDERSTATETYPE which)
{
    state.renderStateDirty[which] = true;
    state.renderStatesDirty = true;
}

void StateManager::ForgetSurface(const void* surface)
{
    // A surface made later at the same address must be attached anew.
    for (Surface9* s : attachedColour)
        if (s == surface)
            attachmentsKnown = false;
    if (attachedDepth == surface)
        attachmentsKnown = false;
}

// One shader may be part of several programs, paired with different partners, so the whole map is
// searched and both halves of the key are compared.
void StateManager::ForgetShader(const void* shader)
{
    for (auto it = programs.begin(); it != programs.end();)
    {
        if (it->first.first == shader || it->first.second == shader)
        {
            // GL may give the deleted program's name to a new one. Zero matches no linked program,
            // so the next ApplyProgram calls glUseProgram rather than taking the new program for
            // the current one.
            if (currentProgram == it->second.program)
                currentProgram = 0;
            glDeleteProgram(it->second.program);
            it = programs.erase(it);
        }
        else
            ++it;
    }
}

// Works in the order depth, colour, viewport. The depth step must come before the colour step,
// which sets attachmentsKnown and would hide that the depth attachment is still unknown. The draw
// framebuffer is bound on each call, because blits bind others.
void StateManager::ApplyTargets(DepthUse use)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // Only attachments that change are touched: a changed framebuffer makes a software rasteriser finish
    // the work it gathered for the one before, even when the same surfaces come back.
    bool coloursChange = !attachmentsKnown;
    // Looks ahead without changing anything, since the depth choice below depends on whether the
    // colours will change. Setting the same surfaces again marks the targets dirty but counts as
    // no change here.
    for (UINT i = 0; i < kMaxRenderTargets && state.targetsDirty && !coloursChange; ++i)
        coloursChange = attachedColour[i] != state.renderTargets[i];
    // GL writes no depth or stencil while both tests are off, so a draw that tests neither may leave the
    // depth-stencil surface out of the framebuffer: a software rasteriser then skips what a later opaque
    // draw hides. That is done where the colour attachments change anyway; else the framebuffer stays as
    // it is, as it does for a draw that does not care (Either), as long as what is attached is the
    // device's surface or none.
    const bool keep = !coloursChange && (attachedDepth == nullptr || attachedDepth == state.depthStencil);
    Surface9* depth = state.depthStencil;
    if (use == DepthUse::None)
        depth = keep ? attachedDepth : nullptr;
    else if (use == DepthUse::Either && keep)
        depth = attachedDepth;
    // No dirty mark is consulted for depth: comparing with the attached surface also catches a new
    // depth-stencil surface.
    if (!attachmentsKnown || depth != attachedDepth)
    {
        // Clears the depth and the stencil point together. A surface without stencil attaches to
        // the depth point alone, and the stencil of the surface before it would otherwise remain.
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        if (depth)
            depth->Attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT);
        attachedDepth = depth;
    }
    if (state.targetsDirty || !attachmentsKnown)
    {
        bool changed = !attachmentsKnown;
        for (UINT i = 0; i < kMaxRenderTargets; ++i)
        {
            Surface9* s = state.renderTargets[i];
            if (attachmentsKnown && attachedColour[i] == s)
                continue;
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, 0);
            if (s)
                s->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i);
            // The draw buffer list depends only on which slots are filled, so swapping one surface
            // for another leaves it alone. Filling or emptying a slot changes it. This must be
            // compared before attachedColour is overwritten.
            changed = changed || (attachedColour[i] == nullptr) != (s == nullptr);
            attachedColour[i] = s;
        }
        if (changed)
        {
            GLenum buffers[kMaxRenderTargets];
            for (UINT i = 0; i < kMaxRenderTargets; ++i)
                buffers[i] = attachedColour[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
            // Slots keep their index, with GL_NONE for empty ones: targets in slots 0 and 2 give
            // attachment 0, none, attachment 2, so shader output 2 still reaches slot 2.
            glDrawBuffers(kMaxRenderTargets, buffers);
        }
        attachmentsKnown = true;
        state.targetsDirty = false;
    }
    if (state.viewportDirty)
    {
        const D3DVIEWPORT9& v = state.viewport;
        // X and Y go to GL unflipped, here and for the scissor, because surfaces hold their top
        // row at GL's row 0; the picture is turned over only when it is presented.
        glViewport(static_cast<GLint>(v.X), static_cast<GLint>(v.Y), static_cast<GLsizei>(v.Width),
                   static_cast<GLsizei>(v.Height));
        glDepthRange(v.MinZ, v.MaxZ);
        const RECT& s = state.scissor;
        glScissor(s.left, s.top, s.right - s.left, s.bottom - s.top);
        // Size and reciprocal size for the shaders: 800 by 600 gives 800, 600, 0.00125 and about
        // 0.00167. An empty side gives 0 rather than a division by zero.
        float viewport[4] = {static_cast<float>(v.Width), static_cast<float>(v.Height),
                             v.Width ? 1.0f / v.Width : 0.0f, v.Height ? 1.0f / v.Height : 0.0f};
        if (std::memcmp(viewport, driverViewport, sizeof(viewport)) != 0)
        {
            std::memcpy(driverViewport, viewport, sizeof(viewport));
            glBindBuffer(GL_UNIFORM_BUFFER, driverBlock);
            glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(driverViewport), driverViewport);
        }
        state.viewportDirty = false;
    }
}

// Goes by the device's targets, not the attached ones, and covers colour only. ApplyForDraw does
// not call it, so that is left to whoever renders.
void StateManager::MarkTargetsWritten()
{
    for (Surface9* s : state.renderTargets)
        if (s)
            s->MarkWritten();
}

// States that share a GL call form a group, and one dirty member sends the whole group again from
// the stored values. The marks are cleared at the end, so a state added to the device has to be
// handled here or its change is dropped.
void StateManager::ApplyRenderStates()
{
    if (!state.renderStatesDirty)
        return;
    const DWORD* rs = state.renderStates;
    bool* dirty = state.renderStateDirty;
    auto any = [dirty](std::initializer_list<int> which)
    {
        for (int w : which)
            if (dirty[w])
                return true;
        return false;
    };
    if (any({D3DRS_ZENABLE, D3DRS_ZFUNC, D3DRS_ZWRITEENABLE}))
    {
        if (rs[D3DRS_ZENABLE])
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(ConvertCompareFunc(rs[D3DRS_ZFUNC]));
        }
        else
            glDisable(GL_DEPTH_TEST);
        // Set even with the test off, because the mask also governs glClear. The same holds for
        // the stencil mask below.
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    }
    if (any({D3DRS_STENCILENABLE, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILFUNC,
             D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK}))
    {
        if (rs[D3DRS_STENCILENABLE])
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        glStencilFunc(ConvertCompareFunc(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                      rs[D3DRS_STENCILMASK]);
        glStencilOp(ConvertStencilOp(rs[D3DRS_STENCILFAIL]), ConvertStencilOp(rs[D3DRS_STENCILZFAIL]),
                    ConvertStencilOp(rs[D3DRS_STENCILPASS]));
        glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    }
    if (any({D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP,
             D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA}))
    {
        if (rs[D3DRS_ALPHABLENDENABLE])
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        // Without separate alpha blending the alpha channel takes the colour factors and
        // operation, and the alpha states are ignored even if they were set. GL has no such
        // switch, so the choice is made here.
        const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        glBlendFuncSeparate(ConvertBlendFactor(rs[D3DRS_SRCBLEND]), ConvertBlendFactor(rs[D3DRS_DESTBLEND]),
                            ConvertBlendFactor(rs[separate ? D3DRS_SRCBLENDALPHA : D3DRS_SRCBLEND]),
                            ConvertBlendFactor(rs[separate ? D3DRS_DESTBLENDALPHA : D3DRS_DESTBLEND]));
        glBlendEquationSeparate(ConvertBlendOp(rs[D3DRS_BLENDOP]),
                                ConvertBlendOp(rs[separate ? D3DRS_BLENDOPALPHA : D3DRS_BLENDOP]));
    }
    if (dirty[D3DRS_COLORWRITEENABLE])
    {
        DWORD m = rs[D3DRS_COLORWRITEENABLE];
        glColorMask((m & D3DCOLORWRITEENABLE_RED) != 0, (m & D3DCOLORWRITEENABLE_GREEN) != 0,
                    (m & D3DCOLORWRITEENABLE_BLUE) != 0, (m & D3DCOLORWRITEENABLE_ALPHA) != 0);
    }
    if (dirty[D3DRS_CULLMODE])
    {
        // Direct3D names the winding as seen in its y-down window; the y flip of the vertex epilogue
        // turns its counter-clockwise triangles into GL's clockwise ones.
        switch (rs[D3DRS_CULLMODE])
        {
        case D3DCULL_CW:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        case D3DCULL_CCW:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        default:
            glDisable(GL_CULL_FACE);
        }
    }
    if (dirty[D3DRS_SCISSORTESTENABLE])
    {
        if (rs[D3DRS_SCISSORTESTENABLE])
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }
    if (dirty[D3DRS_POINTSIZE])
    {
        float size = AsFloat(rs[D3DRS_POINTSIZE]);
        // GL rejects sizes of 0 or less with an error. Smaller sizes become 1, and so does a NaN,
        // for which the comparison is false.
        glPointSize(size >= 1.0f ? size : 1.0f);
    }
    if (dirty[D3DRS_FILLMODE])
        glPolygonMode(GL_FRONT_AND_BACK, ConvertFillMode(rs[D3DRS_FILLMODE]));
    if (any({D3DRS_DEPTHBIAS, D3DRS_SLOPESCALEDEPTHBIAS}))
    {
        // Both states hold the bits of a float in a DWORD; converting the integer value would give
        // huge numbers.
        float bias = AsFloat(rs[D3DRS_DEPTHBIAS]), slope = AsFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
        if (bias != 0.0f || slope != 0.0f)
        {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Direct3D's bias is in depth units; GL's in steps of a 24-bit depth buffer.
            glPolygonOffset(slope, bias * 16777215.0f);
        }
        else
            glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (dirty[D3DRS_MULTISAMPLEANTIALIAS])
    {
        if (rs[D3DRS_MULTISAMPLEANTIALIAS])
            glEnable(GL_MULTISAMPLE);
        else
            glDisable(GL_MULTISAMPLE);
    }
    std::memset(state.renderStateDirty, 0, sizeof(state.renderStateDirty));
    state.renderStatesDirty = false;
}

// Textures and sampler parameters have their own dirty bits per unit, so a new texture does not
// send the parameters again. The mipmap check runs for clean units too, as a bound texture may
// have been rendered into since the last draw. It relies on sampledUnits, which ApplyProgram must
// have set for this draw.
void StateManager::ApplySamplers()
{
    for (UINT unit = 0; unit < kSamplerUnits; ++unit)
    {
        TextureStorage* storage = StorageOf(state.textures[unit]);
        const uint32_t bit = 1u << unit;
        // Automatic mipmaps are made again only for a draw that reads them: one whose program samples
        // the unit through a mip filter.
        if (storage && (sampledUnits & bit) && state.samplerStates[unit][D3DSAMP_MIPFILTER] != D3DTEXF_NONE)
            storage->PrepareForSampling();
        if (state.texturesDirty & bit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            GLenum target = storage ? storage->Target() : GL_NONE;
            GLuint texture = storage ? storage->Texture() : 0;
            // A unit has a separate binding for each target. When a cube texture follows a 2D one,
            // the 2D binding would otherwise stay behind on the unit; this also unbinds when no
            // texture is set.
            if (boundTargets[unit] != GL_NONE && boundTargets[unit] != target)
                glBindTexture(boundTargets[unit], 0);
            if (target != GL_NONE)
                glBindTexture(target, texture);
            boundTargets[unit] = target;
            boundTextures[unit] = texture;
        }
        if (state.samplersDirty & bit)
        {
            const DWORD* ss = state.samplerStates[unit];
            const GLuint s = samplers[unit];
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, ConvertTextureAddress(ss[D3DSAMP_ADDRESSU]));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, ConvertTextureAddress(ss[D3DSAMP_ADDRESSV]));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_R, ConvertTextureAddress(ss[D3DSAMP_ADDRESSW]));
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, ConvertMagFilter(ss[D3DSAMP_MAGFILTER]));
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER,
                                ConvertMinFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER]));
            glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, AsFloat(ss[D3DSAMP_MIPMAPLODBIAS]));
            // The most detailed level used; without a mip filter only level 0 is read in any case.
            glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
            const D3DCOLOR c = ss[D3DSAMP_BORDERCOLOR];
            // D3DCOLOR is packed as ARGB and GL wants RGBA: 0x80FF0000 becomes 1, 0, 0, 0.502.
            const float border[4] = {((c >> 16) & 0xff) / 255.0f, ((c >> 8) & 0xff) / 255.0f,
                                     (c & 0xff) / 255.0f, ((c >> 24) & 0xff) / 255.0f};
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
            if (anisotropy)
            {
                const bool on = ss[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC ||
                                ss[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
                // Written as 1 when off, so an earlier higher value does not linger in the sampler
                // object. GL accepts nothing below 1.
                glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                    on && ss[D3DSAMP_MAXANISOTROPY] > 1
                                        ? static_cast<float>(ss[D3DSAMP_MAXANISOTROPY])
                                        : 1.0f);
            }
        }
    }
    state.texturesDirty = 0;
    state.samplersDirty = 0;
}

// Rebuilds the whole layout when anything in it changed. Disabling all 16 locations first removes
// those of the previous declaration; an attribute whose stream has no buffer stays disabled, and
// the shader then reads GL's constant attribute value.
void StateManager::ApplyInput()
{
    if (!state.inputDirty)
        return;
    for (GLuint location = 0; location < 16; ++location)
        glDisableVertexAttribArray(location);
    if (state.declaration)
        for (const VertexDeclaration9::Attribute& a : state.declaration->Attributes())
        {
            const DeviceState::Stream& stream = state.streams[a.stream];
            if (!stream.buffer)
                continue;
            // glVertexAttribPointer records the buffer bound at the time of the call, so each
            // attribute binds its own stream first. The pointer is a byte offset into that buffer:
            // a stream offset of 64 and an attribute offset of 12 give 76.
            glBindBuffer(GL_ARRAY_BUFFER, stream.buffer->storage.Buffer());
            glVertexAttribPointer(
                a.location, a.format.size, a.format.type, a.format.normalized,
                static_cast<GLsizei>(stream.stride),
                reinterpret_cast<const void*>(static_cast<uintptr_t>(stream.offset + a.offset)));
            glEnableVertexAttribArray(a.location);
        }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state.indices ? state.indices->storage.Buffer() : 0);
    state.inputDirty = false;
}

// Expects both shaders to be set. Returns program 0 if linking fails; otherwise the new program is
// left in use, which ApplyProgram records. Block bindings and sampler units are stored in the
// program, so they are set once here and not per draw.
StateManager::Program StateManager::Link()
{
    const ShaderObject& vs = state.vertexShader->object;
    const ShaderObject& ps = state.pixelShader->object;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs.shader);
    glAttachShader(program, ps.shader);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        glDeleteProgram(program);
        return {};
    }
    for (const auto& [name, binding] : {std::pair<const char*, GLuint>{"KDriver", kDriverBinding},
                                        std::pair<const char*, GLuint>{"KGlobalsV", kVertexBinding},
                                        std::pair<const char*, GLuint>{"KGlobalsP", kPixelBinding}})
    {
        GLuint index = glGetUniformBlockIndex(program, name);
        // A block is missing when the stage has no constants or the linker dropped it.
        if (index != GL_INVALID_INDEX)
            glUniformBlockBinding(program, index, binding);
    }
    // glUniform1iv writes to the program in use, so this must come before the loop.
    glUseProgram(program);
    uint32_t sampled = 0;
    for (const ShaderObject* shader : {&vs, &ps})
    {
        // Pixel samplers take the units from 0 and vertex samplers those from 16: s0 of the vertex
        // stage is unit 16, s3 of the pixel stage unit 3.
        const GLint base = shader == &vs ? 16 : 0;
        for (const ShaderConstant& c : shader->code.constants)
        {
            if (c.glslName.empty())
                continue;
            GLint location = glGetUniformLocation(program, c.glslName.c_str());
            // The linker dropped an unused sampler. Its unit stays out of the mask, so no mipmaps
            // are made for its sake.
            if (location < 0)
                continue;
            GLint units[16];
            for (uint32_t e = 0; e < c.elements && e < 16; ++e)
            {
                units[e] = base + static_cast<GLint>(c.registerIndex + e);
                // An array of 3 at pixel register 2 yields units 2, 3 and 4 and the bits 0x1C. The
                // check keeps the mask to units that ApplySamplers visits.
                if (units[e] < static_cast<GLint>(kSamplerUnits))
                    sampled |= 1u << units[e];
            }
            glUniform1iv(location, static_cast<GLsizei>(c.elements < 16 ? c.elements : 16), units);
        }
    }
    return {program, sampled};
}

// Programs are cached by the addresses of the shader pair, which is why ForgetShader must run
// before a shader goes. A failed link is not stored.
bool StateManager::ApplyProgram()
{
    if (!state.vertexShader || !state.pixelShader)
        return false;
    auto key = std::make_pair(static_cast<const void*>(state.vertexShader),
                              static_cast<const void*>(state.pixelShader));
    auto it = programs.find(key);
    if (it == programs.end())
    {
        Program made = Link();
        if (!made.program)
            return false;
        it = programs.emplace(key, made).first;
        currentProgram = made.program;
    }
    if (it->second.program != currentProgram)
    {
        glUseProgram(it->second.program);
        currentProgram = it->second.program;
    }
    sampledUnits = it->second.samplerUnits;
    // Handed over even when the program stays the same, because constants can change between two
    // draws with one shader pair.
    state.vertexShader->object.BindConstants(state.vertexConstants, state.vertexGeneration, kVertexBinding);
    state.pixelShader->object.BindConstants(state.pixelConstants, state.pixelGeneration, kPixelBinding);
    return true;
}

// A failure returns before targets or other states are touched, and their dirty marks stay for the
// next draw.
bool StateManager::ApplyForDraw()
{
    if (!ApplyProgram())
        return false;
    const DWORD* rs = state.renderStates;
    ApplyTargets(rs[D3DRS_ZENABLE] != D3DZB_FALSE || rs[D3DRS_STENCILENABLE] ? DepthUse::Needed
                                                                             : DepthUse::None);
    ApplyRenderStates();
    ApplySamplers();
    ApplyInput();
    return true;
}
} // namespace compat
