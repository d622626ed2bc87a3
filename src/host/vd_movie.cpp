/*
 * Draws planar video pictures over the whole EFB on the GL back end, with the colour conversion
 * done in a fragment shader. Create makes three plane textures, a program and an empty vertex
 * array; Draw uploads a picture into those textures and covers the EFB with one triangle; Destroy
 * gives the GL objects back. Every one of them first asks whether HostGLEFB gives a target, which
 * here stands for a GL back end being in force. Create and Draw hold a HostGLSavedState while they
 * change bindings, so the renderer around them finds its own state again.
 */
#include "host/vd_movie.h"

#include "host/gx_backend.h"
#include "host/gx_backend_gl.h"
#include "host/gx_gl_state.h"
#include "host/os_report.h"

#include <epoxy/gl.h>

#include <new>

// The GL names start at 0, which the glDelete calls ignore, so a half-built display can go through
// HostMovieDisplayDestroy. The uniform locations start at -1, which glUniform ignores.
class HostMovieDisplay
{
  public:
    GLuint textures[3] = {0, 0, 0};
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLint bottomUp = -1, size = -1;
    int width = 0, height = 0;
};

namespace
{
u32 gMovieDraws = 0;

// The corners come from gl_VertexID alone: 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), a
// triangle that contains the whole clip square, so no vertex buffer is needed.
const char *const kVertex = R"(#version 330 core
void main()
{
    // One triangle covering the viewport.
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// EFB row 0 (the top) is GL row 0, so the window y counts rows from the top, as the picture does.
const char *const kFragment = R"(#version 330 core
uniform sampler2D planeY;
uniform sampler2D planeCb;
uniform sampler2D planeCr;
uniform vec2 size;
uniform int bottomUp;
out vec4 colour;
void main()
{
    vec2 uv = gl_FragCoord.xy / size;
    if (bottomUp != 0)
        uv.y = 1.0 - uv.y;
    float y = texture(planeY, uv).r * 255.0;
    float cb = texture(planeCb, uv).r * 255.0 - 128.0;
    float cr = texture(planeCr, uv).r * 255.0 - 128.0;
    vec3 rgb = vec3(y + 1.402 * cr, y - 0.34410 * cb - 0.71410 * cr, y + 1.772 * cb);
    colour = vec4(clamp(rgb, 0.0, 255.0) / 255.0, 1.0);
}
)";

GLuint Link()
{
    return HostGLLinkProgram(kVertex, kFragment, "VD: movie");
}

// The GL state the draw changes, put back as it was.
constexpr u32 kMovieState =
    HostGLSavedState::kTextureUnits | HostGLSavedState::kThirdTextureUnit | HostGLSavedState::kUnpackState;

bool GLInForce()
{
    return HostGLEFB() != nullptr;
}
} // namespace

HostMovieDisplay *HostMovieDisplayCreate(int width, int height)
{
    // Both sides must be even because the chroma planes are exactly half as wide and high: 640 x
    // 480 luma goes with 320 x 240 chroma.
    if (!GLInForce() || width <= 0 || height <= 0 || (width & 1) || (height & 1))
        return nullptr;
    HostMovieDisplay *d = new (std::nothrow) HostMovieDisplay;
    if (!d)
        return nullptr;
    d->width = width;
    d->height = height;
    HostGLSavedState saved(kMovieState);
    d->program = Link();
    // A core profile draws only with a vertex array bound, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &d->vertexArray);
    glGenTextures(3, d->textures);
    for (int i = 0; i < 3; ++i)
    {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, d->textures[i]);
        int w = i ? width / 2 : width, h = i ? height / 2 : height;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    if (d->program)
    {
        glUseProgram(d->program);
        // Sampler settings stay with the program, so they are made once here; Draw must bind Y, Cb
        // and Cr to the same units 0, 1 and 2.
        glUniform1i(glGetUniformLocation(d->program, "planeY"), 0);
        glUniform1i(glGetUniformLocation(d->program, "planeCb"), 1);
        glUniform1i(glGetUniformLocation(d->program, "planeCr"), 2);
        d->bottomUp = glGetUniformLocation(d->program, "bottomUp");
        d->size = glGetUniformLocation(d->program, "size");
    }
    if (!d->program)
    {
        HostMovieDisplayDestroy(d);
        return nullptr;
    }
    return d;
}

void HostMovieDisplayDestroy(HostMovieDisplay *d)
{
    if (!d)
        return;
    // Without a GL back end the names cannot be deleted, so only the object itself is freed.
    if (GLInForce())
    {
        glDeleteTextures(3, d->textures);
        glDeleteVertexArrays(1, &d->vertexArray);
        glDeleteProgram(d->program);
    }
    delete d;
}

bool HostMovieDisplayDraw(HostMovieDisplay *d, const HostMoviePlanes &pic)
{
    const HostGLTarget *efb = HostGLEFB();
    // The picture must match the display's size exactly, since the textures are allocated once and
    // the upload takes its extents from the display.
    if (!d || !efb || !pic.planes[0] || !pic.planes[1] || !pic.planes[2] || pic.width != d->width ||
        pic.height != d->height)
        return false;
    if (!HostGXGetBackend().drawing)
    {
        // A frame no output shows: the picture is neither uploaded nor drawn.
        ++HostGXGetBackend().counts.draws;
        ++gMovieDraws;
        return true;
    }
    HostGLSavedState saved(kMovieState);
    // Rows may start at any byte. With GL's default alignment of 4, a row length of 161 would be
    // stepped as 164 and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 3; ++i)
    {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, d->textures[i]);
        // A sampler object left on the unit would override the filter and clamp settings stored in
        // the texture.
        glBindSampler(GLuint(i), 0);
        // GL counts the row length in pixels, which equals the stride in bytes because each pixel
        // is a single byte.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pic.strides[i]);
        int w = i ? d->width / 2 : d->width, h = i ? d->height / 2 : d->height;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RED, GL_UNSIGNED_BYTE, pic.planes[i]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, efb->framebuffer);
    glViewport(0, 0, efb->width, efb->height);
    HostGLPlainWrites();
    glUseProgram(d->program);
    glUniform1i(d->bottomUp, pic.bottomUp ? 1 : 0);
    glUniform2f(d->size, float(efb->width), float(efb->height));
    glBindVertexArray(d->vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++HostGXGetBackend().counts.draws;
    ++gMovieDraws;
    return true;
}

u32 HostMovieDisplayDraws()
{
    return gMovieDraws;
}
