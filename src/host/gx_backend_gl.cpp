#include "host/gx_backend_gl.h"

#include "host/gx_combiner.h"
#include "host/gx_gl_state.h"
#include "host/gx_texture.h"
#include "host/host_allocator.h"
#include "host/os_report.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        // A stencil beside the depth: the passes drawn again later in the frame mark their pixels in it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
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
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, target->depth, 0);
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
    glClearStencil(0);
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

// The copy program: one full-target triangle whose fragments fetch the EFB rectangle, filter it and
// convert it as the destination format stores it (values as the texture unit would decode them).
const char *const kCopyVertexShader = R"(#version 330 core
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));
    gl_Position = vec4(corner - 1.0, 0.0, 1.0);
}
)";

// The copy's fragment stage, compiled once per copy set-up (the #defines put before it): every
// fragment of a copy takes the same path, and the software rasteriser runs each path it is given.
const char *const kCopyFragmentShader = R"(
uniform sampler2D uColour;
uniform sampler2D uDepth;
uniform ivec4 uSrc;      // left, top, width, height in EFB pixels
uniform int uRowStep;    // source rows per destination row, 1/256
uniform ivec3 uFilter;   // weights of the rows above, at and below, 1/64
uniform float uGamma;
out vec4 oColour;

ivec2 Inside(ivec2 p) { return clamp(p, uSrc.xy, uSrc.xy + uSrc.zw - 1); }

uvec4 Texel(ivec2 p)
{
    uvec4 c = uvec4(texelFetch(uColour, Inside(p), 0) * 255.0 + 0.5);
#if ALPHA_OPAQUE
    c.a = 255u;
#endif
    return c;
}

uvec4 Filtered(ivec2 p)
{
#if FILTER
    uvec4 sum = Texel(p - ivec2(0, 1)) * uint(uFilter.x) + Texel(p) * uint(uFilter.y) +
                Texel(p + ivec2(0, 1)) * uint(uFilter.z);
    return min(sum >> 6u, uvec4(255u));
#else
    return Texel(p);
#endif
}

uint Depth(ivec2 p) { return uint(texelFetch(uDepth, Inside(p), 0).r * 16777215.0 + 0.5); }

uint Expand5(uint v) { return (v << 3u) | (v >> 2u); }
uint Expand6(uint v) { return (v << 2u) | (v >> 4u); }
uint Expand3(uint v) { return (v << 5u) | (v << 2u) | (v >> 1u); }
uint Intensity(uvec4 c) { return (77u * c.r + 150u * c.g + 29u * c.b + 128u) >> 8u; }

uvec4 Convert(uvec4 c, uint z)
{
#if FORMAT == 1
    return uvec4(Intensity(c));                               // I8
#elif FORMAT == 2
    return uvec4(c.a);                                        // A8
#elif FORMAT == 3
    return uvec4(z >> 16u);                                   // Z8
#elif FORMAT == 4
    return uvec4(uvec3(Intensity(c)), c.a);                   // IA8
#elif FORMAT == 5
    return uvec4(Expand5(c.r >> 3u), Expand6(c.g >> 2u), Expand5(c.b >> 3u), 255u);
#elif FORMAT == 6
    if ((c.a >> 5u) == 7u)
        return uvec4(Expand5(c.r >> 3u), Expand5(c.g >> 3u), Expand5(c.b >> 3u), 255u);
    return uvec4((c.rgb >> 4u) * 17u, Expand3(c.a >> 5u));
#elif FORMAT == 8
    return uvec4(z >> 16u, (z >> 8u) & 255u, z & 255u, 255u); // Z24X8
#else
#if GAMMA
    c.rgb = uvec4(pow(vec4(c) / 255.0, vec4(1.0 / uGamma)) * 255.0 + 0.5).rgb;
#endif
    return c;                                                 // RGBA8, the display copy
#endif
}

void main()
{
    ivec2 d = ivec2(gl_FragCoord.xy);
    uvec4 c = uvec4(0u);
    uint z = 0u;
#if HALVE
    ivec2 s = uSrc.xy + d * 2;
#if FORMAT == 3 || FORMAT == 8
    z = (Depth(s) + Depth(s + ivec2(1, 0)) + Depth(s + ivec2(0, 1)) + Depth(s + ivec2(1, 1))) >> 2u;
#else
    c = (Filtered(s) + Filtered(s + ivec2(1, 0)) + Filtered(s + ivec2(0, 1)) + Filtered(s + ivec2(1, 1))) >> 2u;
#endif
#else
    ivec2 s = uSrc.xy + ivec2(d.x, (d.y * uRowStep) >> 8);
#if FORMAT == 3 || FORMAT == 8
    z = Depth(s);
#else
    c = Filtered(s);
#endif
#endif
    oColour = vec4(Convert(c, z)) / 255.0;
}
)";

// The shader's conversion for a copy format (0: the display copy).
int CopyFormatCode(u32 format)
{
    switch (format)
    {
        case GX_TF_I8:
            return 1;
        case GX_CTF_A8:
            return 2;
        case GX_TF_Z8:
            return 3;
        case GX_TF_IA8:
            return 4;
        case GX_TF_RGB565:
            return 5;
        case GX_TF_RGB5A3:
            return 6;
        case GX_TF_RGBA8:
            return 7;
        case GX_TF_Z24X8:
            return 8;
        default:
            return 0;
    }
}

// One copy set-up: the format's conversion and which of the filter, the halving, the gamma and
// the opaque alpha it takes.
struct CopySetup
{
    int format = 0; // see CopyFormatCode
    bool filter = false;
    bool halve = false;
    bool gamma = false;
    bool alphaOpaque = false;

    u32 Code() const
    {
        return u32(format) | (filter ? 1u << 8 : 0) | (halve ? 1u << 9 : 0) | (gamma ? 1u << 10 : 0) |
               (alphaOpaque ? 1u << 11 : 0);
    }
};

struct CopyProgram
{
    GLuint program = 0;
    GLint src = -1, rowStep = -1, filter = -1, gamma = -1;
};

// The copy programs, made on first use of their set-up, and the scratch objects they share.
struct CopyPrograms
{
    std::map<u32, CopyProgram> made; // by CopySetup::Code; a set-up the driver refused keeps 0
    GLuint vertexArray = 0;
    GLuint framebuffer = 0; // scratch, its colour attachment set per copy

    bool MakeShared()
    {
        if (!vertexArray)
        {
            glGenVertexArrays(1, &vertexArray);
            glGenFramebuffers(1, &framebuffer);
        }
        return vertexArray != 0 && framebuffer != 0;
    }

