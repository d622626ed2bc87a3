#pragma once
// The graphics library's (GX) register state as the host keeps it: one record that every GX module
// (context, copies, textures, combiner, vertices) reads and writes, so the back ends draw from one
// place. Each module owns its own group of fields and adds a group here when it needs one; a group
// holds plain values only, never host objects. Main thread only (the thread that draws).
#include "host/os_types.h"

typedef u8 GXBool;
#define GX_FALSE 0
#define GX_TRUE 1

struct _GXColor
{
    u8 r;
    u8 g;
    u8 b;
    u8 a;
};
typedef _GXColor GXColor;

typedef enum _GXPixelFmt
{
    GX_PF_RGB8_Z24 = 0,
    GX_PF_RGBA6_Z24 = 1,
    GX_PF_RGB565_Z16 = 2,
    GX_PF_Z24 = 3,
    GX_PF_Y8 = 4,
    GX_PF_U8 = 5,
    GX_PF_V8 = 6,
    GX_PF_YUV420 = 7,
} GXPixelFmt;

typedef enum _GXZFmt16
{
    GX_ZC_LINEAR = 0,
    GX_ZC_NEAR = 1,
    GX_ZC_MID = 2,
    GX_ZC_FAR = 3,
} GXZFmt16;

// The embedded frame buffer's size: every render mode draws into 640 x 480 at most.
constexpr int kHostEFBWidth = 640;
constexpr int kHostEFBHeight = 480;
// The largest depth value (24 bits).
constexpr u32 kHostGXMaxZ = 0xFFFFFF;

struct GXState
{
    // The EFB's pixel format and depth compression (GXSetPixelFmt).
    struct Pixel
    {
        GXPixelFmt format = GX_PF_RGB8_Z24;
        GXZFmt16 zFormat = GX_ZC_LINEAR;
    } pixel;

    // What a copy that clears leaves in the EFB (GXSetCopyClear).
    struct CopyClear
    {
        GXColor colour = {0, 0, 0, 0};
        u32 z = kHostGXMaxZ;
    } copyClear;

    // Frame-buffer copy settings (gx_copy.h): the display copy, the texture copy and the filter
    // both copies go through. Rectangles are left, top, width, height in EFB pixels.
    struct Copy
    {
        u16 dispSrc[4] = {0, 0, kHostEFBWidth, kHostEFBHeight};
        u16 dispDstWidth = kHostEFBWidth;
        u16 dispDstHeight = kHostEFBHeight;
        u32 dispYScale = 256; // source rows per display row, in 1/256 (256: one for one)
        u8 dispGamma = 0;     // GXGamma
        u16 texSrc[4] = {0, 0, 0, 0};
        u16 texDstWidth = 0;
        u16 texDstHeight = 0;
        u32 texFormat = 0x6; // GXTexFmt, GX_TF_RGBA8
        bool texHalve = false;
        bool antiAlias = false;
        u8 samplePattern[12][2] = {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                                   {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}};
        bool verticalFilter = false;                  // off: each row copied as it stands
        u8 vfilter[7] = {0, 0, 21, 22, 21, 0, 0};     // weights in 1/64, rows above, centre, below
        bool fieldMode = false;
        bool halfAspectRatio = false;
    } copy;

    // Raster state (GXSetCullMode, GXSetZMode, GXSetZCompLoc, GXSetColorUpdate, GXSetAlphaUpdate,
    // GXSetBlendMode, GXSetDither, GXSetScissor, GXSetZTexture), owned by the raster module and
    // applied by the back end at each draw. Values as gx_raster.h numbers them.
    struct Raster
    {
        u8 cullMode = 2;  // GX_CULL_BACK
        u8 depthTest = 1; // compare enabled
        u8 depthFunc = 3; // GX_LEQUAL
        u8 depthUpdate = 1;
        u8 depthBeforeTexture = 1; // GXSetZCompLoc: compare before texturing (early)
        u8 colourUpdate = 1;
        u8 alphaUpdate = 1;
        u8 blendMode = 0;  // GX_BM_NONE
        u8 blendSrc = 4;   // GX_BL_SRCALPHA
        u8 blendDst = 5;   // GX_BL_INVSRCALPHA
        u8 logicOp = 3;    // GX_LO_COPY
        u8 dither = 1;
        u8 zTexOp = 0;     // GX_ZT_DISABLE: with GX_ZT_REPLACE the last stage's texel is the depth
        u8 zTexFormat = 0x16; // GX_TF_Z24X8
        u32 zTexBias = 0;
        u32 scissor[4] = {0, 0, kHostEFBWidth, kHostEFBHeight}; // left, top, width, height
    } raster;

