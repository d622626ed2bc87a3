/*
 * Shows a car in the garage: loads and places it, aims the camera for the menu in front and keeps
 * the backdrop matched to the garage type. Messages come in through NotificationMessage, and
 * HandleTick does the steady work: it takes a finished car from the garage car loader, reads the
 * sticks, re-aims the camera when the menu's key changes, and then updates the car's place, its
 * name and the backdrop. Camera views are attribute collections found by a key built from mode,
 * menu or garage names, with fixed fallbacks. The turntable's state is kept in globals, not in the
 * screen.
 */
#include "menus/garage_main_screen.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "audio/jvx_sound.h"
#include "audio/sound_players.h"
#include "base/bmath.h"
#include "base/bstring.h"
#include "camera/select_car_camera_mover.h"
#include "cars/car_info.h"
#include "cars/front_end_car.h"
#include "data/resource_file.h"
#include "events/event_catalogue.h"
#include "input/action_queue.h"
#include "main/fe_load.h"
#include "main/timer.h"
#include "menus/garage_car_loader.h"
#include "profile/fe_database_entry.h"
#include "render/emitter_system.h"
#include "render/engine_plat.h"
#include "render/ematrix.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/models.h"
#include "render/solids.h"
#include "track/screen_effects.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/fengine.h"
#include "ui/screen_factory.h"

#include <cmath>
#include <cstring>

float CarRotateSpeed = 0.5f;
int sNumTicksBeforeCamMovesBackToScreenPosition = 300;
// Counts down, not up: input or a camera move sets it to the ticks still to wait, and 0 means that
// the camera may move on its own again.
int sNumTicksSinceUserMovedCamera = 0;
// bAutoMovement is set while the turntable runs, bPass1 while the camera travels back to the
// menu's view before the turntable may start.
bool bAutoMovement = false;
bool bPass1 = false;
float cam_blur = 0.0f;
float CarSelectTireSteerAngle = 21.6723f;

namespace
{
constexpr float kCarPositionOffsetX = 0.0f;
constexpr float kCarPositionOffsetY = 0.0f;
constexpr float kMissingWheelRadius = 1.5f;
constexpr float kCarGroundClearance = 0.025f;
constexpr uint32_t kCarNameText[2] = {0xDB8CCEF6, 0xDB8CCEF7};
constexpr uint32_t kPlayerNameText[2] = {0x83003E0D, 0x83003E0E};
constexpr int kBackgroundFadeOffScript = 0x014035FB;
constexpr int kTicksPerSecond = 60;

eGarageType GarageType()
{
    FEManager *manager = FEManager::Get();
    return manager ? manager->GetGarageType() : GARAGETYPE_NONE;
}

bool InMode(unsigned int mode)
{
    return FEDatabase != nullptr && FEDatabase->MatchesGameMode(mode);
}

bool CollectionExists(unsigned int key)
{
    return Attrib::FindCollection(Attrib::Gen::frontend::ClassKey(), key) != nullptr;
}

unsigned int LowerKey(const char *text)
{
    return Attrib::StringToLowerCaseKey(text);
}

// The menu's key without the customisation category: the front-end mode's prefix and the name.
unsigned int ModeScreenKey(const char *name)
{
    // Modes can hold at the same time, so the order decides: car lot wins over career, and quick
    // race is tested together with mode select before it is tested alone. The career manager has
    // one key for all its menus and ignores the name.
    char key[128];
    const char *prefix = "";
    if (InMode(eFE_GAME_MODE_CAR_LOT))
        prefix = "carlot_";
    else if (InMode(eFE_GAME_MODE_CAREER))
        prefix = "career_";
    else if (InMode(eFE_GAME_MODE_QUICK_RACE) && InMode(eFE_GAME_MODE_MODE_SELECT))
        prefix = "quickrace_";
    else if (InMode(eFE_GAME_MODE_QUICK_RACE))
        prefix = "quickracemain_";
    else if (InMode(eFE_GAME_MODE_ONLINE) || InMode(eFE_GAME_MODE_LAN))
        prefix = "online_";
    else if (InMode(eFE_GAME_MODE_OPTIONS))
        prefix = "options_";
    else if (InMode(eFE_GAME_MODE_CAREER_MANAGER))
        return LowerKey("career_manager");
    bSNPrintf(key, sizeof(key), "%s%s", prefix, name);
    return LowerKey(key);
}

const Attrib::Gen::frontend CameraView(unsigned int key)
{
    return Attrib::Gen::frontend(key);
}

void SetIdentity(bMatrix4 *m)
{
    bIdentity(m);
}

void Translate(bMatrix4 *m, float x, float y, float z)
{
    // Adds to the translation row directly, so the offset is not turned by a rotation already in
    // the matrix.
    m->v3.x += x;
    m->v3.y += y;
    m->v3.z += z;
}
} // namespace