    const CopyProgram *For(const CopySetup &setup)
    {
        if (!MakeShared())
            return nullptr;
        auto found = made.find(setup.Code());
        if (found != made.end())
            return found->second.program ? &found->second : nullptr;
        CopyProgram &p = made[setup.Code()];
        char defines[160];
        std::snprintf(defines, sizeof(defines),
                      "#version 330 core\n#define FORMAT %d\n#define FILTER %d\n#define HALVE %d\n#define GAMMA %d\n"
                      "#define ALPHA_OPAQUE %d\n",
                      setup.format, setup.filter ? 1 : 0, setup.halve ? 1 : 0, setup.gamma ? 1 : 0,
                      setup.alphaOpaque ? 1 : 0);
        std::string fragment = std::string(defines) + kCopyFragmentShader;
        GLuint program = HostGLLinkProgram(kCopyVertexShader, fragment.c_str(), "GX: copy");
        if (!program)
            return nullptr;
        p.program = program;
        p.src = glGetUniformLocation(program, "uSrc");
        p.rowStep = glGetUniformLocation(program, "uRowStep");
        p.filter = glGetUniformLocation(program, "uFilter");
        p.gamma = glGetUniformLocation(program, "uGamma");
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uColour"), 0);
        glUniform1i(glGetUniformLocation(program, "uDepth"), 1);
        return &p;
    }
};

// The copy program's arithmetic on the host, for the colour formats: a software rasteriser runs
// it faster here than as a program over every destination pixel. src holds the source rectangle
// (srcWidth x srcHeight, top row first), out the width x rows destination.
class HostCopy
{
  public:
    // rows: room for two source rows.
    HostCopy(const HostGXBackend::CopyJob &job, const CopySetup &setup, const u8 *src, u8 *rows)
        : m_job(job), m_setup(setup), m_src(src), m_rowBytes(size_t(job.srcWidth) * 4),
          m_rows{rows, rows + size_t(job.srcWidth) * 4}
    {
    }

    void Run(int width, u8 *out)
    {
        const int last = m_job.srcWidth - 1;
        for (int y = 0; y < m_job.rows; ++y)
        {
            u8 *row = out + size_t(y) * width * 4;
            if (m_setup.halve)
            {
                const u8 *a = Filtered(2 * y, m_rows[0]);
                const u8 *b = Filtered(2 * y + 1, m_rows[1]);
                // Pairs of columns inside the source, then the ones the right edge repeats in.
                const int inside = std::min(width, m_job.srcWidth / 2);
                HalvePairs(row, a, b, inside);
                for (int x = inside; x < width; ++x)
                {
                    const size_t l = size_t(std::min(2 * x, last)) * 4;
                    const size_t r = size_t(std::min(2 * x + 1, last)) * 4;
                    for (int c = 0; c < 4; ++c)
                        row[x * 4 + c] = u8((a[l + c] + a[r + c] + b[l + c] + b[r + c]) >> 2);
                }
            }
            else
            {
                const int sy = (y * int(m_job.rowStep)) >> 8;
                const int inside = std::min(width, m_job.srcWidth);
                // A row as wide as the source or wider takes the filtered pixels in place.
                const u8 *a = Filtered(sy, width >= m_job.srcWidth ? row : m_rows[0]);
                if (a != row)
                    std::memcpy(row, a, size_t(inside) * 4);
                for (int x = inside; x < width; ++x)
                    std::memcpy(row + x * 4, row + size_t(last) * 4, 4);
            }
            Convert(row, width);
        }
    }

  private:
    const u8 *Row(int y) const
    {
        y = std::clamp(y, 0, m_job.srcHeight - 1);
        return m_src + size_t(y) * m_rowBytes;
    }

    // Source row y through the vertical filter (rows outside the rectangle read as its edge),
    // alpha as 255 when the EFB keeps none: in dst, or the source row itself where neither
    // changes it.
    const u8 *Filtered(int y, u8 *dst) const
    {
        if (!m_setup.filter && !m_setup.alphaOpaque)
            return Row(y);
        if (!m_setup.filter)
            std::memcpy(dst, Row(y), m_rowBytes);
        else
        {
            MixRows(dst, Row(y - 1), Row(y), Row(y + 1), m_rowBytes, m_job.filter);
        }
        if (m_setup.alphaOpaque)
        {
            const u32 sum = m_setup.filter ? 255 * (m_job.filter[0] + m_job.filter[1] + m_job.filter[2]) >> 6 : 255;
            SetAlpha(dst, m_rowBytes / 4, u8(std::min(sum, 255u)));
        }
        return dst;
    }

    // out's pixels as the means of column pairs of rows a and b, each channel's sum of four
    // truncated.
    static void HalvePairs(u8 *__restrict out, const u8 *__restrict a, const u8 *__restrict b, int pixels)
    {
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (; x + 2 <= pixels; x += 2)
        {
            const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + size_t(x) * 8));
            const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + size_t(x) * 8));
            // Source pixels 0 and 1, then 2 and 3, as 16-bit channels of both rows summed.
            const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(ra, zero), _mm_unpacklo_epi8(rb, zero));
            const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(ra, zero), _mm_unpackhi_epi8(rb, zero));
            const __m128i sums = _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)),
                                                    _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
            const __m128i mean = _mm_srli_epi16(sums, 2);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + size_t(x) * 4), _mm_packus_epi16(mean, mean));
        }
#endif
        for (; x < pixels; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const size_t l = size_t(x) * 8 + c;
                out[x * 4 + c] = u8((a[l] + a[l + 4] + b[l] + b[l + 4]) >> 2);
            }
    }

    static void SetAlpha(u8 *p, size_t pixels, u8 alpha)
    {
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
        const __m128i put = _mm_set1_epi32(int(u32(alpha) << 24));
        for (; i + 4 <= pixels; i += 4)
        {
            __m128i *at = reinterpret_cast<__m128i *>(p + i * 4);
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), keep), put));
        }
#endif
        for (; i < pixels; ++i)
            p[i * 4 + 3] = alpha;
    }

    // Each pixel's intensity in all four channels (I8).
    static void ToIntensity(u8 *p, size_t pixels)
    {
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i weights = _mm_setr_epi16(77, 150, 29, 0, 77, 150, 29, 0);
        const __m128i half = _mm_set1_epi32(128);
        for (; i + 4 <= pixels; i += 4)
        {
            __m128i *at = reinterpret_cast<__m128i *>(p + i * 4);
            const __m128i v = _mm_loadu_si128(at);
            // 77 r + 150 g and 29 b for each pixel, then their sum in both of its lanes.
            __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weights);
            __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weights);
            lo = _mm_add_epi32(lo, _mm_shuffle_epi32(lo, _MM_SHUFFLE(2, 3, 0, 1)));
            hi = _mm_add_epi32(hi, _mm_shuffle_epi32(hi, _MM_SHUFFLE(2, 3, 0, 1)));
            lo = _mm_srli_epi32(_mm_add_epi32(lo, half), 8);
            hi = _mm_srli_epi32(_mm_add_epi32(hi, half), 8);
            // Lanes hold i0 i0 i1 i1 and i2 i2 i3 i3: to bytes, then each byte doubled.
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), zero);
            _mm_storeu_si128(at, _mm_unpacklo_epi8(bytes, bytes));
        }
