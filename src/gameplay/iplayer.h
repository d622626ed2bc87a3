#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class IFeedback;
class IHud;
class ISimable;
class ISteeringWheel;
struct PlayerSettings;

namespace UMath
{
struct Vector3;
}

enum ePlayerList
{
    PLAYER_ALL = 0,
    PLAYER_LOCAL = 1,
    PLAYER_REMOTE = 2,
    PLAYER_MAX = 3,
};

enum ePlayerHudType
{
    PHT_NONE = 0,
    PHT_STANDARD = 1,
    PHT_DRAG = 2,
    PHT_SPLIT1 = 3,
    PHT_SPLIT2 = 4,
    PHT_DRAG_SPLIT1 = 5,
    PHT_DRAG_SPLIT2 = 6,
};

// A player: the simable it drives, its settings, HUD, render and controller ports, force feedback
// and game breaker (charge 0 to 1); at most 8 in each player list.
class IPlayer : public UTL::COM::IUnknown,
                public UTL::Collections::ListableSet<IPlayer, UTL::Limits::kPlayersPerList, ePlayerList, PLAYER_MAX>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IPlayer(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IPlayer() override {}

    virtual ISimable *GetSimable() const = 0;
    virtual bool IsLocal() const = 0;
    virtual const UMath::Vector3 &GetPosition() const = 0;
    virtual bool SetPosition(const UMath::Vector3 &position) = 0;
    virtual PlayerSettings *GetSettings() const = 0;
    virtual void SetSettings(int index) = 0;
    virtual int GetSettingsIndex() const = 0;
    virtual IHud *GetHud() const = 0;
    virtual void SetHud(ePlayerHudType type) = 0;
    virtual void SetRenderPort(int port) = 0;
    virtual int GetRenderPort() const = 0;
    virtual void SetControllerPort(int port) = 0;
    virtual int GetControllerPort() const = 0;
    virtual IFeedback *GetFFB() = 0;
    virtual ISteeringWheel *GetSteeringDevice() = 0;
    virtual bool InGameBreaker() const = 0;
    virtual bool CanRechargeNOS() const = 0;
    virtual void ResetGameBreaker(bool full) = 0;
    virtual void ChargeGameBreaker(float amount) = 0;
    virtual bool ToggleGameBreaker() = 0;
};
