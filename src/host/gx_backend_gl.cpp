#include "host/gx_backend_gl.h"

#include "host/os_report.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <vector>

namespace
{
class GLBackend;
GLBackend *gInForce = nullptr;

void MakeTarget(HostGLTarget *target, int width, int height, bool withDepth)
{
    *target = HostGLTarget{};
    target->width = width;
    target->height = height;
    GLuint names[2] = {};
    glGenTextures(withDepth ? 2 : 1, names);
    target->colour = names[0];
    glBindTexture(GL_TEXTURE_2D, target->colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (withDepth)
    {
        target->depth = names[1];
        glBindTexture(GL_TEXTURE_2D, target->depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    target->framebuffer = fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->colour, 0);
    if (withDepth)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target->depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        OSReport("GX: frame buffer %dx%d incomplete\n", width, height);
}

void FreeTarget(HostGLTarget *target)
{
    GLuint fbo = target->framebuffer;
    glDeleteFramebuffers(1, &fbo);
    GLuint names[2] = {target->colour, target->depth};
    glDeleteTextures(target->depth ? 2 : 1, names);
    *target = HostGLTarget{};
}

// Fills the bound frame buffer whole, whatever scissor and write masks the draw state left.
void ClearBound(float r, float g, float b, float a, double depth, GLbitfield mask)
{
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLboolean colourMask[4];
    GLboolean depthMask;
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(r, g, b, a);
    glClearDepth(depth);
    glClear(mask);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glDepthMask(depthMask);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

bool ReadBound(GLuint fbo, int x, int y, int width, int height, u8 *rgba)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
}

GLenum CullFace(u32 mode)
{
    // The console's front faces run clockwise on the screen; with the rows stored top first the
    // same triangles run counter-clockwise in GL's window space, GL's default front face.
    switch (mode)
    {
    case 1:
        return GL_FRONT;
    case 2:
        return GL_BACK;
    default:
        return GL_FRONT_AND_BACK;
    }
}

GLenum BlendFactor(u32 factor, bool source)
{
    static const GLenum kSource[8] = {GL_ZERO,      GL_ONE,      GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                      GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
    static const GLenum kDest[8] = {GL_ZERO,      GL_ONE,      GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
    return source ? kSource[factor & 7] : kDest[factor & 7];
}

// The raster state of the record as GL state, set whole at each draw.
void ApplyRaster(const GXState &state, bool floatViewport)
{
    const GXState::Raster &r = state.raster;
    if (r.cullMode == 0)
        glDisable(GL_CULL_FACE);
    else
    {
        glEnable(GL_CULL_FACE);
        glCullFace(CullFace(r.cullMode));
        glFrontFace(GL_CCW);
    }
    // A compare that is off still lets depth be written: GL's test is kept on, always passing.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(r.depthTest ? GLenum(GL_NEVER + (r.depthFunc & 7)) : GL_ALWAYS);
    glDepthMask(r.depthUpdate ? GL_TRUE : GL_FALSE);
    GLboolean colour = r.colourUpdate ? GL_TRUE : GL_FALSE;
    glColorMask(colour, colour, colour, r.alphaUpdate ? GL_TRUE : GL_FALSE);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_BLEND);
    switch (r.blendMode)
    {
    case 1: // GX_BM_BLEND
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(BlendFactor(r.blendSrc, true), BlendFactor(r.blendDst, false));
        break;
    case 2: // GX_BM_LOGIC: the console's operations are GL's, in the same order
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GLenum(GL_CLEAR + (r.logicOp & 15)));
        break;
    case 3: // GX_BM_SUBTRACT: destination - source
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    default:
        break;
    }
    if (r.dither)
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(r.scissor[0]), GLint(r.scissor[1]), GLsizei(r.scissor[2]), GLsizei(r.scissor[3]));
    const float *v = state.matrices.viewport;
    // GL rows are EFB rows, so the viewport's top is its GL origin.
    if (floatViewport)
        glViewportIndexedf(0, v[0], v[1], v[2], v[3]);
    else
        glViewport(GLint(std::lround(v[0])), GLint(std::lround(v[1])), GLsizei(std::lround(v[2])),
                   GLsizei(std::lround(v[3])));
    glDepthRange(v[4], v[5]);
}

class GLBackend final : public HostGXBackend
{
  public:
    explicit GLBackend(HostGLPresent present) : m_present(std::move(present))
    {
        MakeTarget(&m_efb, kHostEFBWidth, kHostEFBHeight, true);
    }
    const char *Name() const override { return "OpenGL"; }
    bool Draws() const override { return true; }
    bool AnyThread() const override { return false; }

    void SetPixelFmt(GXPixelFmt, GXZFmt16) override
    {
        // The EFB keeps 8-bit channels and 24-bit depth in every format; what a format drops is
        // dropped where the pixels are written.
        ++counts.pixelFormats;
    }

    void ClearEFB(GXColor c, u32 z) override
    {
        ++counts.clears;
        glBindFramebuffer(GL_FRAMEBUFFER, m_efb.framebuffer);
        ClearBound(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f, double(z & kHostGXMaxZ) / kHostGXMaxZ,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void Draw(const HostGXBatch &batch) override
    {
        ++counts.draws;
        counts.vertices += batch.count;
        if (batch.count == 0)
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, m_efb.framebuffer);
        ApplyRaster(HostGXState(), m_floatViewport);
        if (!HostGXCombinerBind(batch.present))
            return;
        BindVertices(batch);
        if (batch.primitive == GX_QUADS)
        {
            u32 quads = batch.count / 4;
            BindQuadIndices(quads);
            glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
        }
        else
        {
            glDrawArrays(DrawMode(batch.primitive), 0, GLsizei(batch.count));
        }
        glBindVertexArray(0);
    }

    bool ReadEFB(int x, int y, int width, int height, u8 *rgba) override
    {
        ++counts.reads;
        if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_efb.width || y + height > m_efb.height)
            return false;
        return ReadBound(m_efb.framebuffer, x, y, width, height, rgba);
    }

    bool ReadDisplayBuffer(const void *xfb, int width, int height, u8 *rgba) override
    {
        ++counts.reads;
        const HostGLTarget *target = DisplayBuffer(xfb, width, height);
        return target && ReadBound(target->framebuffer, 0, 0, width, height, rgba);
    }

    void Show(const void *xfb, int width, int height, bool black) override
    {
        ++counts.shows;
        const HostGLTarget *target = DisplayBuffer(xfb, width, height);
        if (target && m_present)
            m_present(*target, black);
    }

    u64 InsertFence() override
    {
        ++counts.fences;
        return reinterpret_cast<u64>(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    }

    bool FencePassed(u64 fence) override { return WaitFence(fence, 0); }

    bool WaitFence(u64 fence, u32 timeoutMs) override
    {
        if (!fence)
            return true;
        GLsync sync = reinterpret_cast<GLsync>(fence);
        GLenum result = glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(timeoutMs) * 1000000u);
        if (result == GL_TIMEOUT_EXPIRED)
            return false;
        // Signalled, or the wait failed: a fence that cannot be waited on holds nothing back.
        glDeleteSync(sync);
        return true;
    }

    void Flush() override
    {
        ++counts.flushes;
        glFlush();
    }

    const HostGLTarget &EFB() const { return m_efb; }

    const HostGLTarget *DisplayBuffer(const void *xfb, int width, int height)
    {
        if (width <= 0 || height <= 0)
            return nullptr;
        HostGLTarget &target = m_displayBuffers[xfb];
        if (target.framebuffer && (target.width != width || target.height != height))
            FreeTarget(&target);
        if (!target.framebuffer)
        {
            MakeTarget(&target, width, height, false);
            ClearBound(0, 0, 0, 1, 1.0, GL_COLOR_BUFFER_BIT);
        }
        return &target;
    }

  private:
    static GLenum DrawMode(GXPrimitive primitive)
    {
        switch (primitive)
        {
        case GX_POINTS:
            return GL_POINTS;
        case GX_LINES:
            return GL_LINES;
        case GX_LINESTRIP:
            return GL_LINE_STRIP;
        case GX_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case GX_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLES;
        }
    }

    // The batch into the vertex buffer, at the attribute locations every vertex program reads.
    void BindVertices(const HostGXBatch &batch)
    {
        if (!m_vao)
            MakeVertexArray();
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.count * sizeof(HostGXVertex)), batch.vertices, GL_STREAM_DRAW);
        if ((batch.present >> m_attribs) != 0 && !m_reportedAttribs)
        {
            m_reportedAttribs = true;
            OSReport("GX: GL takes %u vertex attributes: texture matrix indices of coordinates 4 to 7 dropped\n",
                     m_attribs);
        }
        for (u32 location = 0; location < m_attribs; ++location)
        {
            if (batch.present & (1u << location))
                glEnableVertexAttribArray(location);
            else
                glDisableVertexAttribArray(location);
        }
    }