#endif
        for (; i < pixels; ++i)
        {
            u8 *q = p + i * 4;
            q[0] = q[1] = q[2] = q[3] = Intensity(q);
        }
    }

    // Blocks of a fixed length, which the compiler turns into vector code; in 16 bits when the
    // weights' sum lets no sum of a byte's products overflow them.
    static void MixRows(u8 *__restrict dst, const u8 *__restrict a, const u8 *__restrict b, const u8 *__restrict c,
                        size_t bytes, const u8 (&weight)[3])
    {
        if (u32(weight[0]) + weight[1] + weight[2] <= 0xFFFF / 255)
            MixRowsIn<u16>(dst, a, b, c, bytes, weight);
        else
            MixRowsIn<u32>(dst, a, b, c, bytes, weight);
    }

    template <typename Sum>
    static void MixRowsIn(u8 *__restrict dst, const u8 *__restrict a, const u8 *__restrict b, const u8 *__restrict c,
                          size_t bytes, const u8 (&weight)[3])
    {
        const Sum w0 = weight[0], w1 = weight[1], w2 = weight[2];
        size_t i = 0;
#if defined(__SSE2__)
        if constexpr (sizeof(Sum) == 2)
        {
            // Eight 16-bit sums a half: the weights' bound keeps each below 65,536, and the pack's
            // saturation is the clamp to 255.
            const __m128i zero = _mm_setzero_si128();
            const __m128i m0 = _mm_set1_epi16(short(w0)), m1 = _mm_set1_epi16(short(w1));
            const __m128i m2 = _mm_set1_epi16(short(w2));
            auto half = [&](__m128i x, __m128i y, __m128i z)
            {
                const __m128i xy = _mm_add_epi16(_mm_mullo_epi16(x, m0), _mm_mullo_epi16(y, m1));
                return _mm_srli_epi16(_mm_add_epi16(xy, _mm_mullo_epi16(z, m2)), 6);
            };
            for (; i + 16 <= bytes; i += 16)
            {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
                const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
                const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
                const __m128i lo =
                    half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero), _mm_unpacklo_epi8(z, zero));
                const __m128i hi =
                    half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero), _mm_unpackhi_epi8(z, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_packus_epi16(lo, hi));
            }
        }
#endif
        for (; i + 16 <= bytes; i += 16)
            for (size_t k = i; k < i + 16; ++k)
                dst[k] = u8(std::min<Sum>(Sum(Sum(Sum(a[k] * w0) + Sum(b[k] * w1) + Sum(c[k] * w2)) >> 6), 255));
        for (; i < bytes; ++i)
            dst[i] = u8(std::min<Sum>(Sum(Sum(Sum(a[i] * w0) + Sum(b[i] * w1) + Sum(c[i] * w2)) >> 6), 255));
    }

    static u8 Expand5(u32 v) { return u8((v << 3) | (v >> 2)); }
    static u8 Expand6(u32 v) { return u8((v << 2) | (v >> 4)); }
    static u8 Expand3(u32 v) { return u8((v << 5) | (v << 2) | (v >> 1)); }

    static u8 Intensity(const u8 *p) { return u8((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8); }

    // The format's values as the texture unit decodes them (see the copy program's Convert).
    void Convert(u8 *p, int width) const
    {
        u8 *end = p + size_t(width) * 4;
        switch (m_setup.format)
        {
            case 1: // I8
                ToIntensity(p, size_t(width));
                break;
            case 2: // A8
                for (; p != end; p += 4)
                    p[0] = p[1] = p[2] = p[3];
                break;
            case 4: // IA8
                for (; p != end; p += 4)
                    p[0] = p[1] = p[2] = Intensity(p);
                break;
            case 5: // RGB565
                for (; p != end; p += 4)
                {
                    p[0] = Expand5(p[0] >> 3);
                    p[1] = Expand6(p[1] >> 2);
                    p[2] = Expand5(p[2] >> 3);
                    p[3] = 255;
                }
                break;
            case 6: // RGB5A3
                for (; p != end; p += 4)
                {
                    if ((p[3] >> 5) == 7)
                    {
                        p[0] = Expand5(p[0] >> 3);
                        p[1] = Expand5(p[1] >> 3);
                        p[2] = Expand5(p[2] >> 3);
                        p[3] = 255;
                    }
                    else
                    {
                        p[0] = u8((p[0] >> 4) * 17);
                        p[1] = u8((p[1] >> 4) * 17);
                        p[2] = u8((p[2] >> 4) * 17);
                        p[3] = Expand3(p[3] >> 5);
                    }
                }
                break;
            default: // RGBA8 and the display copy keep the pixels
                break;
        }
    }

    const HostGXBackend::CopyJob &m_job;
    const CopySetup &m_setup;
    const u8 *m_src;
    size_t m_rowBytes;
    u8 *m_rows[2];
};