unsigned short GarageAngle(float degrees)
{
    // A full turn is 65536 units: 90 degrees give 5898240 / 360 = 16384. Negative angles wrap, so
    // -0.379623 gives -69, stored as 65467, and anything under about 0.0055 degrees becomes 0.
    return static_cast<unsigned short>(static_cast<int>(degrees * 65536.0f) / 360);
}

// ---- camera keys ----

unsigned int FindScreenInfo(const char *package, int index)
{
    char name[64] = {};
    const int length = package ? static_cast<int>(strlen(package)) : 0;
    if (length - 4 <= 3)
        return kGarageFallbackScreenKey;
    // Strips the four-character extension: the 12 characters of MyScreen.fng give keep 9, which is
    // eight characters and the terminator.
    const int keep = length - 4 + 1;
    bSafeStrCpy(name, package, keep < static_cast<int>(sizeof(name)) ? keep : static_cast<int>(sizeof(name)));
    char key[128];
    if (InMode(eFE_GAME_MODE_CUSTOMIZE))
    {
        // The key with the category index is tried first, customize_MyScreen_2 for index 2, and
        // the key without it next, so a category needs its own collection only where its view
        // differs. A negative index means no category.
        if (index >= 0)
        {
            bSNPrintf(key, sizeof(key), "customize_%s_%d", name, index);
            if (CollectionExists(LowerKey(key)))
                return LowerKey(key);
        }
        bSNPrintf(key, sizeof(key), "customize_%s", name);
        return CollectionExists(LowerKey(key)) ? LowerKey(key) : kGarageFallbackScreenKey;
    }
    const unsigned int modeKey = ModeScreenKey(name);
    return CollectionExists(modeKey) ? modeKey : kGarageFallbackScreenKey;
}

unsigned int FindScreenCameraInfo(unsigned int key)
{
    if (!CollectionExists(key))
        return kGarageFallbackCameraKey;
    // The menu's collection does not hold the view itself; cam_angle refers to the collection that
    // does, so several menus can share one view.
    return CameraView(key).cam_angle().GetCollectionKey();
}

unsigned int FindGarageCameraInfo(const char *prefix)
{
    char key[128];
    // In the car lot the prefix angle_entry_ gives angle_entry_car_lot, so each name returned by
    // GetCurrentGarageName needs its own entry and final collection or takes the fallback view.
    bSNPrintf(key, sizeof(key), "%s%s", prefix, GetCurrentGarageName());
    return CollectionExists(LowerKey(key)) ? LowerKey(key) : kGarageFallbackCameraKey;
}

unsigned int FindGarageEntryCameraInfo()
{
    return FindGarageCameraInfo("angle_entry_");
}

unsigned int FindGarageFinalCameraInfo()
{
    return FindGarageCameraInfo("angle_final_");
}

const char *GetCurrentGarageName()
{
    switch (GarageType())
    {
        case GARAGETYPE_CAREER_SAFEHOUSE:
            return "career_safehouse";
        case GARAGETYPE_CUSTOMIZATION_SHOP:
            return "customization_shop";
        case GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM:
            return "backroom";
        case GARAGETYPE_CAR_LOT:
            return "car_lot";
        default:
            return InMode(eFE_GAME_MODE_CAREER_MANAGER) ? "career_manager" : "main_fe";
    }
}

// ---- backdrop models ----

