// The program cache and the draw-time binding: the key of the current state finds (or makes) the
// program, then the values of the state go to its uniforms and the maps it samples are bound.
#include "host/gx_backend_gl.h"
#include "host/gx_combiner.h"
#include "host/gx_combiner_key.h"
#include "host/gx_gl_state.h"
#include "host/gx_raster.h"
#include "host/gx_texture.h"
#include "host/os_report.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace
{
struct Uniforms
{
    GLint mtx, nrm, proj, posIdx, genMtx, post, amb, mat;
    GLint lightClr, lightPos, lightDir, lightA, lightK;
    GLint reg, konst, indMtx, alphaRef, fog, fogColour, zTexBias, fetchOrigin;
};

// A program's uniforms, each with the bytes it was last given kept beside it.
enum Slot
{
    kSlotMtx,
    kSlotNrm,
    kSlotProj,
    kSlotPosIdx,
    kSlotGenMtx,
    kSlotPost,
    kSlotAmb,
    kSlotMat,
    kSlotLightClr,
    kSlotLightPos,
    kSlotLightDir,
    kSlotLightA,
    kSlotLightK,
    kSlotReg,
    kSlotKonst,
    kSlotIndMtx,
    kSlotAlphaRef,
    kSlotFog,
    kSlotFogColour,
    kSlotZTexBias,
    kSlotFetchOrigin,
    kSlots
};

struct Program
{
    GLuint name = 0;
    bool made = false;   // compiled and linked, or refused
    bool failed = false; // the driver refused it; drawn with the fallback
    u8 maps = 0;         // maps sampled, one bit each
    bool table = false;  // reads the indirect lookup table
    Uniforms u{};
    std::vector<u8> given[kSlots]; // each uniform's bytes as last uploaded
};

struct KeyHash
{
    size_t operator()(const HostGXProgramKey &key) const { return HostGXHashProgramKey(key); }
};

struct SamplerState
{
    u8 wrapS = 0xFF, wrapT = 0xFF, minFilter = 0xFF, magFilter = 0xFF;
    u16 minLod = 0, maxLod = 0;
    s16 lodBias = 0;
};

constexpr int kTableWidth = 256;          // every value of the offset's byte
constexpr int kTableRows = 16;            // a row for each stage
constexpr int kTableUnit = GX_MAX_TEXMAP; // the unit after the maps'

// What a row of the lookup table was made from: the texture (a copy from the EFB is made again at
// every draw, as it changes under the same name), its sampling, the matrix rows, the offset's
// bias and its one component. Compared as bytes: zeroed before it is filled.
struct TableRow
{
    GLuint texture;
    u32 version;
    SamplerState sampler;
    u8 column;
    u8 reusable;
    float rows[2][3];
    s32 bias[3];
};

struct Tables
{
    bool on = true; // HostGXSetCombinerTables
    GLuint program = 0;
    GLint uMap = -1, uRows = -1, uBias = -1, uColumn = -1;
    GLuint texture = 0, framebuffer = 0, vertexArray = 0;
    TableRow rows[kTableRows] = {}; // reusable 0: not made
};

struct Cache
{
    std::unordered_map<HostGXProgramKey, Program, KeyHash> programs;
    HostGXProgramKey lastKey{};
    Program *last = nullptr;
    HostGXCombinerStats stats{};
    // GL objects of the context the programs were made on.
    GLuint samplers[GX_MAX_TEXMAP] = {};
    SamplerState samplerState[GX_MAX_TEXMAP];
    GLuint white = 0;
    std::unordered_map<GLuint, u32> textureVersions; // GL texture -> cache entry version uploaded
    Tables tables;
    bool culling = true; // HostGXSetCombinerCulling
    bool glMade = false;
};

Cache &TheCache()
{
    static Cache *cache = new Cache;
    return *cache;
}

bool GLInForce()
{
    return HostGLEFB() != nullptr;
}

GLuint Compile(GLenum type, const std::string &source)
{
    GLuint shader = glCreateShader(type);
    const char *text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        OSReport("GX: combiner: %s shader refused: %s\n", type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void Locate(Program &p)
{
    GLuint n = p.name;
    Uniforms &u = p.u;
    u.mtx = glGetUniformLocation(n, "uMtx");
    u.nrm = glGetUniformLocation(n, "uNrm");
    u.proj = glGetUniformLocation(n, "uProj");
    u.posIdx = glGetUniformLocation(n, "uPosIdx");
    u.genMtx = glGetUniformLocation(n, "uGenMtx");
    u.post = glGetUniformLocation(n, "uPost");
    u.amb = glGetUniformLocation(n, "uAmb");
    u.mat = glGetUniformLocation(n, "uMat");
    u.lightClr = glGetUniformLocation(n, "uLightClr");
    u.lightPos = glGetUniformLocation(n, "uLightPos");
    u.lightDir = glGetUniformLocation(n, "uLightDir");
    u.lightA = glGetUniformLocation(n, "uLightA");
    u.lightK = glGetUniformLocation(n, "uLightK");
    u.reg = glGetUniformLocation(n, "uReg");
    u.konst = glGetUniformLocation(n, "uKonst");
    u.indMtx = glGetUniformLocation(n, "uIndMtx");
    u.alphaRef = glGetUniformLocation(n, "uAlphaRef");
    u.fog = glGetUniformLocation(n, "uFog");
    u.fogColour = glGetUniformLocation(n, "uFogColour");
    u.zTexBias = glGetUniformLocation(n, "uZTexBias");
    u.fetchOrigin = glGetUniformLocation(n, "uFetchOrigin");
    glUseProgram(n);
    GLint table = glGetUniformLocation(n, "uIndTable");
    if (table >= 0)
    {
        glUniform1i(table, kTableUnit);
        p.table = true;
    }
    for (int m = 0; m < GX_MAX_TEXMAP; ++m)
    {
        char name[8] = {'u', 'M', 'a', 'p', char('0' + m), 0};
        GLint loc = glGetUniformLocation(n, name);
        if (loc >= 0)
        {
            glUniform1i(loc, m);
            p.maps |= u8(1 << m);
        }
    }
}

void Make(const HostGXProgramKey &key, Program &p)
{
    Cache &cache = TheCache();
    p.made = true;
    HostGXProgramSource source;
    HostGXGenerateProgram(key, &source);
    GLuint vs = Compile(GL_VERTEX_SHADER, source.vertex);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, source.fragment) : 0;
    if (vs && fs)
    {
        p.name = glCreateProgram();
        glAttachShader(p.name, vs);
        glAttachShader(p.name, fs);
        glBindFragDataLocation(p.name, 0, "oColour");
        glLinkProgram(p.name);
        GLint ok = 0;
        glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            char log[1024] = {};
            glGetProgramInfoLog(p.name, sizeof(log) - 1, nullptr, log);
            OSReport("GX: combiner: program refused: %s\n", log);
            glDeleteProgram(p.name);
            p.name = 0;
        }
    }
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);
    if (!p.name)
    {
        p.failed = true;
        ++cache.stats.failures;
        return;
    }
    Locate(p);
}

