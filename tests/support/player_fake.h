#pragma once
// A local player that answers every query with its neutral value: the car it was given (or none),
// that car's position, no settings, HUD or devices, port 0, the speed breaker off. It lists itself
// as a local player for its life. Tests derive from it and override what they follow.
#include "gameplay/iplayer.h"
#include "sim/isimable.h"

namespace testsupport
{
class NeutralPlayer : public IPlayer
{
  public:
    NeutralPlayer(UTL::COM::Object *owner, ISimable *car) : IPlayer(owner), mCar(car)
    {
        IPlayer::AddToList(PLAYER_ALL);
        IPlayer::AddToList(PLAYER_LOCAL);
    }
    ~NeutralPlayer() override { IPlayer::UnList(); }

    ISimable *GetSimable() const override { return mCar; }
    bool IsLocal() const override { return true; }
    const UMath::Vector3 &GetPosition() const override { return mCar != nullptr ? mCar->GetPosition() : mOrigin; }
    bool SetPosition(const UMath::Vector3 &) override { return false; }
    PlayerSettings *GetSettings() const override { return nullptr; }
    void SetSettings(int) override {}
    int GetSettingsIndex() const override { return 0; }
    IHud *GetHud() const override { return nullptr; }
    void SetHud(ePlayerHudType) override {}
    void SetRenderPort(int) override {}
    int GetRenderPort() const override { return 0; }
    void SetControllerPort(int) override {}
    int GetControllerPort() const override { return 0; }
    IFeedback *GetFFB() override { return nullptr; }
    ISteeringWheel *GetSteeringDevice() override { return nullptr; }
    bool InGameBreaker() const override { return false; }
    bool CanRechargeNOS() const override { return false; }
    void ResetGameBreaker(bool) override {}
    void ChargeGameBreaker(float) override {}
    bool ToggleGameBreaker() override { return false; }

  private:
    ISimable *mCar;
    UMath::Vector3 mOrigin = {0.0f, 0.0f, 0.0f};
};
} // namespace testsupport