void FEGeometryModels::Init(const char *prefix)
{
    // Frees the models of an earlier Init first, so the set can be built again when a new backdrop
    // has loaded. The array exists even when no solid matches; UnInit frees it in that case too.
    UnInit();
    mModels = new eModel *[kMaxModels];
    const int prefixLength = static_cast<int>(strlen(prefix));
    if (SolidList.IsEmpty())
        return;
    for (eNode32 *node = SolidList.GetHead(); node != &SolidList && mNumModels < kMaxModels; node = node->Next)
    {
        eSolid *solid = eSolid::FromNode(node);
        // The prefix matches in either case, but the tags below are matched exactly:
        // backdrop_CAST_SHADOW_MAP is a shadow caster, BACKDROP_cast_shadow_map is not.
        if (bStrNICmp(solid->Name, prefix, prefixLength) != 0)
            continue;
        eModel *model = new eModel;
        if (model == nullptr)
            break;
        model->Init(solid->NameHash);
        // Bit i in the three masks belongs to mModels[i], so kMaxModels must not exceed 32. The
        // bit is taken before mNumModels is advanced.
        const uint32_t bit = 1u << mNumModels;
        if (strstr(solid->Name, "CAST_SHADOW_MAP"))
            mModelCastsShadowMapFlags |= bit;
        if (strstr(solid->Name, "CURRGEN"))
            mModelCurrGenOnly |= bit;
        if (strstr(solid->Name, "NEXTGEN"))
            mModelNextGenOnly |= bit;
        mModels[mNumModels++] = model;
    }
}

void FEGeometryModels::UnInit()
{
    for (int i = 0; i < mNumModels; ++i)
    {
        mModels[i]->UnInit();
        delete mModels[i];
    }
    delete[] mModels;
    mModels = nullptr;
    mNumModels = 0;
    mModelCastsShadowMapFlags = mModelCurrGenOnly = mModelNextGenOnly = 0;
}

void FEGeometryModels::Render(eView *view, bMatrix4 *matrix, unsigned int flags)
{
    mNumDrawn = 0;
    if (view == nullptr)
        return;
    for (int i = 0; i < mNumModels; ++i)
    {
        const uint32_t bit = 1u << i;
        // The flags narrow the set and can be combined: 4 keeps the shadow casters, 1 drops the
        // NEXTGEN models, 2 drops the CURRGEN models. With flags 5 a caster tagged NEXTGEN is
        // skipped and an untagged caster is drawn.
        if ((flags & 4) && !(mModelCastsShadowMapFlags & bit))
            continue;
        if ((flags & 1) && (mModelNextGenOnly & bit))
            continue;
        if ((flags & 2) && (mModelCurrGenOnly & bit))
            continue;
        view->Render(mModels[i], matrix, nullptr, 4, nullptr);
        ++mNumDrawn;
    }
}

// ---- the screen ----

MenuScreen *CreateGarageMainScreen(ScreenConstructorData *sd)
{
    return new GarageMainScreen(sd, EVIEW_PLAYER1, &TopOrFullScreenRide, 0);
}

GarageMainScreen::GarageMainScreen(ScreenConstructorData *sd, int viewID, RideInfo *ride, int player)
    : MenuScreen(sd), TheGarageCarLoader(GetGarageCarLoader()), Player(player == 1 ? 1 : 0), ViewID(viewID)
{
    sInstance = this;
    SetAsGarageScreen();
    for (int port = 0; port < 2; ++port)
    {
        mActionQ[port] = new ActionQueue(port, ActionQueueConfig::kFrontEnd, "GarageMainScreen", false);
        mActionQ[port]->Enable(true);
    }
    pCarName = FEngFindString(GetPackageName(), kCarNameText[Player]);
    pPlayerName = FEngFindString(GetPackageName(), kPlayerNameText[Player]);
    if (pPlayerName && FEDatabase)
        FEPrintf(pPlayerName, "%s", FEDatabase->GetUserProfile(Player)->GetProfileName());
    SetRideInfo(ride, LoadingReason);
    CarState = 0;
    RenderingCar = new FrontEndRenderingCar(nullptr, viewID);
    pCameraMover = new SelectCarCameraMover(viewID);
    mGeometryModels.Init("BACKDROP");
    SetCarNameLabel();
    SetSelectCarLighting(viewID, 0.0f, 0);
    // Runs last because a tick uses the rendering car and the camera mover. It lets the camera be
    // aimed at once instead of a tick later.
    HandleTick();
}