// --- Values

// Uploads a uniform only when its bytes differ from those the program holds: GL keeps uniforms
// per program, and each upload has the driver copy the program's constants again at the draw.
template <typename Upload>
void Give(Program &p, Slot slot, const void *bytes, size_t size, Upload upload)
{
    std::vector<u8> &given = p.given[slot];
    if (given.size() == size && std::memcmp(given.data(), bytes, size) == 0)
        return;
    given.assign(static_cast<const u8 *>(bytes), static_cast<const u8 *>(bytes) + size);
    upload();
}

void LoadVertexValues(Program &p, const GXState &state)
{
    const Uniforms &u = p.u;
    const GXState::Matrices &m = state.matrices;
    float rows[64][4] = {};
    for (int i = 0; i < 10; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
            {
                rows[i * 3 + r][c] = m.pos[i][r][c];
                rows[30 + i * 3 + r][c] = m.tex[i][r][c];
            }
    for (int r = 0; r < 3; ++r)
        rows[60 + r][r] = 1.0f;
    Give(p, kSlotMtx, rows, sizeof(rows), [&] { glUniform4fv(u.mtx, 64, &rows[0][0]); });
    if (u.nrm >= 0)
        Give(p, kSlotNrm, m.nrm, sizeof(m.nrm), [&] { glUniform3fv(u.nrm, 30, &m.nrm[0][0][0]); });
    Give(p, kSlotProj, m.projection, sizeof(m.projection),
         [&] { glUniformMatrix4fv(u.proj, 1, GL_TRUE, &m.projection[0][0]); });
    const GLint posIdx = GLint(m.currentPosMtx);
    Give(p, kSlotPosIdx, &posIdx, sizeof(posIdx), [&] { glUniform1i(u.posIdx, posIdx); });
    const GXState::TexGens &tg = state.texGens;
    if (u.genMtx >= 0)
    {
        GLint genMtx[8];
        float post[24][4];
        for (int n = 0; n < 8; ++n)
        {
            genMtx[n] = GLint(m.currentTexMtx[n]);
            u32 id = tg.gen[n].postMtx;
            bool identity = id < GX_PTTEXMTX0 || id > GX_PTTEXMTX19;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    post[n * 3 + r][c] = identity ? (r == c ? 1.0f : 0.0f) : tg.post[(id - GX_PTTEXMTX0) / 3][r][c];
        }
        Give(p, kSlotGenMtx, genMtx, sizeof(genMtx), [&] { glUniform1iv(u.genMtx, 8, genMtx); });
        Give(p, kSlotPost, post, sizeof(post), [&] { glUniform4fv(u.post, 24, &post[0][0]); });
    }
    auto colour = [](GXColor c, float *out)
    {
        out[0] = c.r / 255.0f;
        out[1] = c.g / 255.0f;
        out[2] = c.b / 255.0f;
        out[3] = c.a / 255.0f;
    };
    float amb[2][4], mat[2][4];
    for (int i = 0; i < 2; ++i)
    {
        colour(state.channels.amb[i], amb[i]);
        colour(state.channels.mat[i], mat[i]);
    }
    Give(p, kSlotAmb, amb, sizeof(amb), [&] { glUniform4fv(u.amb, 2, &amb[0][0]); });
    Give(p, kSlotMat, mat, sizeof(mat), [&] { glUniform4fv(u.mat, 2, &mat[0][0]); });
    if (u.lightClr < 0)
        return;
    float clr[8][4], pos[8][3], dir[8][3], a[8][3], k[8][3];
    for (int l = 0; l < 8; ++l)
    {
        const GXState::Lights::Light &light = state.lights.light[l];
        colour(light.colour, clr[l]);
        for (int i = 0; i < 3; ++i)
        {
            pos[l][i] = light.pos[i];
            dir[l][i] = light.dir[i];
            a[l][i] = light.a[i];
            k[l][i] = light.k[i];
        }
    }
    Give(p, kSlotLightClr, clr, sizeof(clr), [&] { glUniform4fv(u.lightClr, 8, &clr[0][0]); });
    Give(p, kSlotLightPos, pos, sizeof(pos), [&] { glUniform3fv(u.lightPos, 8, &pos[0][0]); });
    Give(p, kSlotLightDir, dir, sizeof(dir), [&] { glUniform3fv(u.lightDir, 8, &dir[0][0]); });
    Give(p, kSlotLightA, a, sizeof(a), [&] { glUniform3fv(u.lightA, 8, &a[0][0]); });
    Give(p, kSlotLightK, k, sizeof(k), [&] { glUniform3fv(u.lightK, 8, &k[0][0]); });
}

// The hardware's fog parameters: the eye distance from the screen depth zs is
// nearZ farZ / (farZ - (farZ - nearZ) zs), which A / (B - zs) - C maps to 0 at startZ and 1 at endZ.
void FogParams(const GXState::Fog &fog, float out[3])
{
    out[0] = 0.0f;
    out[1] = 2.0f;
    out[2] = 0.0f;
    float range = fog.endZ - fog.startZ;
    float depth = fog.farZ - fog.nearZ;
    if (range == 0.0f || depth == 0.0f)
        return; // no distance between the ends: no fog
    if (fog.type >= GX_FOG_ORTHO_LIN)
    {
        out[0] = depth / range;
        out[2] = (fog.startZ - fog.nearZ) / range;
        return;
    }
    out[0] = fog.farZ * fog.nearZ / (depth * range);
    out[1] = fog.farZ / depth;
    out[2] = fog.startZ / range;
}

void LoadFragmentValues(Program &p, const GXState &state)
{
    const Uniforms &u = p.u;
    const GXState::Tev &tev = state.tev;
    GLint reg[4][4], konst[4][4];
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 4; ++c)
        {
            reg[i][c] = tev.reg[i][c];
        }
        konst[i][0] = tev.konst[i].r;
        konst[i][1] = tev.konst[i].g;
        konst[i][2] = tev.konst[i].b;
        konst[i][3] = tev.konst[i].a;
    }
    Give(p, kSlotReg, reg, sizeof(reg), [&] { glUniform4iv(u.reg, 4, &reg[0][0]); });
    if (u.konst >= 0)
        Give(p, kSlotKonst, konst, sizeof(konst), [&] { glUniform4iv(u.konst, 4, &konst[0][0]); });
    if (u.indMtx >= 0)
    {
        const GXState::Indirect &ind = state.indirect;
        float mtx[6][3];
        for (int m = 0; m < 3; ++m)
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c)
                    mtx[m * 2 + r][c] = HostGXIndMtxValue(ind, m, r, c);
        Give(p, kSlotIndMtx, mtx, sizeof(mtx), [&] { glUniform3fv(u.indMtx, 6, &mtx[0][0]); });
    }
    if (u.alphaRef >= 0)
    {
        const GLint ref[2] = {state.alphaCompare.ref0, state.alphaCompare.ref1};
        Give(p, kSlotAlphaRef, ref, sizeof(ref), [&] { glUniform2iv(u.alphaRef, 1, ref); });
    }
    if (u.fog >= 0)
    {
        float fog[3];
        FogParams(state.fog, fog);
        Give(p, kSlotFog, fog, sizeof(fog), [&] { glUniform3fv(u.fog, 1, fog); });
        const GXColor c = state.fog.colour;
        const float fogColour[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
        Give(p, kSlotFogColour, fogColour, sizeof(fogColour), [&] { glUniform3fv(u.fogColour, 1, fogColour); });
    }
    if (u.zTexBias >= 0)
    {
        const GLint bias = GLint(state.raster.zTexBias);
        Give(p, kSlotZTexBias, &bias, sizeof(bias), [&] { glUniform1i(u.zTexBias, bias); });
    }
}