bool SoftwareRasteriser()
{
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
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

void SetCapability(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// The raster state of the record as GL state, set whole at each draw. replaces: every pixel the
// draw writes takes its own colour, which the blend would give as it stands.
void ApplyRaster(const GXState &state, bool floatViewport, bool replaces)
{
    const GXState::Raster &r = state.raster;
    SetCapability(GL_CULL_FACE, r.cullMode != 0);
    if (r.cullMode != 0)
    {
        glCullFace(CullFace(r.cullMode));
        glFrontFace(GL_CCW);
    }
    // With the compare off the hardware writes no depth either, whatever the update flag says; a
    // compare that always passes and writes nothing is left to GL as no depth test, so that the
    // driver reads no depth for it.
    const bool writes = r.depthTest && r.depthUpdate;
    SetCapability(GL_DEPTH_TEST, r.depthTest && (writes || (r.depthFunc & 7) != GX_ALWAYS));
    glDepthFunc(r.depthTest ? GLenum(GL_NEVER + (r.depthFunc & 7)) : GL_ALWAYS);
    glDepthMask(writes ? GL_TRUE : GL_FALSE);
    GLboolean colour = r.colourUpdate ? GL_TRUE : GL_FALSE;
    glColorMask(colour, colour, colour, r.alphaUpdate ? GL_TRUE : GL_FALSE);
    // Each switch set once to where it ends: GL takes a set to the value in force as no change,
    // while an enable undone and done again makes the driver work out its blend state anew.
    const bool blend = (r.blendMode == 1 && !replaces) || r.blendMode == 3;
    SetCapability(GL_COLOR_LOGIC_OP, r.blendMode == 2);
    SetCapability(GL_BLEND, blend);
    switch (r.blendMode)
    {
    case 1: // GX_BM_BLEND
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(BlendFactor(r.blendSrc, true), BlendFactor(r.blendDst, false));
        break;
    case 2: // GX_BM_LOGIC: the console's operations are GL's, in the same order
        glLogicOp(GLenum(GL_CLEAR + (r.logicOp & 15)));
        break;
    case 3: // GX_BM_SUBTRACT: destination - source
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    default:
        break;
    }
    SetCapability(GL_DITHER, r.dither);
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
    struct DrawRun;

  public:
    GLBackend(HostGLPresent present, bool displayTaken) : m_present(std::move(present)), m_displayTaken(displayTaken)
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
        IssueRun();
        if (!drawing)
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, m_efb.framebuffer);
        ClearBound(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f, double(z & kHostGXMaxZ) / kHostGXMaxZ,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    void Draw(const HostGXBatch &batch) override
    {
        ++counts.draws;
        counts.vertices += batch.count;
        if (batch.count == 0 || !drawing)
            return;
        if (m_run.Joins(batch))
        {
            counts.leftOut += m_run.Add(batch);
            return;
        }
        bool inner = m_run.open && DrawsInside(batch);
        if (inner)
            IssueOuterDepth();
        else
            IssueRun();
        glBindFramebuffer(GL_FRAMEBUFFER, m_efb.framebuffer);
        bool fetched = false, depthOnly = false, replaces = false, culls = false, fogless = false;
        bool bound = HostGXCombinerBind(batch.present, &batch, &fetched, &depthOnly, &replaces, &culls, &fogless);
        if (inner && (!bound || !replaces))
        {
            // The outer pass's colour goes in now, where it passed, and this draw as it stands.
            FinishOuter();
            inner = false;
            bound = HostGXCombinerBind(batch.present, &batch, &fetched, &depthOnly, &replaces, &culls, &fogless);
        }
        if (!bound)
            return;
        ApplyRaster(HostGXState(), m_floatViewport, replaces);
        if (depthOnly)
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        if (inner)
        {
            // Where this pass writes, the outer pass's colour is written over: its mark is cleared.
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_ALWAYS, 0, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        }
        BindVertices(batch);
        // Every triangle is drawn where samples are counted or stencil marks made.
        counts.leftOut += m_run.Open(batch, fetched, culls && !inner && !m_metricOn);
        m_run.inner = inner;
        m_run.fogless = fogless;
        m_run.depthOnly = depthOnly;
        m_run.replaces = replaces;
        // The pixel metric counts each primitive as it is drawn.
        if (m_metricOn)
            IssueRun();
    }

    // Issues the primitives held back; anything else that uses GL calls it first.
    void IssueRun()
    {
        if (!m_run.open)
            return;
        m_run.open = false;
        Issue(m_run);
        if (m_run.inner)
            FinishOuter();
    }

    void Issue(DrawRun &run)
    {
        const u32 count = u32(run.vertices.size());
        if (count == 0)
            return; // every triangle left out
        const GLint base = StreamVertices(run.vertices.data(), count);
        const bool top = run.state.raster.depthBeforeTexture != 0;
        ++m_drawCalls;
        if (run.primitive == GX_QUADS)
        {
            const u32 quads = count / 4;
            BindQuadIndices(quads);
            MetricDraw(
                [quads, base]
                {
                    glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr, base);
                },
                top);
            return;
        }
        const GLenum mode = DrawMode(run.primitive);
        if (run.counts.size() == 1 || DrawRun::Joinable(run.primitive))
        {
            MetricDraw([mode, base, count] { glDrawArrays(mode, base, GLsizei(count)); }, top);
            return;
        }
        for (GLint &first : run.firsts)
            first += base;
        MetricDraw([&run, mode]
                   { glMultiDrawArrays(mode, run.firsts.data(), run.counts.data(), GLsizei(run.counts.size())); },
                   top);
        for (GLint &first : run.firsts)
            first -= base;
    }

    // Whether the batch begins a pass drawn again nearer inside the run held back (the outer
    // pass): the outer's first primitive under its position matrix scaled about the eye by a
    // factor below one, with the same projection, viewport and scissor, so that it covers the
    // outer pass's pixels again. The outer's colour is then drawn only where the inner pass does
    // not write, after it: first the outer's depth alone, marking the stencil where it passes;
    // then the inner pass as it is, clearing the mark where it writes; then the outer's colour
    // where the mark is left, compared equal to the depth it wrote. Exact when every pixel either
    // pass writes takes its own colour whatever lay beneath (the inner's known once it is bound:
    // else the outer's colour goes in at once), the inner writes every channel the outer does, and
    // the outer compares less-or-equal and writes its depth: the depth buffer sees the same writes
    // in the same order, where the inner pass writes its colour is the last, and elsewhere the
    // outer's last fragment at its nearest depth is the one that ends there either way.
    bool DrawsInside(const HostGXBatch &batch)
    {
        const DrawRun &outer = m_run;
        const GXState &now = HostGXState();
        const GXState &was = outer.state;
        const u32 matrixIndex = 1u << kHostGXAttribPosMtxIdx;
        // An inner pass waiting to give the outer one its colour is no outer pass itself.
        if (m_metricOn || outer.inner || outer.alone || outer.depthOnly || !outer.replaces || outer.cullsUnlit ||
            batch.primitive != outer.primitive || batch.present != outer.present || (batch.present & matrixIndex) ||
            outer.counts.empty() || u32(outer.counts[0]) != batch.count ||
            std::memcmp(outer.vertices.data(), batch.vertices, sizeof(HostGXVertex) * batch.count) != 0)
            return false;
        const GXState::Raster &r = was.raster;
        if (!r.depthTest || !r.depthUpdate || r.depthFunc != GX_LEQUAL)
            return false;
        const GXState::Raster &in = now.raster;
        if ((r.colourUpdate && !in.colourUpdate) || (r.alphaUpdate && !in.alphaUpdate))
            return false;
        if (std::memcmp(was.matrices.projection, now.matrices.projection, sizeof(now.matrices.projection)) != 0 ||
            was.matrices.orthographic != now.matrices.orthographic ||
            std::memcmp(was.matrices.viewport, now.matrices.viewport, sizeof(now.matrices.viewport)) != 0 ||
            std::memcmp(r.scissor, in.scissor, sizeof(in.scissor)) != 0 ||
            !ScaledDown(was.matrices.pos[was.matrices.currentPosMtx / 3 % 10],
                        now.matrices.pos[now.matrices.currentPosMtx / 3 % 10]))
            return false;
        // The outer pass's textures as it drew them: nothing invalidated or loaded into the
        // palettes since, and none of them indexed.
        const HostGXTextureState &textures = HostGXGetTextureState();
        if (textures.invalidates != outer.invalidates || textures.tlutLoads != outer.tlutLoads)
            return false;
        for (int m = 0; m < GX_MAX_TEXMAP; ++m)
            if (outer.mapLoaded[m] && (outer.maps[m].flags & kHostGXTexColourIndexed))
                return false;
        return true;
    }

    // Whether inner is outer times one factor in (0, 1), up to rounding: the same rays from the eye.
    static bool ScaledDown(const float (&outer)[3][4], const float (&inner)[3][4])
    {
        int row = 0, column = 0;
        float largest = 0.0f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (std::fabs(outer[i][j]) > largest)
                {
                    largest = std::fabs(outer[i][j]);
                    row = i;
                    column = j;
                }
        if (!(largest > 0.0f))
            return false;
        const float factor = inner[row][column] / outer[row][column];
        if (!(factor > 0.0f && factor < 0.999f))
            return false;
        const float tolerance = largest * 1e-5f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                if (!(std::fabs(inner[i][j] - outer[i][j] * factor) <= tolerance))
                    return false;
        return true;
    }

    // The held-back run's state and maps put in place of the current ones while it lives.
    class AsOuter
    {
      public:
        explicit AsOuter(DrawRun &run) : m_run(run)
        {
            m_kept = HostGXState();
            HostGXState() = run.state;
            HostGXSwapMaps(run.maps, run.mapLoaded, &run.invalidates);
        }
        ~AsOuter()
        {
            HostGXSwapMaps(m_run.maps, m_run.mapLoaded, &m_run.invalidates);
            HostGXState() = m_kept;
        }
        AsOuter(const AsOuter &) = delete;
        AsOuter &operator=(const AsOuter &) = delete;

      private:
        DrawRun &m_run;
        GXState m_kept;
    };

    // The outer pass's depth, with its own program and state still bound, its colour masked and
    // its pixels marked; the run is kept for its colour. A mark left from an earlier pair marks a
    // pixel the outer pass did not pass at, whose depth its fragments then do not equal.
    void IssueOuterDepth()
    {
        m_run.open = false;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        Issue(m_run);
        std::swap(m_run, m_outer);
    }

    // The outer pass's colour where its mark is left, at the depth it wrote there.
    void FinishOuter()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_efb.framebuffer);
        bool bound = false;
        {
            AsOuter swap(m_outer);
            bound = HostGXCombinerBind(m_outer.present);
            ApplyRaster(HostGXState(), m_floatViewport, m_outer.replaces);
        }
        if (bound)
        {
            glDepthMask(GL_FALSE);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_EQUAL);
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            BindVertices(HostGXBatch{m_outer.primitive, nullptr, 0, m_outer.present});
            Issue(m_outer);
        }
        glDisable(GL_STENCIL_TEST);
    }

    u32 DrawCalls() const { return m_drawCalls; }

    bool ReadEFB(int x, int y, int width, int height, u8 *rgba) override
    {
        ++counts.reads;
        IssueRun();
        if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_efb.width || y + height > m_efb.height)
            return false;
        return ReadBound(m_efb.framebuffer, x, y, width, height, rgba);
    }

    bool ReadDisplayBuffer(const void *xfb, int width, int height, u8 *rgba) override
    {
        ++counts.reads;
        IssueRun();
        const HostGLTarget *target = ShownDisplayBuffer(xfb, width, height);
        return target && ReadBound(target->framebuffer, 0, 0, width, height, rgba);
    }

    void Show(const void *xfb, int width, int height, bool black) override
    {
        ++counts.shows;
        IssueRun();
        // Without a window nothing is shown: a copy waiting for its display buffer waits on.
        if (!m_present)
            return;
        const HostGLTarget *target = ShownDisplayBuffer(xfb, width, height);
        if (target)
            m_present(*target, black);
    }

    u64 InsertFence() override
    {
        ++counts.fences;
        IssueRun();
        return reinterpret_cast<u64>(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    }

    bool FencePassed(u64 fence) override { return WaitFence(fence, 0); }

    bool WaitFence(u64 fence, u32 timeoutMs) override
    {
        IssueRun();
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
        IssueRun();
        glFlush();
    }

    const HostGLTarget &EFB() const { return m_efb; }
    bool &HostCopies() { return m_hostCopies; }

    const HostGLTarget *DisplayBuffer(const void *xfb, int width, int height)
    {
        if (width <= 0 || height <= 0)
            return nullptr;
        HostGLTarget &target = m_displayBuffers[xfb];
        if (target.framebuffer && (target.width != width || target.height != height))
        {
            FreeTarget(&target);
            m_pendingDisplays.erase(xfb); // what it waited to fill is gone
        }
        if (!target.framebuffer)
        {
            MakeTarget(&target, width, height, false);
            ClearBound(0, 0, 0, 1, 1.0, GL_COLOR_BUFFER_BIT);
        }
        return &target;
    }

    // The display buffer as it is read or shown: with the copy that waited for it put in.
    const HostGLTarget *ShownDisplayBuffer(const void *xfb, int width, int height)
    {
        const HostGLTarget *target = DisplayBuffer(xfb, width, height);
        auto waiting = m_pendingDisplays.find(xfb);
        if (target && waiting != m_pendingDisplays.end() && waiting->second.pending)
        {
            HostGLSavedState saved(HostGLSavedState::kTextureUnits);
            FinishDisplay(waiting->second, target->colour);
        }
        return target;
    }

    void CopyDisplay(const void *xfb, const CopyJob &job) override
    {
        ++copyCounts.displayCopies;
        IssueRun();
        const HostGLTarget *target = DisplayBuffer(xfb, job.dstWidth, job.dstHeight);
        if (!target)
            return;
        m_undrawnDisplays[xfb] = !drawing;
        if (drawing)
            RunCopy(target->framebuffer, target->colour, job, &m_pendingDisplays[xfb]);
    }

    bool DisplayBufferDrawn(const void *xfb) const override
    {
        auto found = m_undrawnDisplays.find(xfb);
        return found == m_undrawnDisplays.end() || !found->second;
    }

    u32 CopyTexture(u32 texture, const CopyJob &job) override
    {
        ++copyCounts.textureCopies;
        IssueRun();
        if (texture && !HasSize(texture, job.dstWidth, job.dstHeight))
        {
            FreeCopyTexture(texture);
            texture = 0;
        }
        if (!texture)
            texture = MakeCopyTexture(job.dstWidth, job.dstHeight);
        if (!texture || !drawing || !m_copy.MakeShared())
            return texture;
        HostGLSavedState saved(HostGLSavedState::kTextureUnits);
        glBindFramebuffer(GL_FRAMEBUFFER, m_copy.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        RunCopy(m_copy.framebuffer, texture, job);
        glBindFramebuffer(GL_FRAMEBUFFER, m_copy.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        return texture;
    }

    bool ReadCopyTexture(u32 texture, int width, int height, u8 *rgba) override
    {
        ++copyCounts.copyReads;
        IssueRun();
        if (!texture || !HasSize(texture, width, height) || !m_copy.MakeShared())
            return false;
        HostGLSavedState saved(HostGLSavedState::kTextureUnits);
        glBindFramebuffer(GL_FRAMEBUFFER, m_copy.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        bool ok = ReadBound(m_copy.framebuffer, 0, 0, width, height, rgba);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        return ok;
    }

    void FreeCopyTexture(u32 texture) override
    {
        IssueRun();
        GLuint name = texture;
        if (name)
            glDeleteTextures(1, &name);
    }

    void BeginPixMetric() override
    {
        ++copyCounts.metricClears;
        IssueRun();
        DropMetricQueries();
        m_metricOn = true;
    }

    void EndPixMetric() override
    {
        IssueRun();
        m_metricOn = false;
        DropMetricQueries();
    }

    bool ReadPixMetric(PixMetric *metric) override
    {
        ++copyCounts.metricReads;
        IssueRun();
        // A frame that is not drawn counts nothing: its readers see the last drawn frame's counts.
        if (!drawing)
        {
            *metric = m_lastMetric;
            return true;
        }
        u64 sums[4] = {}; // top in, top out, bottom in, bottom out
        for (const MetricQuery &q : m_metricQueries)
        {
            for (int k = 0; k < 2; ++k)
            {
                GLuint samples = 0;
                glGetQueryObjectuiv(q.names[k], GL_QUERY_RESULT, &samples);
                sums[(q.top ? 0 : 2) + k] += samples;
            }
        }
        auto clamp = [](u64 v) { return u32(v > 0xFFFFFFFFu ? 0xFFFFFFFFu : v); };
        *metric = PixMetric{clamp(sums[0]), clamp(sums[1]), clamp(sums[2]), clamp(sums[3])};
        m_lastMetric = *metric;
        return true;
    }

    // Issues a draw; while the pixel metric counts, the draw is counted as it is drawn and then
    // issued again with the depth test off and writes masked to count the pixels entering it.
    void MetricDraw(const std::function<void()> &issue, bool top)
    {
        if (!m_metricOn)
        {
            issue();
            return;
        }
        GLuint queries[2] = {};
        glGenQueries(2, queries);
        glBeginQuery(GL_SAMPLES_PASSED, queries[1]);
        issue();
        glEndQuery(GL_SAMPLES_PASSED);
        GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
        GLboolean colourMask[4];
        GLboolean depthMask;
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glDisable(GL_DEPTH_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glBeginQuery(GL_SAMPLES_PASSED, queries[0]);
        issue();
        glEndQuery(GL_SAMPLES_PASSED);
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        glDepthMask(depthMask);
        m_metricQueries.push_back(MetricQuery{{queries[0], queries[1]}, top});
    }

  private:
    // A display copy run on the host: the EFB's pixels as it read them, filtered into the display
    // buffer only once that is read or shown, so that a frame nobody looks at (headless, between
    // screenshots) costs the read alone.
    struct PendingDisplay
    {
        CopyJob job{};
        CopySetup setup;
        int width = 0;
        std::vector<u8, HostAllocator<u8>> source;
        bool pending = false;
    };

    // Runs the copy program into the bound-to-be frame buffer, then clears the source if asked.
    // display: the display buffer's waiting copy, null for a texture copy.
    void RunCopy(GLuint framebuffer, GLuint texture, const CopyJob &job, PendingDisplay *display = nullptr)
    {
        if (job.rows <= 0 || job.srcWidth <= 0 || job.srcHeight <= 0)
            return;
        CopySetup setup;
        setup.format = job.format == kDisplayFormat ? 0 : CopyFormatCode(job.format);
        // Weights of 0, 64 and 0 give every row as it stands.
        setup.filter = job.filterOn && !(job.filter[0] == 0 && job.filter[1] == 64 && job.filter[2] == 0);
        setup.halve = job.halve;
        setup.gamma = setup.format == 0 && job.gamma != 1.0f;
        setup.alphaOpaque = job.alphaOpaque;
        int width = job.format == kDisplayFormat && job.srcWidth < job.dstWidth ? job.srcWidth : job.dstWidth;
        // An RGBA8 copy that keeps every pixel as it stands is the EFB's own bytes: no program. Its
        // alpha made opaque costs a software rasteriser a masked clear drawn over every pixel, more
        // than the host's pass over the bytes read.
        bool plain = (setup.format == 0 || setup.format == 7) && !setup.filter && !setup.halve && !setup.gamma &&
                     job.rowStep == 256 && width <= job.srcWidth && job.rows <= job.srcHeight &&
                     !(setup.alphaOpaque && m_hostCopies);
        // Depth formats and gamma read as floats: those stay with the program.
        bool host = !plain && m_hostCopies && setup.format != 3 && setup.format != 8 && !setup.gamma;
        const CopyProgram *program = plain || host ? nullptr : m_copy.For(setup);
        if (!plain && !host && !program)
            return;
        HostGLSavedState saved(HostGLSavedState::kTextureUnits);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, job.rows);
        HostGLPlainWrites();
        if (!display || m_displayTaken)
        {
            // A waiting copy goes in first unless this one covers all it would have written.
            if (display && display->pending &&
                !(host && width >= display->width && job.rows >= display->job.rows))
                FinishDisplay(*display, texture);
            if (plain)
                CopyPlain(framebuffer, job, width);
            else if (host && display)
                ReadForDisplay(*display, job, setup, width);
            else if (host)
                CopyOnHost(texture, job, setup, width);
            else
                DrawCopy(*program, job);
        }
        if (job.clear)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, m_efb.framebuffer);
            glEnable(GL_SCISSOR_TEST);
            glScissor(job.srcX, job.srcY, job.srcWidth, job.srcHeight);
            glColorMask(job.clearRGB, job.clearRGB, job.clearRGB, job.clearAlpha);
            glDepthMask(job.clearDepth);
            const GXColor &c = job.clearColour;
            glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
            glClearDepth(double(job.clearZ & kHostGXMaxZ) / kHostGXMaxZ);
            // The stencil goes with the depth: a clear of the depth alone would keep the stencil
            // bits packed beside it, pixel by pixel.
            glClearStencil(0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (job.clearDepth ? GL_STENCIL_BUFFER_BIT : 0));
        }
    }

    // The EFB rectangle's pixels into the bound frame buffer's top left, alpha as 255 when the
    // EFB keeps none.
    void CopyPlain(GLuint framebuffer, const CopyJob &job, int width)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_efb.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glBlitFramebuffer(job.srcX, job.srcY, job.srcX + width, job.srcY + job.rows, 0, 0, width, job.rows,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (!job.alphaOpaque)
            return;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width, job.rows);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
    }

    // A frame's copies come in several sizes: a buffer that shrank for a small one would be filled
    // with zeros again over all it grows by for the next large one, bytes every copy writes first.
    static void AtLeast(std::vector<u8, HostAllocator<u8>> *bytes, size_t size)
    {
        if (bytes->size() < size)
            bytes->resize(size);
    }

    bool ReadSource(const CopyJob &job, std::vector<u8, HostAllocator<u8>> *source)
    {
        AtLeast(source, size_t(job.srcWidth) * job.srcHeight * 4);
        return ReadBound(m_efb.framebuffer, job.srcX, job.srcY, job.srcWidth, job.srcHeight, source->data());
    }

    void CopyOnHost(GLuint texture, const CopyJob &job, const CopySetup &setup, int width)
    {
        if (ReadSource(job, &m_hostSource))
            FinishOnHost(texture, job, setup, width, m_hostSource.data());
    }

    void ReadForDisplay(PendingDisplay &display, const CopyJob &job, const CopySetup &setup, int width)
    {
        display.pending = ReadSource(job, &display.source);
        display.job = job;
        display.setup = setup;
        display.width = width;
    }

    void FinishDisplay(PendingDisplay &display, GLuint texture)
    {
        display.pending = false;
        FinishOnHost(texture, display.job, display.setup, display.width, display.source.data());
    }

    // The host copy of source (the job's rectangle as read) into the texture's top left.
    void FinishOnHost(GLuint texture, const CopyJob &job, const CopySetup &setup, int width, const u8 *source)
    {
        const size_t result = size_t(width) * job.rows * 4;
        AtLeast(&m_hostScratch, result + size_t(job.srcWidth) * 8);
        u8 *scratch = m_hostScratch.data();
        HostCopy(job, setup, source, scratch + result).Run(width, scratch);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, job.rows, GL_RGBA, GL_UNSIGNED_BYTE, scratch);
    }

    void DrawCopy(const CopyProgram &program, const CopyJob &job)
    {
        glUseProgram(program.program);
        glUniform4i(program.src, job.srcX, job.srcY, job.srcWidth, job.srcHeight);
        glUniform1i(program.rowStep, int(job.rowStep));
        glUniform3i(program.filter, job.filter[0], job.filter[1], job.filter[2]);
        glUniform1f(program.gamma, job.gamma);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_efb.colour);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_efb.depth);
        glBindVertexArray(m_copy.vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    GLuint MakeCopyTexture(int width, int height)
    {
        if (width <= 0 || height <= 0)
            return 0;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        return texture;
    }

    static bool HasSize(GLuint texture, int width, int height)
    {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint w = 0;
        GLint h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        return w == width && h == height;
    }

    void DropMetricQueries()
    {
        for (MetricQuery &q : m_metricQueries)
            glDeleteQueries(2, q.names);
        m_metricQueries.clear();
    }

    struct MetricQuery
    {
        GLuint names[2]; // pixels entering, pixels passing
        bool top;        // depth compare before texturing
    };
    CopyPrograms m_copy;
    // On a software rasteriser the colour copies run on the host.
    bool m_hostCopies = SoftwareRasteriser();
    std::vector<u8, HostAllocator<u8>> m_hostSource;  // a texture copy's rectangle as read
    std::vector<u8, HostAllocator<u8>> m_hostScratch; // its result and the filter's rows
    std::map<const void *, PendingDisplay> m_pendingDisplays;
    bool m_metricOn = false;
    PixMetric m_lastMetric{};
    std::vector<MetricQuery> m_metricQueries;

  private:
    // A racing frame's batches take about 8,000 vertices.
    static constexpr u32 kStreamVertices = 16384;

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

    // The vertices appended to the vertex buffer; returns the index of the first there. One buffer
    // takes the frame's runs one after another and is given new storage only when full, since
    // every buffer made or resized costs the driver more than the vertices themselves.
    GLint StreamVertices(const HostGXVertex *vertices, u32 count)
    {
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        if (u64(m_streamUsed) + count > m_streamCapacity)
        {
            // Fresh storage: the draws already issued keep the vertices they were given.
            m_streamCapacity = std::max(m_streamCapacity, count);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(m_streamCapacity) * sizeof(HostGXVertex)), nullptr,
                         GL_STREAM_DRAW);
            m_streamUsed = 0;
        }
        const u32 first = m_streamUsed;
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(size_t(first) * sizeof(HostGXVertex)),
                        GLsizeiptr(size_t(count) * sizeof(HostGXVertex)), vertices);
        m_streamUsed += count;
        return GLint(first);
    }

    // The vertex array, with the attribute locations every vertex program reads that the batch has.
    void BindVertices(const HostGXBatch &batch)
    {
        if (!m_vao)
            MakeVertexArray();
        glBindVertexArray(m_vao);
        if ((batch.present >> m_attribs) != 0 && !m_reportedAttribs)
        {
            m_reportedAttribs = true;
            OSReport("GX: GL takes %u vertex attributes: texture matrix indices of coordinates 4 to 7 dropped\n",
                     m_attribs);
        }
        // The vertex array keeps its enables: only the attributes that came or went change.
        const u32 changed = (batch.present ^ m_enabledAttribs) & ((1u << m_attribs) - 1);
        for (u32 location = 0; location < m_attribs; ++location)
        {
            if (!(changed & (1u << location)))
                continue;
            if (batch.present & (1u << location))
                glEnableVertexAttribArray(location);
            else
                glDisableVertexAttribArray(location);
        }
        m_enabledAttribs ^= changed;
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
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(m_streamCapacity) * sizeof(HostGXVertex)), nullptr,
                     GL_STREAM_DRAW);
        m_streamUsed = 0;
        m_enabledAttribs = 0;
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

    // Consecutive primitives made from the same inputs, held back and issued as one draw (strips,
    // fans and line strips as one multi-draw): a software rasteriser spends more on each draw call
    // than on a small primitive's pixels. Issued in order, so the pixels are those of one draw each.
    struct DrawRun
    {
        bool open = false;
        bool alone = false;      // its program fetches the texels of its one rectangle
        bool depthOnly = false;  // its program writes the depth alone
        bool replaces = false;   // every pixel it writes takes its own colour (HostGXCombinerBind)
        bool inner = false;      // drawn inside the outer pass held back (DrawsInside)
        bool cullsUnlit = false; // leaves out the triangles that write nothing (AddLit)
        bool fogless = false;    // its program was bound without the fog (HostGXFogInert)
        GXPrimitive primitive = GX_TRIANGLES;
        HostGXAttribMask present = 0;
        std::vector<HostGXVertex, HostAllocator<HostGXVertex>> vertices;
        std::vector<GLint, HostAllocator<GLint>> firsts; // each primitive's first vertex in vertices
        std::vector<GLsizei, HostAllocator<GLsizei>> counts;
        std::vector<u8, HostAllocator<u8>> unlit; // AddLit's corners with no channel-0 alpha
        // What the run's GL state was made from: the draw inputs of the state record and the maps.
        GXState state;
        GXTexObj maps[GX_MAX_TEXMAP] = {};
        u8 mapLoaded[GX_MAX_TEXMAP] = {};
        u32 tlutLoads = 0;
        u32 invalidates = 0;

        // Primitives of these kinds follow one another in one list of vertices.
        static bool Joinable(GXPrimitive p)
        {
            return p == GX_QUADS || p == GX_TRIANGLES || p == GX_LINES || p == GX_POINTS;
        }
        static u32 Group(GXPrimitive p)
        {
            switch (p)
            {
            case GX_QUADS:
                return 4;
            case GX_TRIANGLES:
                return 3;
            case GX_LINES:
                return 2;
            default:
                return 1;
            }
        }

        template <typename T>
        static bool Same(const T &a, const T &b)
        {
            return std::memcmp(&a, &b, sizeof(T)) == 0;
        }

        // The state record's groups the combiner and the raster state read; the vertex groups are
        // spent once the batch is made, and the copy groups only copies read.
        static bool SameDrawState(const GXState &a, const GXState &b)
        {
            return Same(a.pixel, b.pixel) && Same(a.raster, b.raster) && Same(a.matrices, b.matrices) &&
                   Same(a.channels, b.channels) && Same(a.lights, b.lights) && Same(a.texGens, b.texGens) &&
                   Same(a.tev, b.tev) && Same(a.indirect, b.indirect) && Same(a.alphaCompare, b.alphaCompare) &&
                   Same(a.fog, b.fog);
        }

        // A map's object as the game loaded it: the cache entry it names is only a hint, found
        // again from the rest.
        static bool SameMap(const GXTexObj &a, const GXTexObj &b)
        {
            return std::memcmp(&a, &b, offsetof(GXTexObj, cacheHandle)) == 0;
        }

        bool Joins(const HostGXBatch &batch) const
        {
            // A rectangle of the same size would fetch through the same program, at its own place.
            if (!open || alone || batch.primitive != primitive || batch.present != present)
                return false;
            // A primitive left short would shift the next one's vertices.
            if (Joinable(primitive) && vertices.size() % Group(primitive) != 0)
                return false;
            const HostGXTextureState &textures = HostGXGetTextureState();
            if (textures.tlutLoads != tlutLoads || textures.invalidates != invalidates ||
                std::memcmp(textures.mapLoaded, mapLoaded, sizeof(mapLoaded)) != 0)
                return false;
            for (int m = 0; m < GX_MAX_TEXMAP; ++m)
                if (mapLoaded[m] && !SameMap(textures.maps[m], maps[m]))
                    return false;
            // A program bound without the fog draws only batches whose fog weighs in nothing.
            return SameDrawState(HostGXState(), state) && (!fogless || HostGXFogInert(batch));
        }

        // Returns the triangles left out.
        u32 Add(const HostGXBatch &batch)
        {
            if (cullsUnlit)
                return AddLit(batch);
            AddPart(batch.vertices, batch.count);
            return 0;
        }

        // Vertices taken as one primitive entry, after the centre of a fan when there is one.
        void AddPart(const HostGXVertex *first, u32 count, const HostGXVertex *centre = nullptr)
        {
            if (count == 0)
                return;
            firsts.push_back(GLint(vertices.size()));
            counts.push_back(GLsizei(count + (centre ? 1 : 0)));
            if (centre)
                vertices.push_back(*centre);
            vertices.insert(vertices.end(), first, first + count);
        }

        // The batch without the triangles that have no channel-0 alpha at any corner, which write
        // nothing (cullsUnlit). Each triangle kept is drawn from the same corners in the same order:
        // a strip is cut into strips that begin at an even triangle of it (the one before the first
        // kept when that is odd, drawn though it writes nothing), a fan into fans about its centre,
        // lists lose whole primitives (a quad kept whole, both its triangles).
        u32 AddLit(const HostGXBatch &batch)
        {
            unlit.resize(batch.count);
            HostGXUnlitCorners(batch, unlit.data());
            const HostGXVertex *v = batch.vertices;
            const u8 *zero = unlit.data();
            const u32 n = batch.count;
            u32 left = 0;
            if (Joinable(primitive))
            {
                const u32 group = Group(primitive);
                u32 from = 0; // the start of the primitives kept in a row
                u32 i = 0;
                for (; i + group <= n; i += group)
                {
                    bool dark = true;
                    for (u32 k = 0; k < group; ++k)
                        dark = dark && zero[i + k];
                    if (dark)
                    {
                        AddPart(v + from, i - from);
                        from = i + group;
                        left += group == 4 ? 2 : 1;
                    }
                }
                AddPart(v + from, i - from);
                return left;
            }
            const bool fan = primitive == GX_TRIANGLEFAN;
            const u32 triangles = n >= 3 ? n - 2 : 0;
            auto dark = [&](u32 t) { return (fan ? zero[0] : zero[t]) && zero[t + 1] && zero[t + 2]; };
            u32 t = 0;
            while (t < triangles)
            {
                if (dark(t))
                {
                    ++t;
                    ++left;
                    continue;
                }
                u32 end = t; // the last kept triangle of this row
                while (end + 1 < triangles && !dark(end + 1))
                    ++end;
                if (fan)
                    AddPart(v + t + 1, end - t + 2, v);
                else
                {
                    const u32 start = t & ~1u;
                    AddPart(v + start, end + 3 - start);
                    left -= t - start; // the even triangle before, drawn after all
                }
                t = end + 1;
            }
            return left;
        }

        // Taken once the combiner has bound the state (its look-up fills the maps' cache hints).
        u32 Open(const HostGXBatch &batch, bool fetched, bool culls)
        {
            open = true;
            cullsUnlit = culls;
            alone = fetched;
            primitive = batch.primitive;
            present = batch.present;
            vertices.clear();
            firsts.clear();
            counts.clear();
            const u32 left = Add(batch);
            state = HostGXState();
            const HostGXTextureState &textures = HostGXGetTextureState();
            std::memcpy(maps, textures.maps, sizeof(maps));
            std::memcpy(mapLoaded, textures.mapLoaded, sizeof(mapLoaded));
            tlutLoads = textures.tlutLoads;
            invalidates = textures.invalidates;
            return left;
        }
    };

    DrawRun m_run;
    DrawRun m_outer;     // the outer pass whose colour waits for the inner one (DrawsInside)
    u32 m_drawCalls = 0; // GL draws issued for primitives

    HostGLPresent m_present;
    // Whether a display buffer is ever read or shown: without, a display copy only clears its source.
    bool m_displayTaken;
    HostGLTarget m_efb;
    std::map<const void *, HostGLTarget> m_displayBuffers;
    std::map<const void *, bool> m_undrawnDisplays; // last copied from a frame not drawn
    // Sub-pixel viewports (the field jitter's half line) where GL has them.
    bool m_floatViewport = HostGLFloatViewports();
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    GLuint m_quadIndices = 0;
    u32 m_quadCapacity = 0;
    u32 m_streamCapacity = kStreamVertices; // vertices the vertex buffer's storage holds
    u32 m_streamUsed = 0;                    // of which the batches since it was given took
    u32 m_enabledAttribs = 0;                // attribute locations the vertex array has enabled
    u32 m_attribs = 0; // vertex attribute locations GL has, at most the ones the layout uses
    bool m_reportedAttribs = false;
};
} // namespace