GarageMainScreen::~GarageMainScreen()
{
    delete pCameraMover;
    delete RenderingCar;
    mGeometryModels.UnInit();
    if (g_pJVXSound && g_pJVXSound->m_pFESnd)
        g_pJVXSound->m_pFESnd->DestroyAllDriveOnSnds();
    for (ActionQueue *&queue : mActionQ)
    {
        delete queue;
        queue = nullptr;
    }
    // A newer garage screen may already have put itself here; its pointer must survive this one's
    // destruction.
    if (sInstance == this)
        sInstance = nullptr;
}

void GarageMainScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    switch (msg)
    {
        case kMsgHide:
            HandleHidePackage();
            break;
        case kMsgShow:
            // Cleared before the car is shown again, because PlaceCar hides the car on each tick
            // while this is set.
            HideEntireScreen = 0;
            HandleShowPackage();
            break;
        case FE_MSG_TICK:
            HandleTick();
            break;
        case kMsgInput:
            HandleJoyEvents();
            break;
        default:
            break;
    }
}

// The car's name goes with the car: an empty garage names no car.
void GarageMainScreen::EnableCarRendering()
{
    if (RenderingCar)
        RenderingCar->Visible = 1;
    RefreshCarName();
}

void GarageMainScreen::DisableCarRendering()
{
    if (RenderingCar)
        RenderingCar->Visible = 0;
    RefreshCarName();
}

void GarageMainScreen::RefreshCarName()
{
    if (pCarName == nullptr)
        return;
    const bool shown = IsCarRendering() && !CarNameCovered();
    if (shown == ((pCarName->Flags & FEOBJ_HIDDEN) == 0))
        return;
    if (shown)
        FEngSetVisible(pCarName);
    else
        FEngSetInvisible(pCarName);
}

bool GarageMainScreen::CarNameCovered() const
{
    const FEObjData *name = pCarName ? pCarName->GetObjData() : nullptr;
    const FEPackage *garage = GetPackage();
    if (name == nullptr || garage == nullptr || cFEng::mInstance == nullptr || cFEng::mInstance->mFEng == nullptr)
        return false;
    for (FEPackage *screen = cFEng::mInstance->mFEng->GetPackageList().GetFirstPackage(); screen;
         screen = screen->GetNext())
    {
        if (screen->Priority >= garage->Priority)
            break; // the list runs up in priority: the rest draw with or over the garage
        for (FEObject *object = screen->GetFirstObject(); object; object = object->GetNext())
        {
            const FEObjData *data = object->GetObjData();
            // A movie covers its place as an opaque image does: the tutorial's fills the screen.
            const bool covers = object->Type == FE_Image || object->Type == FE_MultiImage || object->Type == FE_Movie;
            // Just the name's anchor point is tested, not the extent of its text: an image 640
            // wide at x 0 covers names placed from x -320 to 320, edges included. Hidden or partly
            // transparent pictures do not count.
            if (data == nullptr || !covers || (object->Flags & FEOBJ_HIDDEN) || data->Col.a < 255)
                continue;
            // Top-level images and movies are placed by their centre, in the same picture units as the name.
            if (fabsf(name->Pos.x - data->Pos.x) <= data->Size.x * 0.5f &&
                fabsf(name->Pos.y - data->Pos.y) <= data->Size.y * 0.5f)
                return true;
        }
    }
    return false;
}

bool GarageMainScreen::IsCarRendering() const
{
    return RenderingCar && RenderingCar->Visible != 0;
}

void GarageMainScreen::SetCarNameLabel()
{
    // Reads the ride being loaded and not the one on display, so the name changes as soon as a
    // load starts; LoadRideInfo must have run before. For a type named ABC the label is
    // CAR_NAME_ABC.
    const RideInfo *ride = &TheGarageCarLoader->LoadingRideInfo;
    if (pCarName == nullptr || ride->Type == CARTYPE_NONE)
        return;
    const char *name = GetCarTypeName(ride->Type);
    if (name)
        FEngSetLanguageHash(pCarName, FEngHashString("CAR_NAME_%s", name));
}

