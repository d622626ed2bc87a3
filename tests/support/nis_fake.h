#pragma once
// A cut-scene that is merely there and playing: every INIS call answers the plain default.
// Tests derive from it to record or answer the few calls they look at.
#include "base/utl_com.h"
#include "gameplay/inis.h"

namespace nistest
{
class PlayingNISFake : public UTL::COM::Object, public INIS
{
  public:
    PlayingNISFake() : UTL::COM::Object(1), INIS(this) {}
    void AddCar(UCrc32, IVehicle *) override {}
    IVehicle *GetCar(UCrc32) override { return nullptr; }
    void StartLocation(const UMath::Vector3 &, float) override {}
    void StartLocationInRenderCoords(const bVector3 &, unsigned short) override {}
    const UMath::Matrix4 &GetStartLocation() const override { return UMath::Matrix4::kIdentity; }
    const UMath::Matrix4 &GetStartCameraLocation() const override { return UMath::Matrix4::kIdentity; }
    void SetPreMovie(const char *) override {}
    void SetPostMovie(const char *) override {}
    unsigned int GetType() const override { return 0; }
    void Load(unsigned int, const char *, int, bool) override {}
    bool SkipOverNIS() override { return false; }
    void Pause() override {}
    void UnPause() override {}
    bool IsLoaded() const override { return true; }
    bool IsPlaying() const override { return true; }
    bool InMovie() const override { return false; }
    void ServiceLoads() override {}
    ICEScene *GetScene() override { return nullptr; }
    CAnimScene *GetAnimScene() override { return nullptr; }
    void Release() override {}
    void StartEvents() override {}
    void FireEventTag(const char *) override {}
    void ResetEvents(float) override {}
    void StartPlayingNow() override {}
    bool IsWorldMomement() const override { return false; }
};
} // namespace nistest
