#pragma once
// Vertex shading: the seven vertex attribute formats loaded at start-up, the descriptor sets the
// renderer draws with (screen quads, multi-textured screen quads, model strips), cached in
// prevVShader so a repeated request sends nothing, and the one immediate triangle strip of up to
// 64 vertices that car shadows build between eBeginStrip and eEndStrip (not nested). Code that
// sets vertex descriptors directly calls vsReset first. Main thread only.
#include "base/bvector.h"

class eView;
struct TextureInfo;

enum VShaderMode
{
    eVS_SCREEN = 0,
    eVS_MODEL = 1,
    eVS_PRIM = 2,
    eVS_DEBUG_TEXT = 3,
    eVS_MAXNUM = 4, // no descriptor set loaded
};

// A strip's VertexDescription: bit 16 a 16-bit position index, 8 normal, 4 colour, 2 texture
// coordinate (a clear bit an 8-bit index); 1 and negative values are the unindexed form. The names
// give the widths of position, normal, colour and texture coordinate; three-widths names omit the
// normal.
enum eVtxDesc
{
    VTXDESC_DIRECT = 1,
    VTXDESC_08_08_08_08 = 0,
    VTXDESC_08_08_08_16 = 2,
    VTXDESC_08_08_16_08 = 4,
    VTXDESC_08_08_16_16 = 6,
    VTXDESC_08_16_08_08 = 8,
    VTXDESC_08_16_08_16 = 10,
    VTXDESC_08_16_16_08 = 12,
    VTXDESC_08_16_16_16 = 14,
    VTXDESC_16_08_08_08 = 16,
    VTXDESC_16_08_08_16 = 18,
    VTXDESC_16_08_16_08 = 20,
    VTXDESC_16_08_16_16 = 22,
    VTXDESC_16_16_08_08 = 24,
    VTXDESC_16_16_08_16 = 26,
    VTXDESC_16_16_16_08 = 28,
    VTXDESC_16_16_16_16 = 30,
    VTXDESC_08_08_08 = 0,
    VTXDESC_08_08_16 = 2,
    VTXDESC_08_16_08 = 4,
    VTXDESC_08_16_16 = 6,
    VTXDESC_16_08_08 = 16,
    VTXDESC_16_08_16 = 18,
    VTXDESC_16_16_08 = 20,
    VTXDESC_16_16_16 = 22,
    VTXDESC_POS08_NRM08_COL08 = 32,
    VTXDESC_POS16_NRM16_COL16 = 60,
};

// The descriptor set loaded last (VShaderMode), eVS_MAXNUM at start.
extern int prevVShader;

// Loads the seven attribute formats (the argument is ignored).
void vsVtxAttrFmt(int);
// Marks no descriptor set as loaded; returns 0.
int vsReset(int);
// Texture coordinate n = 2 x 4 transform of vertex coordinate n through the identity; returns 0.
int vsResetTexGen(int, int n);
// Attribute format 0; option 0 sets position, colour 0 and coordinate 0 direct, any other option
// leaves the descriptors cleared for the caller.
int vsScreen(int option);
// Attribute format 6: position, colour 0, coordinates 0 and 1 direct.
int vsScreenMultiTexture(int);
// The descriptor set of a strip's VertexFormat and VertexDescription; returns the attribute format
// to draw with.
int vsModel(int format, int description);
// The descriptor set in force (VShaderMode).
int vsCurrentShader();

// The immediate strip: a vertex count and 64 records of x, y, z, a packed colour, u, v.
struct eStripVertex
{
    float x, y, z;
    unsigned int colour;
    float u, v;
};
struct eStrip
{
    static constexpr int kMaxVertices = 64;
    int NumVerts;
    eStripVertex Verts[kMaxVertices];
};
static_assert(sizeof(eStrip) == 1540, "the strip buffer is a count and 64 six-word records");

extern eStrip eSTRIP;
extern eStrip *e_current_strip;
extern TextureInfo *e_strip_texture_info;
extern bMatrix4 e_strip_matrix;
// Each indexes the record it fills next.
extern int e_current_strip_vert;
extern int e_current_strip_col;
extern int e_current_strip_uv;

// Starts a strip: counters 0, the texture remembered, the matrix copied (identity when null).
void eBeginStrip(TextureInfo *texture, int, bMatrix4 *matrix);
// A 65th value of any kind draws the strip so far in the strip's view and starts a new strip that
// continues it from its last two vertices, so a long strip is drawn whole (see eEndStrip).
void eAddVertex(const bVector3 &p);
void eAddColour(unsigned int colour);
void eAddUV(float u, float v);
// Draws the strip in the view and returns 1; with no view returns 0 and leaves the strip as it was.
int eEndStrip(eView *view);
// Bytes b0..b3 of the stored colour (b0 most significant) become (b3/2, b2/2, b1/2, 2*b0 mod 256
// with the low bit clear), most significant first: half-range colour with doubled alpha.
unsigned int rgbatoargb(unsigned char *c);

// The car shadows' names for the same strip.
inline void exBeginStrip(TextureInfo *texture, int i, bMatrix4 *matrix)
{
    eBeginStrip(texture, i, matrix);
}
inline void exAddVertex(const bVector3 &p)
{
    eAddVertex(p);
}
inline void exAddColour(unsigned int colour)
{
    eAddColour(colour);
}
inline void exAddUV(float u, float v)
{
    eAddUV(u, v);
}
inline int exEndStrip(eView *view)
{
    return eEndStrip(view);
}
