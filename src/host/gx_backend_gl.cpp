#include "host/gx_backend_gl.h"

#include "host/os_report.h"

#include <epoxy/gl.h>

#include <map>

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
    HostGLPresent m_present;
    HostGLTarget m_efb;
    std::map<const void *, HostGLTarget> m_displayBuffers;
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