HostGXBackend *HostGXMakeGLBackend(HostGLPresent present, bool displayTaken)
{
    GLBackend *backend = new GLBackend(std::move(present), displayTaken);
    gInForce = backend;
    return backend;
}

u32 HostGLCompileShader(u32 kind, const char *source, const char *what)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        OSReport("%s shader does not compile: %s\n", what, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

u32 HostGLLiveName(unsigned char (*isName)(unsigned int), int name)
{
    return name && isName(GLuint(name)) ? GLuint(name) : 0;
}

u32 HostGLLinkProgram(const char *vertexSource, const char *fragmentSource, const char *what)
{
    GLuint vs = HostGLCompileShader(GL_VERTEX_SHADER, vertexSource, what);
    GLuint fs = vs ? HostGLCompileShader(GL_FRAGMENT_SHADER, fragmentSource, what) : 0;
    GLuint program = 0;
    if (vs && fs)
    {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            OSReport("%s program does not link\n", what);
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    return program;
}

const HostGLTarget *HostGLEFB()
{
    if (!gInForce || &HostGXGetBackend() != gInForce)
        return nullptr;
    gInForce->IssueRun();
    return &gInForce->EFB();
}

const HostGLTarget *HostGLDisplayBuffer(const void *xfb, int width, int height)
{
    if (!gInForce || &HostGXGetBackend() != gInForce)
        return nullptr;
    gInForce->IssueRun();
    return gInForce->ShownDisplayBuffer(xfb, width, height);
}

bool HostGLSetHostCopies(bool on)
{
    if (!gInForce || &HostGXGetBackend() != gInForce)
        return false;
    gInForce->IssueRun();
    bool was = gInForce->HostCopies();
    gInForce->HostCopies() = on;
    return was;
}

void HostGLMetricDraw(const std::function<void()> &issue)
{
    if (!gInForce || &HostGXGetBackend() != gInForce)
    {
        issue();
        return;
    }
    gInForce->IssueRun();
    gInForce->MetricDraw(issue, HostGXState().raster.depthBeforeTexture != 0);
}

void HostGLIssueDraws()
{
    if (gInForce && &HostGXGetBackend() == gInForce)
        gInForce->IssueRun();
}

u32 HostGLDrawCalls()
{
    return gInForce && &HostGXGetBackend() == gInForce ? gInForce->DrawCalls() : 0;
}
