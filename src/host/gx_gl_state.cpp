/*
 * Brackets a pass that disturbs the GL state: the constructor reads the state into members and the
 * destructor writes it back. The bits given to the constructor choose the optional groups, and the
 * destructor tests the same bits, so nothing is restored that was not read. HostGLPlainWrites
 * changes only state that is saved whatever the bits, so call it once the saving object exists.
 */
#include "host/gx_gl_state.h"

#include "host/gx_backend_gl.h"

#include <epoxy/gl.h>

namespace
{
// An entry's position is also its index in m_enabled. Adding one means raising kCapabilities; a
// count above the list would leave zeros, which name no capability.
constexpr GLenum kCapability[HostGLSavedState::kCapabilities] = {
    GL_SCISSOR_TEST, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP, GL_DITHER};
} // namespace

bool HostGLFloatViewports()
{
    // epoxy gives the version as ten times the major plus the minor, so 41 is GL 4.1, where
    // glViewportIndexedf became core.
    return epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_viewport_array");
}

HostGLSavedState::HostGLSavedState(u32 what) : m_what(what)
{
    // State changed beside the draw path: the primitives held back go first, in the state they had.
    HostGLIssueDraws();
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_readFramebuffer);
    glGetFloatv(GL_VIEWPORT, m_viewport);
    glGetIntegerv(GL_SCISSOR_BOX, m_scissorBox);
    glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_vertexArray);
    // Must be read before the loop below selects other units.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
    if (m_what & kTextureUnits)
    {
        for (int unit = 0; unit < Units(); ++unit)
        {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_textures[unit]);
            glGetIntegerv(GL_SAMPLER_BINDING, &m_samplers[unit]);
            // Done only after the binding has been read. The loop leaves its last unit active, so
            // a pass has to select the unit it wants.
            glBindSampler(GLuint(unit), 0);
        }
    }
    if (m_what & kUnpackState)
    {
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &m_unpackRowLength);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_unpackAlignment);
    }
    glGetBooleanv(GL_COLOR_WRITEMASK, m_colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &m_depthMask);
    for (int i = 0; i < kCapabilities; ++i)
        m_enabled[i] = glIsEnabled(kCapability[i]);
}

HostGLSavedState::~HostGLSavedState()
{
    // A program deleted while current goes only once another is used, and binding a gone name
    // fails: what went since is not bound again.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, HostGLLiveName(glIsFramebuffer, m_drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, HostGLLiveName(glIsFramebuffer, m_readFramebuffer));
    // The draw path's sub-pixel viewport, rounded on the way back, would move its pixels.
    if (HostGLFloatViewports())
        glViewportIndexedf(0, m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    else
        glViewport(GLint(m_viewport[0]), GLint(m_viewport[1]), GLsizei(m_viewport[2]), GLsizei(m_viewport[3]));
    glScissor(m_scissorBox[0], m_scissorBox[1], m_scissorBox[2], m_scissorBox[3]);
    glUseProgram(HostGLLiveName(glIsProgram, m_program));
    glBindVertexArray(HostGLLiveName(glIsVertexArray, m_vertexArray));
    if (m_what & kTextureUnits)
    {
        for (int unit = 0; unit < Units(); ++unit)
        {
            // glBindTexture works on the active unit, while glBindSampler names its unit; the
            // saved active unit can therefore only go back after this loop.
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, HostGLLiveName(glIsTexture, m_textures[unit]));
            glBindSampler(GLuint(unit), HostGLLiveName(glIsSampler, m_samplers[unit]));
        }
    }
    glActiveTexture(GLenum(m_activeTexture));
    if (m_what & kUnpackState)
    {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, m_unpackRowLength);
        glPixelStorei(GL_UNPACK_ALIGNMENT, m_unpackAlignment);
    }
    glColorMask(m_colourMask[0], m_colourMask[1], m_colourMask[2], m_colourMask[3]);
    glDepthMask(m_depthMask);
    for (int i = 0; i < kCapabilities; ++i)
    {
        // Set both ways, since the pass may have turned a capability on as well as off.
        if (m_enabled[i])
            glEnable(kCapability[i]);
        else
            glDisable(kCapability[i]);
    }
}

// The depth mask is left alone: with GL_DEPTH_TEST disabled, GL writes no depth whatever the mask
// says.
void HostGLPlainWrites()
{
    for (GLenum capability : kCapability)
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