// --- Textures

void EvictTexture(u32 backendHandle)
{
    if (!GLInForce() || backendHandle == 0)
        return;
    GLuint name = backendHandle;
    Cache &cache = TheCache();
    cache.textureVersions.erase(name);
    // A texture made later may get the name again, at a version the table saw.
    for (TableRow &row : cache.tables.rows)
        if (row.texture == name)
            row.reusable = 0;
    glDeleteTextures(1, &name);
}

void MakeGLObjects()
{
    Cache &cache = TheCache();
    if (cache.glMade)
        return;
    cache.glMade = true;
    glGenSamplers(GX_MAX_TEXMAP, cache.samplers);
    glGenTextures(1, &cache.white);
    glBindTexture(GL_TEXTURE_2D, cache.white);
    const u8 white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    HostGXSetTexEvictHook(&EvictTexture);
}

GLuint Upload(const HostGXCachedTexture &t)
{
    Cache &cache = TheCache();
    GLuint name = t.backendHandle;
    auto found = name ? cache.textureVersions.find(name) : cache.textureVersions.end();
    if (found != cache.textureVersions.end() && found->second == t.version)
        return name;
    if (found == cache.textureVersions.end())
    {
        glGenTextures(1, &name);
        HostGXSetBackendHandle(t.handle, name);
    }
    cache.textureVersions[name] = t.version;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const u8 *pixels = t.pixels;
    u32 w = t.width, h = t.height;
    for (u32 level = 0; level < t.levels; ++level)
    {
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
        pixels += size_t(w) * h * 4;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(t.levels ? t.levels - 1 : 0));
    return name;
}

GLint Wrap(u8 mode)
{
    switch (mode)
    {
        case GX_REPEAT:
            return GL_REPEAT;
        case GX_MIRROR:
            return GL_MIRRORED_REPEAT;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

GLint MinFilter(u8 filter, bool mips)
{
    switch (filter)
    {
        case GX_NEAR:
            return GL_NEAREST;
        case GX_NEAR_MIP_NEAR:
            return mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        case GX_LIN_MIP_NEAR:
            return mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        case GX_NEAR_MIP_LIN:
            return mips ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST;
        case GX_LIN_MIP_LIN:
            return mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        default:
            return GL_LINEAR;
    }
}

SamplerState SamplingOf(const GXTexObj &obj, bool mips)
{
    SamplerState s;
    s.wrapS = obj.wrapS;
    s.wrapT = obj.wrapT;
    s.minFilter = u8(MinFilter(obj.minFilter, mips) & 0xFF);
    s.magFilter = obj.magFilter;
    s.minLod = obj.minLod;
    s.maxLod = obj.maxLod;
    s.lodBias = obj.lodBias;
    return s;
}

void SetSampler(int unit, const GXTexObj &obj, bool mips)
{
    Cache &cache = TheCache();
    const SamplerState want = SamplingOf(obj, mips);
    SamplerState &have = cache.samplerState[unit];
    GLuint s = cache.samplers[unit];
    glBindSampler(GLuint(unit), s);
    if (std::memcmp(&want, &have, sizeof(want)) == 0)
        return;
    have = want;
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, Wrap(obj.wrapS));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, Wrap(obj.wrapT));
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, MinFilter(obj.minFilter, mips));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, obj.magFilter == GX_NEAR ? GL_NEAREST : GL_LINEAR);
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, obj.minLod / 256.0f);
    glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, obj.maxLod / 256.0f);
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, obj.lodBias / 256.0f);
}

// The GL texture map m draws with, uploaded first when its pixels changed (on the active unit);
// version is the upload's, and reusable false for a copy from the EFB.
struct MapTexture
{
    GLuint name;
    u32 version;
    bool mips;
    bool reusable;
};

MapTexture TextureOf(int m)
{
    Cache &cache = TheCache();
    const HostGXCachedTexture *t = HostGXGetMapTexture(GXTexMapID(m));
    if (t && t->copyTexture)
        return MapTexture{t->copyTexture, 0, false, false}; // a copy from the EFB, kept by the back end
    if (t && t->pixels)
        return MapTexture{Upload(*t), t->version, t->levels > 1, true};
    return MapTexture{cache.white, 0, false, true};
}

