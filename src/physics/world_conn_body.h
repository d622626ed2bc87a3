#pragma once
// The world body layer's packets: opening the connection through which the world draws a physics
// object's body ("WorldBodyConn"), the body's per-frame state, and the one-shot move of a body
// ("World_UpdateBody"). They live in memory only, so
// Size() is the host size of the class. Matrices are in simulation axes, translation in row 3.
#include "base/string_hash.h"
#include "base/umath.h"
#include "sim/sim_service.h"

namespace WorldConn
{
class Pkt_Body_Open : public Sim::Packet
{
  public:
    Pkt_Body_Open(const UMath::Matrix4 &matrix, unsigned int id) : mMatrix(matrix), mID(id) {}
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    UMath::Matrix4 mMatrix;
    unsigned int mID; // world id of the body
};

class Pkt_Body_Service : public Sim::Packet
{
  public:
    Pkt_Body_Service() : mMatrix(UMath::Matrix4::kIdentity), mVelocity{0.0f, 0.0f, 0.0f} {}
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    UMath::Matrix4 mMatrix;
    UMath::Vector3 mVelocity; // linear, m/s
};

// Moves the body of the id once; a body nobody references is not kept.
class Pkt_Body_Send : public Sim::Packet
{
  public:
    Pkt_Body_Send(const UMath::Matrix4 &matrix, unsigned int id) : mMatrix(matrix), mID(id) {}
    UCrc32 ConnectionClass() override;
    const void *Type() override { return SType(); }
    unsigned int Size() override { return sizeof(*this); }
    static const void *SType();

    UMath::Matrix4 mMatrix;
    unsigned int mID; // world id of the body
};
} // namespace WorldConn
