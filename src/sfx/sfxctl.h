#pragma once
// SFXCTL: the base of the sound controllers. A controller turns the game's state (a car's audio
// state, the camera, the game flow) into parameters that sound objects and the mixer read: by
// number from its output block, and through the getters of its class. It plays nothing. The
// owning state creates each controller it needs once, shares it between all its objects, and
// updates the controllers in ascending type number before the objects, so a controller may read
// what lower-numbered ones computed this frame. Main thread only.
#include "audio/snd_base.h"

// Upgrade level of the part a controller models.
enum eSorqUpgradeLevel : int
{
    SORQ_NO_LEVEL = -1,
    SORQ_LEVEL0 = 0,
    SORQ_LEVEL1 = 1,
    SORQ_LEVEL2 = 2,
    SORQ_LEVEL3 = 3,
    SORQ_MAX_LEVEL = 4,
};

// Controller type numbers of the car groups.
enum eSFXCTL_PLAYERCAR_TYPES
{
    SFXCTL_NONE = -1,
    SFXCTL_PHYSICS = 0,
    SFXCTL_WHEEL = 1,
    SFXCTL_SHIFT = 2,
    SFXCTL_ACCELTRANS = 3,
    SFXCTL_ENGINE = 4,
    SFXCTL_HYBRID_MOTOR = 5,
    SFXCTL_TUNNEL = 6,
    SFXCTL_3DCARPOS = 7,
    SFXCTL_3DREAR = 8,
    SFXCTL_3DOBJPOS = 9,
    SFXCTL_3DTUNNELPOS = 10,
    SFXCTL_3DRIGHTWHEEL = 11,
    SFXCTL_3DLEFTWHEEL = 12,
    SFXCTL_3DLEFTWIND = 13,
    SFXCTL_3DRIGHTWIND = 14,
    SFXCTL_3DTRAILERPOS = 15,
    MAX_SFXCTL = 16,
};

enum eSFXCTL_MAIN_TYPES
{
    SFXCTL_MASTER_VOLUME = 0,
    SFXCTL_GAME_STATE = 1,
    SFXCTL_3DMOMENTPOS = 2,
    SFXCTL_3DACTORPOS = 3,
};
enum eSFXCTL_WAYLOOM_TYPES
{
    SFXCTL_WAYLOOM5 = 0,
};
enum eSFXCTL_COLLISION_TYPES
{
    SFXCTL_3DCOLPOS = 0,
    SFXCTL_3DSCRAPEPOS = 1,
};
enum eSFXCTL_TRAFFIC_TYPES
{
    SFXCTL_3DTRAFFIC_POS = 0,
};
enum eSFXCTL_ENVIRO_TYPES
{
    SFXCTL_3DENVIROOBJPOS = 0,
};
enum eSFXCTL_DRIVE_BY
{
    SFXCTL_3DWOOSH_POS = 0,
};
enum eSFXCTL_HELICOPTER
{
    SFXCTL_HELICOPTER = 0,
    SFXCTL_3DHELIPOS = 1,
};

class SFXCTL : public SndBase
{
    SND_DECLARE_TYPE_INFO()
  public:
    void InitSFX() override {}
    void UpdateParams(float) override {}

    // The type number a controller's record gives it (bits 4-15 of the record's id).
    static int TypeNumber(const SFXCTL *c) { return SndID::TypeIndex(c->GetTypeInfo()->ObjectID); }
    // GetController's answer for a controller that needs the type numbers in needs, in order:
    // needs[i], or -1 after the last.
    template <int N>
    static int AskController(int i, const int (&needs)[N])
    {
        return i >= 0 && i < N ? needs[i] : -1;
    }
    // AttachController's keeping of a neighbour: c goes into field when it has type number type
    // and is of field's class (a state may hand over a controller of another class under the same
    // number); true when kept.
    template <typename T>
    static bool KeepController(SFXCTL *c, int type, T *&field)
    {
        if (c == nullptr || TypeNumber(c) != type)
            return false;
        T *kept = dynamic_cast<T *>(c);
        if (kept == nullptr)
            return false;
        field = kept;
        return true;
    }

    eSorqUpgradeLevel m_UGL = SORQ_LEVEL0;
};