void GarageMainScreen::SetRideInfo(RideInfo *ride, CarViewer::eSetRideInfoReasons reason)
{
    if (ride == nullptr)
        return;
    LoadingReason = reason;
    TheGarageCarLoader->LoadRideInfo(ride);
    // State 0 waits for the loader's new car in HandleTick; 1 means there is nothing to take.
    CarState = 0;
    // A car of another type is hidden until its replacement is ready. The same type stays in view,
    // so a ride that differs only in its parts does not make the car vanish during the load.
    if (RenderingCar && IsCarRendering() && RenderingCar->GetCarType() != ride->Type)
    {
        DisableCarRendering();
        if (cFEng::mInstance)
            cFEng::mInstance->QueueGameMessage(kMsgCarChanging, nullptr, 0xFF);
    }
    SetCarNameLabel();
}

void GarageMainScreen::CancelCarLoad()
{
    CarState = 1;
    TheGarageCarLoader->CancelCarLoad();
}

void GarageMainScreen::HandleHidePackage()
{
    HideEntireScreen = 1;
    DisableCarRendering();
}

void GarageMainScreen::HandleShowPackage()
{
    EnableCarRendering();
    if (InMode(eFE_GAME_MODE_QUICK_RACE))
        return;
    UpdateCurrentCameraView(true);
    // A step of zero time applies the entry view at once without advancing the move to the final
    // one.
    pCameraMover->Update(0.0f);
    CameraPushRequested = true;
}

void GarageMainScreen::UpdateCurrentCameraView(bool force)
{
    if (!CameraPushRequested && !force)
        return;
    const Attrib::Gen::frontend entry(FindGarageEntryCameraInfo());
    bVector3 orbit(entry.cam_orbit_vertical(), entry.cam_orbit_horizontal(), entry.cam_orbit_radius());
    bVector3 lookAt(entry.cam_lookat_x(), entry.cam_lookat_y(), entry.cam_lookat_z());
    // The camera jumps to the garage's entry view, and the desired orientation set below makes it
    // glide from there to the final view.
    pCameraMover->SetCurrentOrientation(orbit, entry.cam_roll_angle(), entry.cam_fov(), lookAt);
    mCameraPlaced = true;
    const Attrib::Gen::frontend final(FindGarageFinalCameraInfo());
    bVector3 finalOrbit(final.cam_orbit_vertical(), final.cam_orbit_horizontal(), final.cam_orbit_radius());
    bVector3 finalLookAt(final.cam_lookat_x(), final.cam_lookat_y(), final.cam_lookat_z());
    pCameraMover->SetDesiredOrientation(finalOrbit, final.cam_roll_angle(), final.cam_fov(), finalLookAt,
                                        final.cam_anim_speed(), final.cam_damping(), final.cam_periods());
    CameraPushRequested = false;
}

bool GarageMainScreen::TurntableReady() const
{
    return sNumTicksSinceUserMovedCamera == 0 && bUserRotate && !bAutoMovement;
}

void GarageMainScreen::AimCamera(unsigned int menuKey, unsigned int cameraKey)
{
    mScreenKeyCamIsSetTo = menuKey;
    bUserRotate = CameraView(menuKey).cam_user_rotate();
    // While a push is requested the view is left to UpdateCurrentCameraView; the menu's key and
    // the turn flag are recorded all the same.
    if (CameraPushRequested)
        return;
    const Attrib::Gen::frontend view(cameraKey);
    bVector3 orbit(view.cam_orbit_vertical(), view.cam_orbit_horizontal(), view.cam_orbit_radius());
    bVector3 lookAt(view.cam_lookat_x(), view.cam_lookat_y(), view.cam_lookat_z());
    // A new screen's camera has no orientation yet: a move from there starts at the world origin,
    // inside the car, looking up through the floor. Its first view is a cut.
    const bool cut = !mCameraPlaced;
    if (cut)
    {
        pCameraMover->SetCurrentOrientation(orbit, view.cam_roll_angle(), view.cam_fov(), lookAt);
        mCameraPlaced = true;
    }
    pCameraMover->SetDesiredOrientation(orbit, view.cam_roll_angle(), view.cam_fov(), lookAt, view.cam_anim_speed(),
                                        view.cam_damping(), view.cam_periods());
    if (cut)
        pCameraMover->Update(0.0f);
}

