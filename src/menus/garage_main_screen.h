#pragma once
// GarageMainScreen: the invisible screen of "GarageMain.fng" that owns the 3-D garage behind the
// menus: the backdrop models of the current garage, the player's car on a turntable and the
// orbit camera whose framing follows the menu at the base of the package stack. It owns the
// rendering car, the camera mover, the backdrop models and two action queues (ports 0 and 1);
// the car comes from the global GarageCarLoader. One exists while its package is pushed
// (GetInstance). Main thread only.
#include "menus/in_game_screens_entry.h"
#include "ui/fe_manager.h"
#include "ui/menu_screen.h"

#include <cstdint>

class ActionQueue;
class FrontEndRenderingCar;
class GarageCarLoader;
class SelectCarCameraMover;
class eModel;
class eView;
struct FEString;
struct bMatrix4;

// MenuScreen *CreateGarageMainScreen(ScreenConstructorData *sd) lives with the other creators.
MenuScreen *CreateGarageMainScreen(ScreenConstructorData *sd);

// The garage's turntable and camera tuning.
extern float CarRotateSpeed;                        // degrees per 1/60 s of the turntable
extern int sNumTicksBeforeCamMovesBackToScreenPosition; // ticks after the last stick input
extern int sNumTicksSinceUserMovedCamera;           // the countdown
extern bool bAutoMovement;
extern bool bPass1;
extern float cam_blur;
extern float CarSelectTireSteerAngle; // degrees of the front wheels

// The backdrop: every loaded solid whose name starts with a prefix, in the renderer's solid
// order, up to kMaxModels; bit i of each set is model i.
class FEGeometryModels
{
  public:
    static constexpr int kMaxModels = 32;
    FEGeometryModels() = default;
    ~FEGeometryModels() { UnInit(); }
    FEGeometryModels(const FEGeometryModels &) = delete;
    FEGeometryModels &operator=(const FEGeometryModels &) = delete;

    void Init(const char *prefix);
    void UnInit();
    // flags 4: only shadow-map casters; 1: not next-gen-only models; 2: not current-gen-only ones.
    void Render(eView *view, bMatrix4 *matrix, unsigned int flags);
    int GetNumModels() const { return mNumModels; }
    // Models the last Render submitted to its view.
    int GetNumDrawn() const { return mNumDrawn; }
    eModel *GetModel(int i) const { return i >= 0 && i < mNumModels ? mModels[i] : nullptr; }

    uint32_t mModelCastsShadowMapFlags = 0;
    uint32_t mModelCurrGenOnly = 0;
    uint32_t mModelNextGenOnly = 0;
    int mNumModels = 0;
    eModel **mModels = nullptr;
    int mNumDrawn = 0;
};

// The camera views, as keys of "frontend" collections.
constexpr unsigned int kGarageFallbackScreenKey = 0x3b5aea62;
constexpr unsigned int kGarageFallbackCameraKey = 0xF907E767;
unsigned int FindScreenInfo(const char *package, int index);
unsigned int FindScreenCameraInfo(unsigned int key);
unsigned int FindGarageCameraInfo(const char *prefix);
unsigned int FindGarageEntryCameraInfo();
unsigned int FindGarageFinalCameraInfo();
const char *GetCurrentGarageName();
// Degrees to the renderer's 16-bit angles (65536 to a turn).
unsigned short GarageAngle(float degrees);

class GarageMainScreen : public MenuScreen
{
  public:
    static constexpr uint32_t kMsgHide = 0x0AD4BBDC;
    static constexpr uint32_t kMsgShow = 0x18883F75;
    static constexpr uint32_t kMsgInput = 0xD0678849;
    static constexpr uint32_t kMsgCarChanging = 0xA05A328E;
    static constexpr uint32_t kMsgNewCarShown = 0x913FA282;
    static constexpr const char *kPackage = "GarageMain.fng";

    GarageMainScreen(ScreenConstructorData *sd, int viewID, RideInfo *ride, int player);
    ~GarageMainScreen() override;

    // The screen of "GarageMain.fng", or null.
    static GarageMainScreen *GetInstance() { return sInstance; }

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    void EnableCarRendering();
    void DisableCarRendering();
    bool IsCarRendering() const;
    void SetRideInfo(RideInfo *ride, CarViewer::eSetRideInfoReasons reason);
    void CancelCarLoad();
    void UpdateCurrentCameraView(bool force);
    void RefreshBackground();
    static void BackgroundLoaded(void *param);
    // Each frame from the renderer: the backdrop in the screen's view, then the particle emitters.
    void HandleRender(unsigned int flags);
    void HandleTick();
    void HandleJoyEvents();
    void HandleShowPackage();
    void HandleHidePackage();
    void PlaceCar();
    void SetCustomizationCategory(int category) { mCustomizationCategory = category; }

    // Placement of the current garage type (degrees, world units).
    static float GetCarRotationX();
    static float GetCarRotationY();
    static float GetCarRotationZ();
    static float GetGeometryZAngle();
    static float GetGeometryXPos() { return 0.0f; }
    static float GetGeometryYPos();
    static float GetGeometryZPos() { return 0.0f; }

    FrontEndRenderingCar *GetRenderingCar() const { return RenderingCar; }
    SelectCarCameraMover *GetCameraMover() const { return pCameraMover; }
    FEGeometryModels &GetGeometryModels() { return mGeometryModels; }
    ActionQueue *GetActionQueue(int i) const { return i == 0 || i == 1 ? mActionQ[i] : nullptr; }

    GarageCarLoader *TheGarageCarLoader;
    CarViewer::eSetRideInfoReasons LoadingReason = CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR;
    FrontEndRenderingCar *RenderingCar = nullptr;
    FEGeometryModels mGeometryModels;
    SelectCarCameraMover *pCameraMover = nullptr;
    int Player = 0;
    int CarState = 0; // 0 waiting for the loader to switch, 1 switched or cancelled
    bool CameraPushRequested = false;
    unsigned int DesiredCamKey = 0;
    ActionQueue *mActionQ[2] = {};
    FEString *pCarName = nullptr;
    FEString *pPlayerName = nullptr;
    int HideEntireScreen = 1;
    int ViewID = 1;
    unsigned int mScreenKeyCamIsSetTo = 0; // the menu key the camera was last aimed for
    bool bUserRotate = false;
    float mOrbitV = 0.0f, mOrbitH = 0.0f, mZoom = 0.0f; // current stick inputs
    float mZoomOut = 0.0f, mZoomIn = 0.0f;
    int mCustomizationCategory = -1;

  private:
    bool mCameraPlaced = false; // the camera mover has been given an orientation
    void SetCarNameLabel();
    // The car's name shows while the car does and no screen's opaque image covers its place: the
    // garage is a no-control package drawn over the screens, so the name must give way by itself
    // where a screen's backdrop hides the car.
    void RefreshCarName();
    bool CarNameCovered() const;
    void AimCamera(unsigned int menuKey, unsigned int cameraKey);
    bool TurntableReady() const;
    void ReadPort(ActionQueue *queue);

    static inline GarageMainScreen *sInstance = nullptr;
};