void BindMaps(u8 maps)
{
    const HostGXTextureState &texState = HostGXGetTextureState();
    for (int m = 0; m < GX_MAX_TEXMAP; ++m)
    {
        if (!(maps & (1 << m)))
            continue;
        glActiveTexture(GLenum(GL_TEXTURE0 + m)); // an upload binds on this unit too
        MapTexture t = TextureOf(m);
        glBindTexture(GL_TEXTURE_2D, t.name);
        SetSampler(m, texState.maps[m], t.mips);
    }
    glActiveTexture(GL_TEXTURE0);
}

// --- The indirect lookup table

// A lookup at a coordinate that is a function of one byte reads the table only where the result
// does not depend on the level of detail either: one level, filtered alike either way.
bool Tabulable(int map)
{
    const HostGXCachedTexture *t = HostGXGetMapTexture(GXTexMapID(map));
    if (t && !t->copyTexture && t->pixels && t->levels > 1)
        return false;
    const GXTexObj &obj = HostGXGetTextureState().maps[map];
    return MinFilter(obj.minFilter, false) == (obj.magFilter == GX_NEAR ? GL_NEAREST : GL_LINEAR);
}

void KeepTabulable(HostGXProgramKey *key)
{
    for (int s = 0; s < key->numStages; ++s)
    {
        HostGXProgramKey::Stage &st = key->stage[s];
        if (st.indTable && (!TheCache().tables.on || !Tabulable(st.map)))
            st.indTable = 0;
    }
}

// Each entry x of a row is the stage's lookup at the offset whose one component is x, in the
// same arithmetic as the fragment stage's sampled lookup, so that the row holds its bytes.
const char *kTableVertex = R"(#version 330 core
void main()
{
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

const char *kTableFragment = R"(#version 330 core
uniform sampler2D uMap;
uniform vec3 uRows[2];
uniform ivec3 uBias;
uniform int uColumn;
out vec4 oColour;
void main()
{
    int index = int(gl_FragCoord.x);
    ivec3 stu = ivec3(equal(ivec3(uColumn), ivec3(0, 1, 2))) * index;
    stu += uBias;
    vec2 size = vec2(textureSize(uMap, 0));
    vec2 tc = vec2(0.0, 0.0);
    tc += vec2(dot(uRows[0], vec3(stu)), dot(uRows[1], vec3(stu)));
    oColour = texture(uMap, tc / size);
}
)";

bool MakeTableObjects(Tables &t)
{
    if (t.program)
        return true;
    t.program = HostGLLinkProgram(kTableVertex, kTableFragment, "GX: combiner: lookup table");
    if (!t.program)
        return false;
    t.uMap = glGetUniformLocation(t.program, "uMap");
    t.uRows = glGetUniformLocation(t.program, "uRows");
    t.uBias = glGetUniformLocation(t.program, "uBias");
    t.uColumn = glGetUniformLocation(t.program, "uColumn");
    glGenTextures(1, &t.texture);
    glActiveTexture(GLenum(GL_TEXTURE0 + kTableUnit));
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTableWidth, kTableRows, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glActiveTexture(GL_TEXTURE0);
    glGenFramebuffers(1, &t.framebuffer);
    GLint was = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &was);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(was));
    glGenVertexArrays(1, &t.vertexArray);
    return true;
}