void GarageMainScreen::HandleTick()
{
    if (CarState == 0 && TheGarageCarLoader->HasNewCar())
    {
        TheGarageCarLoader->Switch();
        CarState = 1;
        if (RideInfo *current = TheGarageCarLoader->GetCurrentRideInfo())
        {
            RenderingCar->ReInit(current);
            EnableCarRendering();
            if (cFEng::mInstance)
                cFEng::mInstance->QueueGameMessage(kMsgNewCarShown, nullptr, 0xFF);
        }
    }
    HandleJoyEvents();
    // The wait runs only while both orbit speeds and the zoom are at rest, so holding a stick over
    // keeps it from running out.
    if (mOrbitV == 0.0f && mOrbitH == 0.0f && mZoom == 0.0f && !CarGuysCamera && sNumTicksSinceUserMovedCamera > 0)
        --sNumTicksSinceUserMovedCamera;
    // The turntable starts once the camera has come back and the menu lets the car be turned.
    const bool turntable = TurntableReady();
    // Taken as a copy because the block below clears bPass1; reading it again further down would
    // aim the camera a second time in the tick that starts the turntable.
    const bool pass1 = bPass1;
    if (turntable && pass1)
    {
        pCameraMover->SetHRotateSpeed(CarRotateSpeed);
        bPass1 = false;
        bAutoMovement = true;
    }
    const char *base = nullptr;
    if (cFEng::mInstance && cFEng::mInstance->mFEng)
    {
        if (FEPackage *head = cFEng::mInstance->mFEng->GetPackageList().GetFirstPackage())
            base = head->GetName();
    }
    const unsigned int menuKey = FindScreenInfo(base, mCustomizationCategory);
    const unsigned int cameraKey = FindScreenCameraInfo(menuKey);
    if (menuKey != mScreenKeyCamIsSetTo)
    {
        // cam_anim_speed serves as seconds here: 1.5 gives 90 ticks, the time the move is left
        // alone before the turntable is considered.
        sNumTicksSinceUserMovedCamera = static_cast<int>(CameraView(cameraKey).cam_anim_speed() * kTicksPerSecond);
        bAutoMovement = false;
        bPass1 = false;
        AimCamera(menuKey, cameraKey);
    }
    else if (turntable && !pass1)
    {
        // First step after the wait: return to the menu's view. The turntable itself starts in the
        // block above, once this second wait has run out.
        sNumTicksSinceUserMovedCamera = static_cast<int>(CameraView(cameraKey).cam_anim_speed() * kTicksPerSecond);
        bPass1 = true;
        AimCamera(menuKey, cameraKey);
    }
    eView *view = eGetView(EVIEW_PLAYER1);
    if (view && view->ScreenEffects)
        view->ScreenEffects->AddScreenEffect(SE_FE_BLUR, cam_blur, 0.0f, 0.0f, 0.0f);
    PlaceCar();
    RefreshCarName();
    RefreshBackground();
}

