/*
 * Checks that HostGLSavedState puts the OpenGL state back when it goes out of scope, so that a
 * pass can change bindings, masks and capabilities without upsetting the draw path. The tests set
 * one complete state, open a scope with the saver, set a second state that differs from it, and
 * compare what GL reports before and after. Flags passed to the saver choose whether texture units
 * and pixel-unpack settings are covered, and tests check both what is restored and what is left
 * alone. Everything acts on the one current GL context, so the fixture returns it to defaults for
 * later tests.
 */
#include "host/gx_gl_state.h"

#include "host/gx_backend_gl.h"
#include "support/gx_draw_fixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The position in this list is also the index into Switches::enabled, and the length comes from
// HostGLSavedState. Extra entries would not compile, but missing ones would become zeros, so the
// list has to grow along with kCapabilities.
constexpr GLenum kSwitches[HostGLSavedState::kCapabilities] = {
    GL_SCISSOR_TEST, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP, GL_DITHER};

// Every switch a pass may change, as GL reports it.
struct Switches
{
    GLint drawFramebuffer = 0, readFramebuffer = 0;
    // Held as floats because an integer query would round a sub-pixel viewport and hide a lost
    // fraction.
    GLfloat viewport[4] = {};
    GLint scissor[4] = {};
    GLint program = 0, vertexArray = 0, activeTexture = 0;
    GLint textures[2] = {}, samplers[2] = {};
    GLboolean colourMask[4] = {}, depthMask = 0;
    GLboolean enabled[HostGLSavedState::kCapabilities] = {};

    // Reading must not change what is being measured. Texture and sampler bindings can only be
    // queried for the active unit, so the active unit is noted before the loop and put back after
    // it.
    static Switches Read()
    {
        Switches s;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
        glGetFloatv(GL_VIEWPORT, s.viewport);
        glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        for (int unit = 0; unit < 2; ++unit)
        {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.textures[unit]);
            glGetIntegerv(GL_SAMPLER_BINDING, &s.samplers[unit]);
        }
        glActiveTexture(GLenum(s.activeTexture));
        glGetBooleanv(GL_COLOR_WRITEMASK, s.colourMask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
        for (int i = 0; i < HostGLSavedState::kCapabilities; ++i)
            s.enabled[i] = glIsEnabled(kSwitches[i]);
        return s;
    }
};

// Uses EXPECT throughout, so one run lists every piece of state that was not restored, with its
// index where there are several.
void ExpectSame(const Switches &want, const Switches &have)
{
    EXPECT_EQ(have.drawFramebuffer, want.drawFramebuffer);
    EXPECT_EQ(have.readFramebuffer, want.readFramebuffer);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(have.viewport[i], want.viewport[i]) << "viewport " << i;
        EXPECT_EQ(have.scissor[i], want.scissor[i]) << "scissor " << i;
        EXPECT_EQ(have.colourMask[i], want.colourMask[i]) << "colour mask " << i;
    }
    EXPECT_EQ(have.program, want.program);
    EXPECT_EQ(have.vertexArray, want.vertexArray);
    EXPECT_EQ(have.activeTexture, want.activeTexture);
    for (int unit = 0; unit < 2; ++unit)
    {
        EXPECT_EQ(have.textures[unit], want.textures[unit]) << "unit " << unit;
        EXPECT_EQ(have.samplers[unit], want.samplers[unit]) << "unit " << unit;
    }
    EXPECT_EQ(have.depthMask, want.depthMask);
    for (int i = 0; i < HostGLSavedState::kCapabilities; ++i)
        EXPECT_EQ(have.enabled[i], want.enabled[i]) << "capability " << i;
}

// These shaders only need to link: the programs are bound and compared by name here, and nothing
// is drawn with them.
const char *const kVertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
const char *const kFragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";

