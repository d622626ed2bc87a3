#pragma once
// The GL state a pass of the GL back end changes outside the draw path (a copy, a read-back, the
// combiner's lookup-table rows), saved when the pass starts and put back as the draw path left it
// when it ends. Objects the draw path deleted while they were bound are not bound again. Used on
// the thread whose GL context is current, which must stay current until the state is put back.
#include "host/os_types.h"

class HostGLSavedState
{
  public:
    enum : u32
    {
        // The textures and samplers on units 0 and 1 are saved too, and the samplers unbound: the
        // draw path's sampler objects would override how a pass reads its own textures.
        kTextureUnits = 1u << 0,
        // With kTextureUnits, unit 2 as well (the movie's three planes).
        kThirdTextureUnit = 1u << 1,
        // The unpack row length and alignment of texture uploads.
        kUnpackState = 1u << 2,
    };

    explicit HostGLSavedState(u32 what);
    ~HostGLSavedState();
    HostGLSavedState(const HostGLSavedState &) = delete;
    HostGLSavedState &operator=(const HostGLSavedState &) = delete;

    static constexpr int kCapabilities = 7;
    static constexpr int kUnits = 3;

  private:
    int Units() const { return (m_what & kThirdTextureUnit) ? 3 : 2; }

    u32 m_what;
    int m_drawFramebuffer = 0;
    int m_readFramebuffer = 0;
    float m_viewport[4] = {};
    int m_scissorBox[4] = {};
    int m_program = 0;
    int m_vertexArray = 0;
    int m_activeTexture = 0;
    int m_textures[kUnits] = {};
    int m_samplers[kUnits] = {};
    int m_unpackRowLength = 0;
    int m_unpackAlignment = 4;
    u8 m_colourMask[4] = {};
    u8 m_depthMask = 1;
    u8 m_enabled[kCapabilities] = {};
};

// Turns off every test and blend of the draw path and opens every colour channel, for a pass that
// writes its target's pixels as they are.
void HostGLPlainWrites();

// Whether GL takes sub-pixel viewports (the field jitter's half line) on the current context.
bool HostGLFloatViewports();