void GarageMainScreen::ReadPort(ActionQueue *queue)
{
    if (queue == nullptr)
        return;
    while (!queue->IsEmpty())
    {
        const ActionRef action = queue->GetAction();
        const ActionID id = action.ID();
        // A queue that is not connected reads as 0 whatever the action holds, which stops the
        // motion instead of continuing it.
        const float v = queue->IsConnected() ? action.Data() : 0.0f;
        queue->PopAction();
        // The action is already off the queue here, so input that this menu ignores does not pile
        // up and move the camera later.
        if (!bUserRotate && !CarGuysCamera)
            continue;
        bool stick = true;
        switch (id)
        {
            case FRONTENDACTION_RUP:
            case FRONTENDACTION_RDOWN:
                mOrbitV = id == FRONTENDACTION_RUP ? v : -v;
                pCameraMover->SetVRotateSpeed(mOrbitV);
                break;
            case FRONTENDACTION_RLEFT:
            case FRONTENDACTION_RRIGHT:
                mOrbitH = id == FRONTENDACTION_RLEFT ? v : -v;
                pCameraMover->SetHRotateSpeed(mOrbitH);
                break;
            case FRONTENDACTION_LTRIGGER:
            case FRONTENDACTION_RTRIGGER:
                if (id == FRONTENDACTION_LTRIGGER)
                    mZoomOut = v;
                else
                    mZoomIn = -v;
                // The trigger pressed further wins, left on a tie: left 0.3 and right 0.8 store
                // 0.3 and -0.8 and give -0.8. When the right one is let go, its 0 brings the zoom
                // back to 0.3.
                mZoom = fabsf(mZoomOut) >= fabsf(mZoomIn) ? mZoomOut : mZoomIn;
                pCameraMover->SetZoomSpeed(mZoom);
                break;
            case ACTION_UNPLUGGED:
                stick = false;
                mOrbitV = mOrbitH = mZoom = 0.0f;
                pCameraMover->SetVRotateSpeed(0.0f);
                pCameraMover->SetHRotateSpeed(0.0f);
                pCameraMover->SetZoomSpeed(0.0f);
                break;
            default:
                stick = false;
                break;
        }
        // A value of 0 counts as well, so the full wait starts again when a stick's release
        // arrives.
        if (stick)
            sNumTicksSinceUserMovedCamera = sNumTicksBeforeCamMovesBackToScreenPosition;
        // Any other stick input stops the turntable; left and right replace its turning.
        if (sNumTicksSinceUserMovedCamera > 0 && bAutoMovement && id != FRONTENDACTION_RLEFT &&
            id != FRONTENDACTION_RRIGHT)
        {
            pCameraMover->SetHRotateSpeed(0.0f);
            bAutoMovement = false;
        }
    }
}

void GarageMainScreen::HandleJoyEvents()
{
    if (FEDatabase && FEDatabase->IsSplitScreenMode() && cFEng::mInstance && cFEng::mInstance->mFEng)
    {
        // In split screen only the pads that belong to the package with control may move the
        // camera: Controllers 2 reads port 1 alone. Otherwise both pads steer the one camera.
        FEPackage *control = cFEng::mInstance->mFEng->FindPackageWithControl();
        for (int port = 0; port < 2; ++port)
            if (control && (control->Controllers & (1u << port)))
                ReadPort(mActionQ[port]);
        return;
    }
    ReadPort(mActionQ[0]);
    ReadPort(mActionQ[1]);
}

float GarageMainScreen::GetCarRotationX()
{
    return GarageType() == GARAGETYPE_CAR_LOT ? -0.379623f : 0.0f;
}

float GarageMainScreen::GetCarRotationY()
{
    return GarageType() == GARAGETYPE_CAR_LOT ? -0.000193f : 0.0f;
}

float GarageMainScreen::GetCarRotationZ()
{
    return GarageType() == GARAGETYPE_CAR_LOT ? 340.0f : 304.96979f;
}

float GarageMainScreen::GetGeometryZAngle()
{
    switch (GarageType())
    {
        case GARAGETYPE_CAR_LOT:
        case GARAGETYPE_CUSTOMIZATION_SHOP:
            return 0.0f;
        case GARAGETYPE_CAREER_SAFEHOUSE:
            return 302.85309f;
        default:
            return 134.41251f;
    }
}

float GarageMainScreen::GetGeometryYPos()
{
    return GarageType() == GARAGETYPE_CAR_LOT ? 0.075f : 0.0f;
}