// Two of each object, the first set as the draw path left it and the second set by the pass.
class GLSavedStates : public testsupport::GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested again
        // here before any GL call is made.
        if (IsSkipped())
            return;
        // This only reserves names. The framebuffers, vertex arrays and textures come into being
        // when Set() first binds them.
        glGenFramebuffers(4, framebuffers);
        glGenVertexArrays(2, vertexArrays);
        glGenTextures(4, textures);
        glGenSamplers(4, samplers);
        for (GLuint &p : programs)
            p = HostGLLinkProgram(kVertex, kFragment, "test");
        ASSERT_NE(programs[1], 0u);
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // Objects are unbound before they are deleted; a program still in use would only be
            // marked for deletion. The base TearDown runs last, after the GL calls here are done.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glUseProgram(0);
            glBindVertexArray(0);
            for (int unit = 0; unit < 2; ++unit)
                glBindSampler(GLuint(unit), 0);
            glDeleteFramebuffers(4, framebuffers);
            glDeleteVertexArrays(2, vertexArrays);
            glDeleteTextures(4, textures);
            glDeleteSamplers(4, samplers);
            for (GLuint p : programs)
                glDeleteProgram(p);
            glActiveTexture(GL_TEXTURE0);
            // GL's own defaults, for the draw tests after.
            for (GLenum capability : kSwitches)
                glDisable(capability);
            // Dithering is the one switch in the list that GL starts with turned on, so it is
            // enabled again after the loop.
            glEnable(GL_DITHER);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
        }
        GXDrawPixels::TearDown();
    }

    // set 0: the draw path's state, with the capabilities on where on is set; set 1: the pass's.
    void Set(int set, bool on)
    {
        // Set 0 uses framebuffers 0 and 1 and set 1 uses 2 and 3, the first of each pair for
        // drawing and the second for reading, so mixing up the two targets would show.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[set * 2]);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[set * 2 + 1]);
        // A sub-pixel viewport, where GL keeps one, must come back as it was, not rounded.
        if (set == 0 && HostGLFloatViewports())
            glViewportIndexedf(0, 10.5f, 20.25f, 300.5f, 200.75f);
        else
            glViewport(set * 7 + 1, set * 5 + 2, 64 + set, 48 + set);
        glScissor(set * 3 + 4, set * 2 + 5, 32 + set, 16 + set);
        glUseProgram(programs[set]);
        glBindVertexArray(vertexArrays[set]);
        for (int unit = 0; unit < 2; ++unit)
        {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, textures[set * 2 + unit]);
            glBindSampler(GLuint(unit), samplers[set * 2 + unit]);
        }
        // Comes after the loop, which leaves unit 1 active. Set 0 ends on unit 3, outside the two
        // units bound above, so the saver has to restore the active unit itself and cannot just
        // end on the last one it handled.
        glActiveTexture(GLenum(GL_TEXTURE0 + (set == 0 ? 3 : 1)));
        const GLboolean t = GL_TRUE, f = GL_FALSE;
        // The two masks are exact opposites, so each colour channel changes during the pass and
        // has to be restored.
        if (set == 0)
            glColorMask(t, f, t, f);
        else
            glColorMask(f, t, f, t);
        glDepthMask(set == 0 ? f : t);
        for (GLenum capability : kSwitches)
        {
            if (on)
                glEnable(capability);
            else
                glDisable(capability);
        }
    }

    GLuint framebuffers[4] = {};
    GLuint vertexArrays[2] = {};
    GLuint textures[4] = {};
    GLuint samplers[4] = {};
    GLuint programs[2] = {};
};

