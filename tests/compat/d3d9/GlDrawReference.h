// The reference of the draw benchmarks in plain GL, on a context of its own: one program, one vertex
// array, and per draw a uniform, a texture and blending (with the factors the layer measured blends with),
// into a framebuffer of the given size; the same frame the Direct3D 9 stand-in and the engine draw
// through their own layers.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <utility>

// Measures plain GL drawing as the baseline for the draw benchmarks. The constructor makes a GL
// 3.3 core context on the caller's window and binds everything a draw needs, so that Frame only
// has to change the tint, the texture and the blend switch. Because that state lives in the
// context, Frame needs this context to be current: after another layer has made its own current,
// MakeCurrent must come first. The window is borrowed and must outlive the object, since the
// destructor makes the context current on it once more.
class GlDrawReference
{
public:
    GlDrawReference(SDL_Window* window, int size, GLenum source = GL_ONE, GLenum dest = GL_ZERO)
        : window(window)
    {
        // SDL reads these attributes when it creates a context, so they have to be set before
        // SDL_GL_CreateContext.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        context = SDL_GL_CreateContext(window);
        MakeCurrent();
        const char* vsText = "#version 330\nuniform mat4 Transform;\nlayout(location=0) in vec4 p;\n"
                             "layout(location=8) in vec2 uv;\nout vec2 v;\n"
                             "void main() { gl_Position = Transform * p; v = uv; }\n";
        const char* psText = "#version 330\nuniform vec4 Tint;\nuniform sampler2D Image;\nin vec2 v;\n"
                             "out vec4 o;\nvoid main() { o = texture(Image, v) * Tint; }\n";
        program = glCreateProgram();
        for (auto [type, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vsText},
                                  std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, psText}})
        {
            GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            // GL only marks an attached shader for deletion and keeps it until the program goes,
            // so deleting it before the link does no harm and leaves the program as the single
            // owner.
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        // glUniform calls write to the program in use, so this comes before the transform is set.
        glUseProgram(program);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(program, "Transform"), 1, GL_FALSE, identity);
        tint = glGetUniformLocation(program, "Tint");
        const float quad[] = {-1, 1,  0.5f, 1, 0, 0, 1, 1,  0.5f, 1, 1, 0,
                              -1, -1, 0.5f, 1, 0, 1, 1, -1, 0.5f, 1, 1, 1};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 24, nullptr);
        // A vertex is six floats, 24 bytes: four of position, then two of texture coordinates at
        // byte 16. The indices 0 and 8 match the layout locations in the vertex shader.
        glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(8);
        glGenTextures(2, textures);
        for (GLuint t : textures)
        {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            // Only level 0 exists. GL's default minifying filter wants mipmaps and would leave the
            // texture incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glViewport(0, 0, size, size);
        // The factors are set once and Frame merely switches blending on and off. The defaults,
        // GL_ONE and GL_ZERO, write the source unchanged.
        glBlendFunc(source, dest);
    }
    ~GlDrawReference()
    {
        // GL deletes names in the current context, which may be another layer's by now.
        MakeCurrent();
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
        glDeleteTextures(2, textures);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    GlDrawReference(const GlDrawReference&) = delete;
    GlDrawReference& operator=(const GlDrawReference&) = delete;

    void MakeCurrent() { SDL_GL_MakeCurrent(window, context); }
    // One frame of draws, finished.
    void Frame(int draws)
    {
        for (int i = 0; i < draws; ++i)
        {
            const float c[4] = {i / 100.0f, 0.5f, 0.5f, 1};
            glUniform4fv(tint, 1, c);
            // Even draws take texture 0 without blending and odd draws texture 1 with it, so both
            // change at each draw after the first.
            glBindTexture(GL_TEXTURE_2D, textures[i & 1]);
            if (i & 1)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        // Waits until GL has executed the draws, so a time taken around Frame covers their
        // execution and not just their submission.
        glFinish();
    }

private:
    SDL_Window* window;
    SDL_GLContext context = nullptr;
    GLuint program = 0, vao = 0, vbo = 0, framebuffer = 0, colour = 0, textures[2] = {};
    GLint tint = -1;
};