    // Vertex descriptor, attribute formats and arrays (GXSetVtxDesc, GXSetVtxAttrFmt, GXSetArray),
    // owned by the vertex module. Indexed by GXAttr (gx_vertex.h); formats by GXVtxFmt.
    struct Vertex
    {
        static constexpr int kAttrs = 26; // GX_VA_MAX_ATTR
        static constexpr int kFormats = 8;
        static constexpr int kArrays = 16; // GX_VA_POS .. GX_LIGHT_ARRAY, less GX_VA_POS
        struct Format
        {
            u8 count; // GXCompCnt
            u8 type;  // GXCompType
            u8 frac;  // fraction bits of fixed-point components
        };
        struct Array
        {
            const u8 *base; // big-endian data as it came from disc
            u32 stride;
            u32 size; // bytes held at base (HostGXSetArraySize); 0 until declared
        };
        u8 desc[kAttrs] = {};             // GXAttrType per attribute
        Format format[kFormats][kAttrs] = {};
        Array arrays[kArrays] = {};       // GX_VA_POS + n
        Vertex();
    } vertex;

    // Transform matrices (GXLoad*MtxImm, GXSetProjection, GXSetCurrentMtx, GXSetViewport), owned by
    // the vertex module and read by the combiner module's vertex stage. Matrix memory is indexed
    // by row as on the console: position/normal matrix n is GX_PNMTXn = 3n, texture matrix n is
    // GX_TEXMTXn = 30 + 3n, GX_IDENTITY = 60.
    struct Matrices
    {
        float pos[10][3][4];  // GX_PNMTX0..9, row-major 3x4 (column-vector convention)
        float nrm[10][3][3];  // their normal matrices
        float tex[10][3][4];  // GX_TEXMTX0..9 (a 2x4 load leaves row 2 untouched)
        bool texIs2x4[10];
        float projection[4][4];
        bool orthographic = false;
        u32 currentPosMtx = 0;              // GX_PNMTX0
        u32 currentTexMtx[8] = {60, 60, 60, 60, 60, 60, 60, 60}; // GX_IDENTITY
        float viewport[6] = {0, 0, 640, 480, 0, 1}; // left, top, width, height, near, far
        Matrices();
    } matrices;

    // Colour channels (GXSetNumChans, GXSetChanCtrl, GXSetChanAmbColor, GXSetChanMatColor), owned by
    // the combiner module. ctrl is indexed by GXChannelID: GX_COLOR0, GX_COLOR1, GX_ALPHA0, GX_ALPHA1.
    struct Channels
    {
        struct Ctrl
        {
            u8 enable = 0;    // lit
            u8 ambSrc = 0;    // GX_SRC_REG
            u8 matSrc = 1;    // GX_SRC_VTX
            u8 lightMask = 0; // GX_LIGHT0..7 bits
            u8 diffFn = 0;    // GX_DF_NONE
            u8 attnFn = 2;    // GX_AF_NONE
        };
        u8 count = 1;
        Ctrl ctrl[4];
        GXColor amb[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
        GXColor mat[2] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
    } channels;

    // The eight hardware lights as GXLoadLightObjImm left them (view space), owned by the combiner
    // module. dir is kept negated, as the light objects hold it.
    struct Lights
    {
        struct Light
        {
            GXColor colour = {0, 0, 0, 0};
            float a[3] = {1, 0, 0};
            float k[3] = {1, 0, 0};
            float pos[3] = {0, 0, 0};
            float dir[3] = {0, 0, 0};
        };
        Light light[8];
    } lights;