// Runs with the capabilities on and then off, while the pass sets the opposite. A saver that could
// only enable, or only disable, would fail one of the rounds.
TEST_F(GLSavedStates, APassLeavesEverySwitchItChangedAsItFoundIt)
{
    for (bool on : {true, false})
    {
        SCOPED_TRACE(on ? "capabilities on" : "capabilities off");
        Set(0, on);
        const Switches before = Switches::Read();
        {
            // The constructor takes the state and the end of this block gives it back, so the
            // comparison has to stand after the closing brace.
            HostGLSavedState saved(HostGLSavedState::kTextureUnits);
            const Switches during = Switches::Read();
            // The draw path's samplers would override how the pass reads its own textures.
            EXPECT_EQ(during.samplers[0], 0);
            EXPECT_EQ(during.samplers[1], 0);
            Set(1, !on);
        }
        ExpectSame(before, Switches::Read());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(GLSavedStates, WithoutTheTextureUnitsThePassKeepsWhatItBoundThere)
{
    Set(0, true);
    Switches want = Switches::Read();
    {
        HostGLSavedState saved(0);
        // With no flags the saver leaves the samplers bound, unlike in the test above, where they
        // read as 0.
        EXPECT_EQ(Switches::Read().samplers[0], GLint(samplers[0]));
        Set(1, false);
        const Switches pass = Switches::Read();
        // Only the texture and sampler names are replaced by what the pass bound; everything else
        // in want, including the active unit, must still return to the draw path's values.
        std::memcpy(want.textures, pass.textures, sizeof(want.textures));
        std::memcpy(want.samplers, pass.samplers, sizeof(want.samplers));
    }
    ExpectSame(want, Switches::Read());
}

// Binding a deleted program again would raise a GL error, so a saved name must be checked before
// it is restored. Deleted objects are expected to end as 0, while the others still come back.
TEST_F(GLSavedStates, ObjectsDeletedDuringThePassAreNotBoundAgain)
{
    Set(0, false);
    {
        HostGLSavedState saved(HostGLSavedState::kTextureUnits);
        Set(1, false);
        // Set(1, false) has already moved the context to the other objects, so the program is
        // really deleted here and not just marked because it is in use.
        glDeleteProgram(programs[0]);
        glDeleteFramebuffers(1, &framebuffers[0]);
        glDeleteTextures(1, &textures[0]);
        // GL ignores the name 0 when deleting, so TearDown can still pass the whole arrays without
        // deleting a name twice.
        programs[0] = framebuffers[0] = textures[0] = 0;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const Switches after = Switches::Read();
    EXPECT_EQ(after.program, 0);
    EXPECT_EQ(after.drawFramebuffer, 0);
    EXPECT_EQ(after.readFramebuffer, GLint(framebuffers[1]));
    EXPECT_EQ(after.textures[0], 0);
    EXPECT_EQ(after.textures[1], GLint(textures[1]));
}

TEST_F(GLSavedStates, PlainWritesTurnEveryTestAndBlendOffAndOpenEveryChannel)
{
    // Starts with every capability on and with green and alpha masked, so the call has real work
    // to do on both. TearDown undoes what it leaves.
    Set(0, true);
    HostGLPlainWrites();
    const Switches s = Switches::Read();
    for (int i = 0; i < HostGLSavedState::kCapabilities; ++i)
        EXPECT_FALSE(s.enabled[i]) << "capability " << i;
    for (GLboolean channel : s.colourMask)
        EXPECT_TRUE(channel);
}
} // namespace

// Two rounds make the same changes to unit 2 and the unpack settings. The first asks the saver to
// cover them and expects the old values; the second covers only the first two units and expects
// the changes to remain.
TEST_F(GLSavedStates, TheMoviesThirdUnitAndUploadLayoutComeBackOnlyWhenAsked)
{
    // Needed because Switches reads only units 0 and 1 and no unpack settings.
    struct Third
    {
        GLint texture = 0, sampler = 0, rowLength = 0, alignment = 0;
        static Third Read()
        {
            Third t;
            GLint active = 0;
            glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
            glActiveTexture(GL_TEXTURE2);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &t.texture);
            glGetIntegerv(GL_SAMPLER_BINDING, &t.sampler);
            glActiveTexture(GLenum(active));
            glGetIntegerv(GL_UNPACK_ROW_LENGTH, &t.rowLength);
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &t.alignment);
            return t;
        }
    };
    // Leaves unit 2 active and a row length of 99, which would skew any later texture upload that
    // expects tightly packed rows.
    const auto pass = [&]
    {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, textures[3]);
        glBindSampler(2, samplers[3]);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 99);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    };
    const auto drawPath = [&]
    {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, textures[2]);
        glBindSampler(2, samplers[2]);
        glActiveTexture(GL_TEXTURE0);
        // A row length of 0 and an alignment of 4 are GL's defaults, so the draw path matches a
        // fresh context.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    };
    drawPath();
    {
        HostGLSavedState saved(HostGLSavedState::kTextureUnits | HostGLSavedState::kThirdTextureUnit |
                               HostGLSavedState::kUnpackState);
        EXPECT_EQ(Third::Read().sampler, 0) << "the third unit's sampler is unbound for the pass";
        pass();
    }
    Third t = Third::Read();
    EXPECT_EQ(t.texture, GLint(textures[2]));
    EXPECT_EQ(t.sampler, GLint(samplers[2]));
    EXPECT_EQ(t.rowLength, 0);
    EXPECT_EQ(t.alignment, 4);

    drawPath();
    {
        HostGLSavedState saved(HostGLSavedState::kTextureUnits);
        pass();
    }
    t = Third::Read();
    EXPECT_EQ(t.texture, GLint(textures[3])) << "two units only";
    EXPECT_EQ(t.rowLength, 99);
    // Undone by hand, as the fixture's TearDown unbinds samplers from units 0 and 1 only and does
    // not touch the unpack settings.
    glBindSampler(2, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
