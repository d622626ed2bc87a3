#pragma once
// Drawn geometry for the synthesised disc's solids: quads given by their corners in the solid's
// own space, one strip each (one byte per index for position, colour and texture coordinate), one
// white vertex colour and one normal for all. The renderer culls no faces, so one strip shows from
// both sides; a second strip of the other winding would draw every pixel twice. At most 256
// vertices (64 quads) a solid, as the byte indices allow. The renderer draws each run of strips
// of one poly group with the texture of the run's first strip: a mesh that groups by texture
// puts each texture's strips in a group of their own (add them texture by texture).
#include "base/umath.h"
#include "support/mesh_writer.h"

#include <algorithm>
#include <memory>

namespace testsupport
{
class QuadMesh
{
  public:
    explicit QuadMesh(bool groupByTexture = false) : mGroupByTexture(groupByTexture) {}

    // Corners in order around the quad; texture is the number in the solid's texture table. The
    // quad spans the whole texture, or only its first texel when wholeTexture is false.
    void Quad(const UMath::Vector3 c[4], int8_t texture, bool wholeTexture = true)
    {
        const uint16_t one = wholeTexture ? 1 << 12 : 0;
        const int first = mVertices;
        const int order[4] = {0, 1, 3, 2}; // strip order
        for (int v = 0; v < 4; ++v)
        {
            const UMath::Vector3 &p = c[order[v]];
            PutBEFloat(mDesc.positions, p.x);
            PutBEFloat(mDesc.positions, p.y);
            PutBEFloat(mDesc.positions, p.z);
            PutBE16(mDesc.uvs, static_cast<uint16_t>((v & 1) * one));
            PutBE16(mDesc.uvs, static_cast<uint16_t>((v >> 1) * one));
            for (int a = 0; a < 3; ++a)
            {
                mMin[a] = std::min(mMin[a], p[a]);
                mMax[a] = std::max(mMax[a], p[a]);
            }
        }
        mVertices += 4;
        MeshStripDesc strip;
        strip.format = 1;
        strip.numVerts = 4;
        strip.textureNumber = texture;
        if (mGroupByTexture)
            strip.polyGroup = static_cast<uint8_t>(texture);
        for (int v : {1, 0, 3, 2})
            strip.data.insert(strip.data.end(), {static_cast<uint8_t>(first + v), 0, static_cast<uint8_t>(first + v)});
        mDesc.strips.push_back(strip);
    }
    // An axis-aligned box's six faces, x0..x1 by y0..y1 by z0..z1. With an axis given, only the two
    // faces across it span the whole texture (a wheel's sides) and the others its first texel.
    void Box(const UMath::Vector3 &lo, const UMath::Vector3 &hi, int8_t texture, int wholeTextureAxis = -1)
    {
        const float x[2] = {lo.x, hi.x}, y[2] = {lo.y, hi.y}, z[2] = {lo.z, hi.z};
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side)
            {
                UMath::Vector3 c[4];
                for (int k = 0; k < 4; ++k)
                {
                    const int u = (k == 1 || k == 2) ? 1 : 0, v = k >= 2 ? 1 : 0;
                    const int at[3] = {axis == 0 ? side : u, axis == 1 ? side : (axis == 0 ? u : v),
                                       axis == 2 ? side : v};
                    c[k] = {x[at[0]], y[at[1]], z[at[2]]};
                }
                Quad(c, texture, wholeTextureAxis < 0 || wholeTextureAxis == axis);
            }
    }
    std::shared_ptr<const MeshSolidDesc> Desc()
    {
        MeshSolidDesc d = mDesc;
        PutBE32(d.colours, 0x808080FFu); // 1.0 in the half range
        PutBE32(d.normals, 0x00004000u);
        for (int a = 0; a < 3; ++a)
        {
            d.boxMin[a] = mMin[a];
            d.boxMax[a] = mMax[a];
        }
        return std::make_shared<MeshSolidDesc>(d);
    }

  private:
    bool mGroupByTexture;
    MeshSolidDesc mDesc;
    int mVertices = 0;
    float mMin[3] = {1e9f, 1e9f, 1e9f};
    float mMax[3] = {-1e9f, -1e9f, -1e9f};
};
} // namespace testsupport