// Makes the rows of the key's table stages that are not made from the same inputs already.
bool MakeTables(const HostGXProgramKey &key, const GXState &state)
{
    Tables &t = TheCache().tables;
    if (!MakeTableObjects(t))
        return false;
    const HostGXTextureState &texState = HostGXGetTextureState();
    // The draw's GL state, kept while rows are made and put back after: the caller has set its frame
    // buffer and raster state already. The stage's texture and sampler stay bound on its unit.
    std::optional<HostGLSavedState> saved;
    for (int s = 0; s < key.numStages; ++s)
    {
        const HostGXProgramKey::Stage &st = key.stage[s];
        if (!st.indTable)
            continue;
        glActiveTexture(GLenum(GL_TEXTURE0 + st.map)); // an upload binds on this unit too
        const MapTexture texture = TextureOf(st.map);
        TableRow want;
        std::memset(static_cast<void *>(&want), 0, sizeof(want));
        want.texture = texture.name;
        want.version = texture.version;
        want.sampler = SamplingOf(texState.maps[st.map], false);
        want.column = u8(st.indTable - 1);
        want.reusable = texture.reusable ? 1 : 0;
        const int m = st.indMtx - GX_ITM_0;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                want.rows[r][c] = HostGXIndMtxValue(state.indirect, m, r, c);
        for (int c = 0; c < 3; ++c)
            want.bias[c] = (st.indBias & (1 << c)) ? (st.indFormat == GX_ITF_8 ? -128 : 1) : 0;
        if (want.reusable && std::memcmp(&want, &t.rows[s], sizeof(want)) == 0)
            continue;
        if (!saved)
        {
            saved.emplace(0u);
            HostGLPlainWrites();
        }
        std::memcpy(static_cast<void *>(&t.rows[s]), &want, sizeof(want));
        ++TheCache().stats.tableRows;
        glBindTexture(GL_TEXTURE_2D, texture.name);
        SetSampler(st.map, texState.maps[st.map], false);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffer);
        glViewport(0, s, kTableWidth, 1);
        glUseProgram(t.program);
        glUniform1i(t.uMap, st.map);
        glUniform3fv(t.uRows, 2, &want.rows[0][0]);
        glUniform3iv(t.uBias, 1, want.bias);
        glUniform1i(t.uColumn, want.column);
        glBindVertexArray(t.vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    saved.reset();
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void BindTable()
{
    glActiveTexture(GLenum(GL_TEXTURE0 + kTableUnit));
    glBindTexture(GL_TEXTURE_2D, TheCache().tables.texture);
    glBindSampler(GLuint(kTableUnit), 0);
    glActiveTexture(GL_TEXTURE0);
}

Program *Lookup(const HostGXProgramKey &key)
{
    Cache &cache = TheCache();
    ++cache.stats.lookups;
    if (cache.last && key == cache.lastKey)
        return cache.last;
    auto found = cache.programs.find(key);
    if (found == cache.programs.end())
    {
        ++cache.stats.misses;
        ++cache.stats.programs;
        found = cache.programs.emplace(key, Program{}).first;
    }
    cache.lastKey = key;
    cache.last = &found->second;
    return cache.last;
}

// The program drawn in place of one the driver refused: the default combiner on the same
// attributes.
Program *Fallback(HostGXAttribMask present)
{
    static GXState *defaults = new GXState;
    HostGXProgramKey key;
    HostGXMakeProgramKey(*defaults, present, &key);
    Program *p = Lookup(key);
    if (!p->made)
        Make(key, *p);
    return p->failed ? nullptr : p;
}

// --- Texels on pixel centres

// Row r (0..63) of matrix memory as the vertex stage reads it.
void MatrixRow(const GXState::Matrices &m, int r, float out[4])
{
    for (int c = 0; c < 4; ++c)
        out[c] = 0.0f;
    if (r < 30)
        std::memcpy(out, m.pos[r / 3][r % 3], 4 * sizeof(float));
    else if (r < 60)
        std::memcpy(out, m.tex[(r - 30) / 3][(r - 30) % 3], 4 * sizeof(float));
    else if (r < 63)
        out[r - 60] = 1.0f;
}

float Dot(const float row[4], float x, float y, float z, float w)
{
    return row[0] * x + row[1] * y + row[2] * z + row[3] * w;
}

// Within a thousandth of a pixel (or texel) of whole.
bool Whole(float v, int *whole)
{
    const float rounded = std::nearbyint(v);
    *whole = int(rounded);
    return std::fabs(v - rounded) <= 1.0f / 1024.0f && std::fabs(rounded) < 4096.0f;
}

// The batch as a rectangle of whole pixels in the EFB: an orthographic quad with its corners on
// pixel corners (xs, ys, each vertex's). drawn: the part of it the viewport, the scissor and the
// EFB let through (left, top, right, bottom), false when that part is not whole pixels.
bool PixelRect(const GXState &state, const HostGXBatch &batch, int xs[4], int ys[4], int drawn[4])
{
    const GXState::Matrices &m = state.matrices;
    const float(*p)[4] = m.projection;
    if (batch.primitive != GX_QUADS || batch.count != 4 || p[3][0] != 0.0f || p[3][1] != 0.0f ||
        p[3][2] != 0.0f || p[3][3] != 1.0f)
        return false;
    const int pm = int(std::min<u32>(m.currentPosMtx, 27));
    float rows[3][4];
    for (int r = 0; r < 3; ++r)
        MatrixRow(m, pm + r, rows[r]);
    const float *v = m.viewport;
    for (int i = 0; i < 4; ++i)
    {
        const float *pos = batch.vertices[i].pos;
        float eye[3];
        for (int r = 0; r < 3; ++r)
            eye[r] = Dot(rows[r], pos[0], pos[1], pos[2], 1.0f);
        const float cx = Dot(p[0], eye[0], eye[1], eye[2], 1.0f);
        const float cy = Dot(p[1], eye[0], eye[1], eye[2], 1.0f);
        // The vertex stage flips y: GL rows are EFB rows.
        if (!Whole(v[0] + (cx + 1.0f) * v[2] * 0.5f, &xs[i]) || !Whole(v[1] + (1.0f - cy) * v[3] * 0.5f, &ys[i]))
            return false;
    }
    int left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
    int top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
    u8 seen = 0;
    for (int i = 0; i < 4; ++i)
    {
        if ((xs[i] != left && xs[i] != right) || (ys[i] != top && ys[i] != bottom))
            return false;
        seen |= u8(1 << ((xs[i] == right ? 1 : 0) | (ys[i] == bottom ? 2 : 0)));
    }
    int vx, vy, vw, vh;
    if (seen != 0xF || left == right || top == bottom || !Whole(v[0], &vx) || !Whole(v[1], &vy) ||
        !Whole(v[2], &vw) || !Whole(v[3], &vh))
        return false;
    const u32 *sc = state.raster.scissor;
    drawn[0] = std::max({left, vx, int(sc[0]), 0});
    drawn[1] = std::max({top, vy, int(sc[1]), 0});
    drawn[2] = std::min({right, vx + vw, int(sc[0] + sc[2]), kHostEFBWidth});
    drawn[3] = std::min({bottom, vy + vh, int(sc[1] + sc[3]), kHostEFBHeight});
    return true;
}

// The pixel that coordinate c puts texel (0, 0) of a size[0] x size[1] map on, when the
// coordinate moves one texel a pixel across the rectangle (texel = pixel - origin, at every
// vertex); false otherwise.
bool TexelOrigin(const HostGXProgramKey &key, const GXState &state, const HostGXBatch &batch, int c,
                 const u32 size[2], const int xs[4], const int ys[4], int origin[2])
{
    const HostGXProgramKey::Gen &g = key.gen[c];
    if (c >= key.numTexGens || g.type != GX_TG_MTX2x4 || g.normalize || g.post || g.src < GX_TG_TEX0 ||
        g.src > GX_TG_TEX7)
        return false;
    const int t = g.src - GX_TG_TEX0;
    if (!((batch.present >> (kHostGXAttribTex0 + t)) & 1))
        return false;
    float rows[2][4];
    const int row = int(std::min<u32>(state.matrices.currentTexMtx[c], 61));
    MatrixRow(state.matrices, row, rows[0]);
    MatrixRow(state.matrices, row + 1, rows[1]);
    for (int i = 0; i < 4; ++i)
    {
        const float *st = batch.vertices[i].tex[t];
        int s = 0, u = 0;
        if (!Whole(Dot(rows[0], st[0], st[1], 1.0f, 1.0f) * float(size[0]), &s) ||
            !Whole(Dot(rows[1], st[0], st[1], 1.0f, 1.0f) * float(size[1]), &u))
            return false;
        if (i == 0)
        {
            origin[0] = xs[0] - s;
            origin[1] = ys[0] - u;
        }
        else if (xs[i] - s != origin[0] || ys[i] - u != origin[1])
            return false;
    }
    return true;
}

// The size of the maps (one bit each) when all hold one level of the same size.
bool MapsSize(u8 maps, u32 size[2])
{
    size[0] = size[1] = 0;
    for (int m = 0; m < GX_MAX_TEXMAP; ++m)
    {
        if (!((maps >> m) & 1))
            continue;
        const HostGXCachedTexture *t = HostGXGetMapTexture(GXTexMapID(m));
        if (!t || (!t->pixels && !t->copyTexture) || t->levels != 1 || t->width == 0 || t->height == 0 ||
            (size[0] && (t->width != size[0] || t->height != size[1])))
            return false;
        size[0] = t->width;
        size[1] = t->height;
    }
    return size[0] != 0;
}

// The coordinates whose plain lookups fall on texel centres, one texel to a pixel: a rectangle of
// whole pixels over which the coordinate moves a texel a pixel, every pixel drawn inside its maps
// (one level, one size). There a filter would weigh in the neighbours by the interpolation's
// rounding alone, so those lookups fetch the fragment's own texel. origin: where texel (0, 0) is.
u8 FetchCoords(const HostGXProgramKey &key, const GXState &state, const HostGXBatch &batch, GLint origin[2])
{
    int xs[4], ys[4], drawn[4];
    if (key.hasPosMtxIdx || key.hasTexMtxIdx || !PixelRect(state, batch, xs, ys, drawn) || drawn[0] >= drawn[2] ||
        drawn[1] >= drawn[3])
        return 0;
    // Each coordinate with its maps: read plainly by a stage, or unscaled by an indirect stage.
    u8 maps[8] = {};
    for (int s = 0; s < key.numStages; ++s)
    {
        const HostGXProgramKey::Stage &st = key.stage[s];
        if (st.map != kKeyNone && st.coord < 8 && !st.indirect)
            maps[st.coord] |= u8(1 << st.map);
    }
    for (int i = 0; i < key.numIndStages; ++i)
    {
        const HostGXProgramKey::Ind &ind = key.ind[i];
        if (ind.coord < 8 && ind.map < 8 && !ind.scaleS && !ind.scaleT)
            maps[ind.coord] |= u8(1 << ind.map);
    }
    u8 coords = 0;
    for (int c = 0; c < 8; ++c)
    {
        u32 size[2] = {};
        int at[2] = {};
        if (!maps[c] || !MapsSize(maps[c], size) || !TexelOrigin(key, state, batch, c, size, xs, ys, at))
            continue;
        // The fetch reads no texel outside the map, nor another origin than the others'.
        const bool inside = drawn[0] >= at[0] && drawn[1] >= at[1] && drawn[2] <= at[0] + int(size[0]) &&
                            drawn[3] <= at[1] + int(size[1]);
        if (!inside || (coords && (at[0] != origin[0] || at[1] != origin[1])))
            continue;
        origin[0] = at[0];
        origin[1] = at[1];
        coords |= u8(1 << c);
    }
    return coords;
}

// Whether the draw leaves every colour and alpha in the buffer as it is, with no fragment
// discarded: its writes masked, or a blend that weighs the source by zero and the destination by
// one at the pixel's one alpha (the factors 0 and 1 are exact in GL too). Only its depth is then
// written, which a program that computes no colour writes the same.
bool DepthOnly(const HostGXProgramKey &key, const GXState &state)
{
    const GXState::Raster &r = state.raster;
    if (key.zTexOp != GX_ZT_DISABLE)
        return false;
    int alpha = -1;
    const bool constant = HostGXConstantAlpha(key, state.tev, &alpha);
    const bool test = !(key.alphaComp0 == GX_ALWAYS && key.alphaComp1 == GX_ALWAYS && key.alphaOp == GX_AOP_AND);
    if (test)
    {
        if (!constant)
            return false;
        auto passes = [alpha](u8 comp, int ref)
        {
            switch (comp)
            {
                case GX_NEVER:
                    return false;
                case GX_LESS:
                    return alpha < ref;
                case GX_EQUAL:
                    return alpha == ref;
                case GX_LEQUAL:
                    return alpha <= ref;
                case GX_GREATER:
                    return alpha > ref;
                case GX_NEQUAL:
                    return alpha != ref;
                case GX_GEQUAL:
                    return alpha >= ref;
                default:
                    return true;
            }
        };
        const bool p0 = passes(key.alphaComp0, state.alphaCompare.ref0);
        const bool p1 = passes(key.alphaComp1, state.alphaCompare.ref1);
        const bool pass = key.alphaOp == GX_AOP_AND   ? p0 && p1
                          : key.alphaOp == GX_AOP_OR  ? p0 || p1
                          : key.alphaOp == GX_AOP_XOR ? p0 != p1
                                                      : p0 == p1;
        if (!pass)
            return false; // every fragment is discarded: the full program does that
    }
    if (!r.colourUpdate && !r.alphaUpdate)
        return true;
    if (r.blendMode != GX_BM_BLEND || !constant)
        return false;
    const bool sourceZero = r.blendSrc == GX_BL_ZERO || (r.blendSrc == GX_BL_SRCALPHA && alpha == 0) ||
                            (r.blendSrc == GX_BL_INVSRCALPHA && alpha == 255);
    const bool destOne = r.blendDst == GX_BL_ONE || (r.blendDst == GX_BL_SRCALPHA && alpha == 255) ||
                         (r.blendDst == GX_BL_INVSRCALPHA && alpha == 0);
    return sourceZero && destOne;
}

// The maps the stages read (one bit each) whose every texel has alpha 255.
u8 OpaqueMaps(const HostGXProgramKey &key)
{
    u8 opaque = 0;
    for (int s = 0; s < key.numStages; ++s)
    {
        const u8 map = key.stage[s].map;
        if (map >= 8 || (opaque >> map & 1))
            continue;
        const HostGXCachedTexture *t = HostGXGetMapTexture(GXTexMapID(map));
        if (t && !t->copyTexture && t->pixels && t->opaque)
            opaque |= u8(1 << map);
    }
    return opaque;
}

// Whether every pixel the draw writes takes the draw's own colour and alpha, whatever the buffer
// held there: no blend, or a blend that weighs the source by one and the destination by zero at
// the draw's one alpha (a stage's map whose every texel is opaque gives 255; 1 and 0 are exact in
// GL too).
bool Replaces(const HostGXProgramKey &key, const GXState &state)
{
    const GXState::Raster &r = state.raster;
    if (r.blendMode == GX_BM_NONE)
        return true;
    if (r.blendMode != GX_BM_BLEND)
        return false;
    if (r.blendSrc == GX_BL_ONE && r.blendDst == GX_BL_ZERO)
        return true;
    const bool source = r.blendSrc == GX_BL_SRCALPHA || r.blendSrc == GX_BL_ONE;
    const bool dest = r.blendDst == GX_BL_INVSRCALPHA || r.blendDst == GX_BL_ZERO;
    if (!source || !dest)
        return false;
    int alpha = -1;
    return HostGXConstantAlpha(key, state.tev, &alpha, OpaqueMaps(key)) && alpha == 255;
}

// Whether the draw's triangles leave every pixel where their rasterised channel-0 alpha is zero as
// it was, depth and all: the pixel's alpha is zero there, which a blend that weighs the source by
// that alpha (or by zero) and the destination by one minus it (or by one) takes as no change, with
// no depth written and the program's depth-only form not in use. The factors 0 and 1 are exact in
// GL too; an alpha compare only discards fragments that change nothing either way.
bool CullsUnlit(const HostGXProgramKey &key, const GXState &state, GXPrimitive primitive)
{
    const GXState::Raster &r = state.raster;
    const bool triangles = primitive == GX_TRIANGLES || primitive == GX_TRIANGLESTRIP || primitive == GX_TRIANGLEFAN ||
                           primitive == GX_QUADS;
    if (!TheCache().culling || !triangles || key.depthOnly || (r.depthTest && r.depthUpdate) ||
        r.blendMode != GX_BM_BLEND)
        return false;
    const bool source = r.blendSrc == GX_BL_SRCALPHA || r.blendSrc == GX_BL_ZERO;
    const bool dest = r.blendDst == GX_BL_INVSRCALPHA || r.blendDst == GX_BL_ONE;
    return source && dest && HostGXUnlitAlphaZero(key, state.tev);
}

// Channel 0's alpha at a vertex as the vertex program lights it, told exactly zero where it surely
// is: no channel, an unlit material of zero, or a lit sum of an ambient of zero and light terms
// that are each exactly zero (a light of no alpha, an unattenuated diffuse clamp at zero, or a
// specular angle at zero with no attenuation left there), which the clamp and the material keep
// zero. A dot
// product decides only well clear of zero, so that the program's own rounding cannot turn it.
class UnlitTest
{
  public:
    UnlitTest(const HostGXProgramKey &key, const GXState &state) : m_key(key), m_state(state) {}

    bool Zero(const HostGXVertex &v) const
    {
        if (m_key.numChans == 0)
            return true; // the channel reads as zero
        const HostGXProgramKey::Chan &c = m_key.chan[2];
        const float vertexAlpha = m_key.hasClr[0] ? v.clr[0][3] : 1.0f;
        if (!c.enable)
            return (c.matSrc ? vertexAlpha : m_state.channels.mat[0].a / 255.0f) == 0.0f;
        if ((c.ambSrc ? vertexAlpha : m_state.channels.amb[0].a / 255.0f) != 0.0f)
            return false;
        const GXState::Matrices &m = m_state.matrices;
        const int pm =
            m_key.hasPosMtxIdx ? std::clamp(int(v.posMtxIdx + 0.5f), 0, 27) : std::clamp(int(m.currentPosMtx), 0, 27);
        float vpos[3], vnrm[3];
        for (int r = 0; r < 3; ++r)
        {
            const float *row = m.pos[(pm + r) / 3][(pm + r) % 3];
            const float *nrm = m.nrm[(pm + r) / 3][(pm + r) % 3];
            vpos[r] = row[0] * v.pos[0] + row[1] * v.pos[1] + row[2] * v.pos[2] + row[3];
            vnrm[r] = nrm[0] * v.nrm[0] + nrm[1] * v.nrm[1] + nrm[2] * v.nrm[2];
        }
        for (int l = 0; l < 8; ++l)
            if ((c.lightMask >> l & 1) && !DarkLight(c, m_state.lights.light[l], vpos, vnrm))
                return false;
        return true;
    }

  private:
    static float Dot(const float *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    static bool Finite(const float (&v)[3])
    {
        return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    }

    // Whether the light's term is exactly zero at the vertex.
    static bool DarkLight(const HostGXProgramKey::Chan &c, const GXState::Lights::Light &light, const float *vpos,
                          const float *vnrm)
    {
        if (!Finite(light.a) || !Finite(light.k) || !Finite(light.pos) || !Finite(light.dir))
            return false;
        if (light.colour.a == 0)
            return true;
        float ldir[3] = {light.pos[0] - vpos[0], light.pos[1] - vpos[1], light.pos[2] - vpos[2]};
        const float dist = std::sqrt(Dot(ldir, ldir));
        if (!(dist > 0.0f))
            return false;
        for (float &x : ldir)
            x /= dist;
        const float margin = 1e-4f * std::sqrt(Dot(vnrm, vnrm));
        const float facing = Dot(vnrm, ldir);
        if (c.attnFn == GX_AF_NONE)
            return c.diffFn == GX_DF_CLAMP && facing < -margin;
        if (c.attnFn != GX_AF_SPEC)
            return false;
        // The angle's cosine is zero when the normal faces away from the light or its direction;
        // the attenuation at zero is then a0 / k0, nothing where either is not above zero.
        const bool away = facing < -margin || Dot(vnrm, light.dir) < -margin * std::sqrt(Dot(light.dir, light.dir));
        return away && (light.a[0] <= 0.0f || light.k[0] <= 0.0f);
    }

    const HostGXProgramKey &m_key;
    const GXState &m_state;
};

// Whether the draw's fog weighs in nothing at any of its pixels: a linear fog whose weight is
// below zero (clamped to none) at every corner, a little deeper too for the rounding of the
// pixel's depth, with every corner inside the depth range so that no plane clips the draw there.
// A pixel's depth lies between its triangle's corners' then, and the weight, rising with depth,
// is highest at a corner.
bool FogInert(const HostGXProgramKey &key, const GXState &state, const HostGXBatch &batch)
{
    if ((key.fogType & 7) != GX_FOG_PERSP_LIN || key.zTexOp != GX_ZT_DISABLE || batch.count == 0)
        return false;
    float fog[3];
    FogParams(state.fog, fog);
    const bool ortho = key.fogType >= GX_FOG_ORTHO_LIN;
    // A / (B - zs) - C rises with the depth zs below B; A * zs - C with A at or above zero.
    if (!(fog[0] >= 0.0f) || (!ortho && !(fog[1] > 1.0f)) || !std::isfinite(fog[2]))
        return false;
    const GXState::Matrices &m = state.matrices;
    const float nearZ = std::clamp(m.viewport[4], 0.0f, 1.0f), farZ = std::clamp(m.viewport[5], 0.0f, 1.0f);
    const bool indexed = batch.present & (1u << kHostGXAttribPosMtxIdx);
    for (u32 i = 0; i < batch.count; ++i)
    {
        const HostGXVertex &v = batch.vertices[i];
        const int pm = indexed ? std::clamp(int(v.posMtxIdx + 0.5f), 0, 27) : std::clamp(int(m.currentPosMtx), 0, 27);
        float eye[4] = {0, 0, 0, 1};
        for (int r = 0; r < 3; ++r)
        {
            const float *row = m.pos[(pm + r) / 3][(pm + r) % 3];
            eye[r] = row[0] * v.pos[0] + row[1] * v.pos[1] + row[2] * v.pos[2] + row[3];
        }
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = m.projection[r][0] * eye[0] + m.projection[r][1] * eye[1] + m.projection[r][2] * eye[2] +
                      m.projection[r][3];
        const float w = clip[3];
        const float ndc = (2.0f * clip[2] + w) / w; // the program's depth, -1 near to 1 far
        if (!(w > 0.0f) || !(ndc >= -1.0f && ndc <= 1.0f))
            return false;
        const float zs = nearZ + (farZ - nearZ) * (ndc + 1.0f) * 0.5f + 1e-5f;
        const float weight = ortho ? fog[0] * zs - fog[2] : fog[0] / (fog[1] - zs) - fog[2];
        if (!(weight <= -1e-6f))
            return false;
    }
    return true;
}

// The key's program, made on first use; the fallback where the driver refused it.
Program *Ready(const HostGXProgramKey &key, Program *p, HostGXAttribMask present)
{
    if (!p->made)
        Make(key, *p);
    return p->failed ? Fallback(present) : p;
}
} // namespace

bool HostGXCombinerBind(HostGXAttribMask present, const HostGXBatch *batch, bool *fetched, bool *depthOnly,
                        bool *replaces, bool *cullsUnlit, bool *fogless)
{
    const GXState &state = HostGXState();
    HostGXProgramKey key;
    HostGXMakeProgramKey(state, present, &key);
    const bool gl = GLInForce();
    GLint origin[2] = {};
    if (gl)
        KeepTabulable(&key);
    if (gl && batch)
        key.fetchCoords = FetchCoords(key, state, *batch, origin);
    if (gl && batch && DepthOnly(key, state))
    {
        key.depthOnly = 1;
        key.fetchCoords = 0; // the program reads no texel
    }
    const bool noFog = gl && batch && FogInert(key, state, *batch);
    if (noFog)
        key.fogType = GX_FOG_NONE; // the same pixels without the fog's arithmetic
    if (fogless)
        *fogless = noFog;
    if (fetched)
        *fetched = key.fetchCoords != 0;
    if (depthOnly)
        *depthOnly = key.depthOnly != 0;
    if (replaces)
        *replaces = gl && Replaces(key, state);
    if (cullsUnlit)
        *cullsUnlit = gl && batch && CullsUnlit(key, state, batch->primitive);
    Program *p = Lookup(key);
    if (!gl)
        return true; // the null back end draws nothing
    MakeGLObjects();
    p = Ready(key, p, present);
    if (p && p->table && !MakeTables(key, state))
    {
        // Without the table's own program the lookups are sampled per fragment.
        TheCache().tables.on = false;
        KeepTabulable(&key);
        p = Ready(key, Lookup(key), present);
    }
    if (!p)
        return false;
    glUseProgram(p->name);
    LoadVertexValues(*p, state);
    LoadFragmentValues(*p, state);
    if (p->u.fetchOrigin >= 0)
        Give(*p, kSlotFetchOrigin, origin, sizeof(origin), [&] { glUniform2iv(p->u.fetchOrigin, 1, origin); });
    BindMaps(p->maps);
    if (p->table)
        BindTable();
    return true;
}

bool HostGXFogInert(const HostGXBatch &batch)
{
    const GXState &state = HostGXState();
    HostGXProgramKey key;
    HostGXMakeProgramKey(state, batch.present, &key);
    return FogInert(key, state, batch);
}

void HostGXUnlitCorners(const HostGXBatch &batch, u8 *zero)
{
    const GXState &state = HostGXState();
    HostGXProgramKey key;
    HostGXMakeProgramKey(state, batch.present, &key);
    const UnlitTest test(key, state);
    for (u32 i = 0; i < batch.count; ++i)
        zero[i] = test.Zero(batch.vertices[i]) ? 1 : 0;
}

HostGXProgramSource HostGXCombinerSource(HostGXAttribMask present)
{
    HostGXProgramKey key;
    HostGXMakeProgramKey(HostGXState(), present, &key);
    HostGXProgramSource source;
    HostGXGenerateProgram(key, &source);
    return source;
}

bool HostGXSetCombinerCulling(bool on)
{
    Cache &cache = TheCache();
    bool was = cache.culling;
    cache.culling = on;
    return was;
}

bool HostGXSetCombinerTables(bool on)
{
    Tables &tables = TheCache().tables;
    bool was = tables.on;
    tables.on = on;
    return was;
}

HostGXCombinerStats HostGXGetCombinerStats()
{
    HostGXCombinerStats stats = TheCache().stats;
    stats.unknowns = HostGXCombinerUnknowns();
    return stats;
}

void HostGXResetCombiner()
{
    Cache &cache = TheCache();
    if (GLInForce())
    {
        for (auto &entry : cache.programs)
            if (entry.second.name)
                glDeleteProgram(entry.second.name);
    }
    cache.programs.clear();
    cache.last = nullptr;
    std::memset(static_cast<void *>(cache.tables.rows), 0, sizeof(cache.tables.rows));
    cache.tables.on = true;
    cache.culling = true;
    cache.stats = HostGXCombinerStats{};
    HostGXResetCombinerReports();
}