    void MakeVertexArray()
    {
        GLuint names[2] = {};
        glGenVertexArrays(1, &names[0]);
        m_vao = names[0];
        glGenBuffers(2, names);
        m_vbo = names[0];
        m_quadIndices = names[1];
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        GLint attribs = 16;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attribs);
        m_attribs = u32(attribs) < kHostGXAttribTexMtxIdx + 2 ? u32(attribs) : kHostGXAttribTexMtxIdx + 2;
        auto attrib = [this](u32 location, int size, size_t offset)
        {
            if (location >= m_attribs)
                return;
            glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(HostGXVertex),
                                  reinterpret_cast<const void *>(offset));
        };
        attrib(kHostGXAttribPos, 3, offsetof(HostGXVertex, pos));
        attrib(kHostGXAttribNrm, 3, offsetof(HostGXVertex, nrm));
        attrib(kHostGXAttribBinormal, 3, offsetof(HostGXVertex, binormal));
        attrib(kHostGXAttribTangent, 3, offsetof(HostGXVertex, tangent));
        attrib(kHostGXAttribClr0, 4, offsetof(HostGXVertex, clr));
        attrib(kHostGXAttribClr1, 4, offsetof(HostGXVertex, clr) + 4 * sizeof(float));
        for (u32 t = 0; t < kHostGXMaxTexCoords; ++t)
            attrib(kHostGXAttribTex0 + t, 2, offsetof(HostGXVertex, tex) + t * 2 * sizeof(float));
        attrib(kHostGXAttribPosMtxIdx, 1, offsetof(HostGXVertex, posMtxIdx));
        attrib(kHostGXAttribTexMtxIdx, 4, offsetof(HostGXVertex, texMtxIdx));
        attrib(kHostGXAttribTexMtxIdx + 1, 4, offsetof(HostGXVertex, texMtxIdx) + 4 * sizeof(float));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIndices);
        glBindVertexArray(0);
    }

    // Quads as two triangles each, (0, 1, 2) and (0, 2, 3), keeping their winding. The index
    // pattern does not depend on the data, so the buffer only grows.
    void BindQuadIndices(u32 quads)
    {
        if (quads <= m_quadCapacity)
            return;
        std::vector<u32> indices(size_t(quads) * 6);
        for (u32 q = 0; q < quads; ++q)
        {
            const u32 pattern[6] = {0, 1, 2, 0, 2, 3};
            for (int i = 0; i < 6; ++i)
                indices[q * 6 + i] = 4 * q + pattern[i];
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(u32)), indices.data(),
                     GL_STATIC_DRAW);
        m_quadCapacity = quads;
    }

    HostGLPresent m_present;
    HostGLTarget m_efb;
    std::map<const void *, HostGLTarget> m_displayBuffers;
    // Sub-pixel viewports (the field jitter's half line) where GL has them.
    bool m_floatViewport = epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_viewport_array");
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_quadIndices = 0;
    u32 m_quadCapacity = 0;
    u32 m_attribs = 0; // vertex attribute locations GL has, at most the ones the layout uses
    bool m_reportedAttribs = false;
};
} // namespace

HostGXBackend *HostGXMakeGLBackend(HostGLPresent present)
{
    GLBackend *backend = new GLBackend(std::move(present));
    gInForce = backend;
    return backend;
}

const HostGLTarget *HostGLEFB()
{
    if (!gInForce || &HostGXGetBackend() != gInForce)
        return nullptr;
    return &gInForce->EFB();
}

const HostGLTarget *HostGLDisplayBuffer(const void *xfb, int width, int height)
{
    if (!gInForce || &HostGXGetBackend() != gInForce)
        return nullptr;
    return gInForce->DisplayBuffer(xfb, width, height);
}