void GarageMainScreen::PlaceCar()
{
    if (RenderingCar == nullptr || RenderingCar->GetCarType() == CARTYPE_NONE || HideEntireScreen)
    {
        DisableCarRendering();
        return;
    }
    bVector4 wheels[4];
    float radius = 0.0f, height = 0.0f;
    for (unsigned int i = 0; i < 4; ++i)
    {
        if (!RenderingCar->LookupWheelPosition(i, &wheels[i]))
            wheels[i] = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
        float r = kMissingWheelRadius;
        if (!RenderingCar->LookupWheelRadius(i, r))
            r = kMissingWheelRadius;
        radius += r * 0.25f;
        height += wheels[i].z * 0.25f;
    }
    bMatrix4 turn;
    SetIdentity(&turn);
    eRotateZ(&turn, &turn, GarageAngle(GetGeometryZAngle()));
    // Sets the car's height so that the tyres, on average, reach 0.025 below zero: radius 0.33 and
    // wheel height 0.30 give 0.005. With all four wheels missing it is 1.5 - 0 - 0.025 = 1.475.
    const bVector3 offset(kCarPositionOffsetX, kCarPositionOffsetY, radius - height - kCarGroundClearance);
    bVector3 position;
    eMulVector(&position, &turn, &offset);
    RenderingCar->SetPosition(&position);

    bMatrix4 body;
    SetIdentity(&body);
    eRotateZ(&body, &body, GarageAngle(GetCarRotationZ()));
    eRotateX(&body, &body, GarageAngle(GetCarRotationX()));
    eRotateY(&body, &body, GarageAngle(GetCarRotationY()));
    RenderingCar->SetBodyMatrix(&body);

    bMatrix4 tires[4];
    for (int i = 0; i < 4; ++i)
    {
        SetIdentity(&tires[i]);
        // Wheels 0 and 1 are the steered ones; the turn of 21.6723 degrees is 3945 units. The
        // wheel is turned before its place is added, so it turns about its own centre.
        if (i < 2)
            eRotateZ(&tires[i], &tires[i], GarageAngle(CarSelectTireSteerAngle));
        Translate(&tires[i], wheels[i].x, wheels[i].y, wheels[i].z);
    }
    RenderingCar->SetTireMatrices(tires);
    RenderingCar->SetBrakeMatrices(tires);

    eView *view = eGetView(EVIEW_PLAYER1);
    if (g_pJVXSound && g_pJVXSound->m_pFESnd && IsCarRendering() && view)
    {
        const bVector3 still(0.0f, 0.0f, 0.0f);
        g_pJVXSound->m_pFESnd->SetFEDrivingCarState(&position, &still, view->GetCamera(), ViewID);
    }
}

void GarageMainScreen::RefreshBackground()
{
    FEManager *manager = FEManager::Get();
    if (manager == nullptr)
        return;
    char loaded[128] = {};
    if (ResourceFile *file = manager->GetGarageBackground())
    {
        bSafeStrCpy(loaded, file->Filename ? file->Filename : "", static_cast<int>(sizeof(loaded)));
        // The extension is changed to .BIN before the comparison, which ignores case, so a loaded
        // file X.ABC matches the garage name X.BIN.
        if (char *dot = strchr(loaded, '.'))
            bSafeStrCpy(dot, ".BIN", static_cast<int>(sizeof(loaded) - (dot - loaded)));
    }
    if (bStrICmp(loaded, manager->GetGarageNameFromType()) == 0)
        return;
    new EFadeScreenOn(false);
    eRemoveFEEnvMapPlat();
    eInitFEEnvMapPlat();
    if (ResourceFile *old = manager->GetGarageBackground())
    {
        // The backdrop's solids go with the file.
        mGeometryModels.UnInit();
        manager->SetGarageBackground(nullptr);
        UnloadResourceFile(old);
    }
    GameFlowLoadGarageScreen(BackgroundLoaded, nullptr);
}

void GarageMainScreen::BackgroundLoaded(void *)
{
    // The load may finish after the screen has closed, so the instance is looked up now instead of
    // being passed along.
    GarageMainScreen *screen = GetInstance();
    if (screen == nullptr)
        return;
    new EFadeScreenOff(kBackgroundFadeOffScript);
    // Models are found by name among the loaded solids, so they can be built only after the file
    // is in. The forced camera update then plays the entry view for the new garage.
    screen->mGeometryModels.Init("BACKDROP");
    screen->UpdateCurrentCameraView(true);
    screen->pCameraMover->Update(0.0f);
}

void GarageMainScreen::HandleRender(unsigned int flags)
{
    // Reset before the early returns, so a hidden screen reports 0 drawn models and not the last
    // frame's count.
    mGeometryModels.mNumDrawn = 0;
    if (HideEntireScreen)
        return;
    bMatrix4 *matrix = static_cast<bMatrix4 *>(eFrameMalloc(sizeof(bMatrix4)));
    if (matrix == nullptr)
        return;
    SetIdentity(matrix);
    eRotateZ(matrix, matrix, GarageAngle(GetGeometryZAngle()));
    Translate(matrix, GetGeometryXPos(), GetGeometryYPos(), GetGeometryZPos());
    mGeometryModels.Render(eGetView(ViewID), matrix, flags);
    gEmitterSystem.Update(RealTimeElapsed);
}
