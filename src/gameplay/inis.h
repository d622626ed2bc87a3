#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class CAnimScene;
class ICEScene;
class IVehicle;
class UCrc32;
struct bVector3;

namespace UMath
{
struct Matrix4;
struct Vector3;
} // namespace UMath

// The running cut-scene, the one current instance: its cars, start location, movies, loading,
// playback and events. The start locations are matrices whose translation row (v3) holds the
// position in simulation axes.
class INIS : public UTL::COM::IUnknown, public UTL::Collections::Singleton<INIS>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit INIS(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Singleton<INIS>(this)
    {
    }
    ~INIS() override {}

    virtual void AddCar(UCrc32 channel, IVehicle *vehicle) = 0;
    virtual IVehicle *GetCar(UCrc32 channel) = 0;
    virtual void StartLocation(const UMath::Vector3 &position, float direction) = 0;
    virtual void StartLocationInRenderCoords(const bVector3 &position, unsigned short angle) = 0;
    virtual const UMath::Matrix4 &GetStartLocation() const = 0;
    virtual const UMath::Matrix4 &GetStartCameraLocation() const = 0;
    virtual void SetPreMovie(const char *name) = 0;
    virtual void SetPostMovie(const char *name) = 0;
    virtual unsigned int GetType() const = 0;
    // type: a CAnimChooser::eType.
    virtual void Load(unsigned int type, const char *name, int cameraTrack, bool playNow) = 0;
    // False when the scene may not be skipped now.
    virtual bool SkipOverNIS() = 0;
    virtual void Pause() = 0;
    virtual void UnPause() = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsPlaying() const = 0;
    // A cut-scene activity exists and plays.
    static bool IsScenePlaying()
    {
        const INIS *nis = Get();
        return nis != nullptr && nis->IsPlaying();
    }
    virtual bool InMovie() const = 0;
    virtual void ServiceLoads() = 0;
    // The moment's scene or the animation scene, as the cinematic camera follows it.
    virtual ICEScene *GetScene() = 0;
    virtual CAnimScene *GetAnimScene() = 0;
    virtual void Release() = 0;
    virtual void StartEvents() = 0;
    virtual void FireEventTag(const char *tag) = 0;
    virtual void ResetEvents(float time) = 0;
    virtual void StartPlayingNow() = 0;
    virtual bool IsWorldMomement() const = 0;
};