    // Texture-coordinate generation (GXSetNumTexGens, GXSetTexCoordGen2) and the post-transform
    // matrices of the dual transform (GX_PTTEXMTX0..19, row-major 3x4), owned by the combiner module.
    struct TexGens
    {
        struct Gen
        {
            u8 type = 1; // GX_TG_MTX2x4
            u8 src = 4;  // GX_TG_TEX0 + n; the matrix is matrices.currentTexMtx[n]
            u8 normalize = 0;
            u8 postMtx = 125; // GX_PTIDENTITY
        };
        u8 count = 1;
        Gen gen[8];
        float post[20][3][4];
        TexGens();
    } texGens;

    // The combiner stages (GXSetNumTevStages, GXSetTevOrder, GXSetTevColorIn .. GXSetTevSwapModeTable),
    // owned by the combiner module. Stage 0 starts modulating its map by colour channel 0; the
    // others pass the previous stage on.
    struct Tev
    {
        struct Stage
        {
            u8 coord = 0xFF;                 // GXTexCoordID
            u8 map = 0xFF;                   // GXTexMapID, 0xFF none
            u8 chan = 0xFF;                  // GXChannelID
            u8 colorIn[4] = {15, 15, 15, 0}; // GX_CC_ZERO, .., GX_CC_CPREV
            u8 alphaIn[4] = {7, 7, 7, 0};    // GX_CA_ZERO, .., GX_CA_APREV
            u8 colorOp = 0, colorBias = 0, colorScale = 0, colorClamp = 1, colorOut = 0;
            u8 alphaOp = 0, alphaBias = 0, alphaScale = 0, alphaClamp = 1, alphaOut = 0;
            u8 kColorSel = 0; // GX_TEV_KCSEL_8_8
            u8 kAlphaSel = 0; // GX_TEV_KASEL_8_8
            u8 rasSwap = 0;
            u8 texSwap = 0;
            // GXSetTevIndirect: all zero is a direct stage
            u8 indStage = 0, indFormat = 0, indBias = 0, indMtx = 0, indWrapS = 0, indWrapT = 0, indAddPrev = 0,
               indLod = 0, indAlpha = 0;
        };
        u8 stages = 1;
        Stage stage[16];
        s16 reg[4][4] = {};    // GX_TEVPREV, GX_TEVREG0..2: r, g, b, a (11-bit signed)
        GXColor konst[4] = {}; // GX_KCOLOR0..3
        u8 swapTable[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}};
        Tev();
    } tev;

    // Indirect stages (GXSetNumIndStages, GXSetIndTexOrder, GXSetIndTexCoordScale, GXSetIndTexMtx),
    // owned by the combiner module.
    struct Indirect
    {
        struct Order
        {
            u8 coord = 0;
            u8 map = 0;
            u8 scaleS = 0; // GX_ITS_1
            u8 scaleT = 0;
        };
        u8 stages = 0;
        Order order[4];
        float mtx[3][2][3] = {}; // GX_ITM_0..2
        s8 mtxScale[3] = {};
    } indirect;

    // GXSetAlphaCompare, owned by the combiner module.
    struct AlphaCompare
    {
        u8 comp0 = 7; // GX_ALWAYS
        u8 ref0 = 0;
        u8 op = 0; // GX_AOP_AND
        u8 comp1 = 7;
        u8 ref1 = 0;
    } alphaCompare;

    // GXSetFog and the fog colour register, owned by the combiner module.
    struct Fog
    {
        u8 type = 0; // GX_FOG_NONE
        float startZ = 0;
        float endZ = 1;
        float nearZ = 0.1f;
        float farZ = 1;
        GXColor colour = {0, 0, 0, 0};
    } fog;
};

// The one state record.
GXState &HostGXState();
// Puts every group back to its start-up values (tests, and GXInit).
void HostGXResetState();
