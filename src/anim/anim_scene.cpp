/*
 * Runs one cut-scene from setup to teardown. Init fixes the scene's matrices, fills the shared
 * gCarAnimationStates table with vehicles, gives controllers to those that have animations,
 * creates the entities and binds the scene; later steps read what earlier ones left in the table,
 * so their order matters. ChangePlayStatus gates playing, pausing and stopping, while SetTime
 * jumps the clock and UpdateTime steps it. Whether the scene may move cars hangs on
 * eAnimProp_ControlRaceCars, which CreateCarAnimationControllers adds and AnimatedCars_UnBind
 * switches off.
 */
#include "anim/anim_scene.h"

#include "anim/anim_bank.h"
#include "anim/anim_ctrl.h"
#include "anim/anim_directory.h"
#include "anim/anim_entity.h"
#include "anim/anim_locator.h"
#include "anim/anim_scene_data.h"
#include "anim/jvgl4_skeleton.h"
#include "anim/nis_anim.h"
#include "anim/world_anim_entry.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "gameplay/inis.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "render/models.h"
#include "sim/isimable.h"
#include "track/space_node.h"
#include "track/visible_section.h"
#include "track/world_model.h"
#include "vehicle/iinput.h"
#include "vehicle/inis_car_control.h"
#include "world/wcollision_mgr.h"

#include <cstring>

// Slots 0 to 7 hold car1 to car8, slots 8 to 15 cop1 to cop8. A state in use has its own slot
// number as CarIndex. The table owns AnimCtrl but only borrows mIVehicle.
CarAnimationState gCarAnimationStates[NIS_MAX_CARS] = {
    {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1},
    {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1},
    {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1},
    {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1}, {nullptr, nullptr, 0, -1},
};

int AnimCfg_DebugOutput = 0;

const char Car_Name[NIS_MAX_CARS][16] = {
    "ZPM_Car1", "ZPM_Car2", "ZPM_Car3", "ZPM_Car4", "ZPM_Car5", "ZPM_Car6", "ZPM_Car7", "ZPM_Car8",
    "ZPM_Cop1", "ZPM_Cop2", "ZPM_Cop3", "ZPM_Cop4", "ZPM_Cop5", "ZPM_Cop6", "ZPM_Cop7", "ZPM_Cop8",
};

namespace
{
int gLastAnimSceneHandle = 0;
constexpr float kFramesPerSecond = 30.0f;
constexpr float kCarTimeScale = 0.5f; // car animations run at 15 frames per second
constexpr int kCopStateCount = NIS_COP_CAR8 - NIS_COP_CAR1 + 1;

// A NUL-padded name field as a terminated string.
template <int N>
void CopyField(char (&out)[N + 1], const char (&field)[N])
{
    memcpy(out, field, N);
    out[N] = '\0';
}

// Both tests count: ClearCarAnimationControllers sets CarIndex to -1 but leaves the old vehicle
// pointer behind, and that pointer must not be used.
bool StateInUse(const CarAnimationState &s)
{
    return s.CarIndex >= 0 && s.mIVehicle != nullptr;
}

void ToMatrix(UMath::Matrix4 &out, const bMatrix4 &in)
{
    static_assert(sizeof(UMath::Matrix4) == sizeof(bMatrix4), "both matrices are 16 floats");
    memcpy(&out, &in, sizeof(out));
}
} // namespace

CAnimScene::CAnimScene(CAnimSceneData *sceneData, int cameraTrackNumber, int candidateType, int candidateIndex)
    : mHandle(GenerateHandle()), mAnimSceneData(sceneData), mCameraTrackNumber(cameraTrackNumber),
      mAnimCandidateType(candidateType), mAnimCandidateIndex(candidateIndex)
{
    bIdentity(&mSceneRotationMatrix);
    bIdentity(&mSceneTranslationMatrix);
    bIdentity(&mSceneTransformMatrix);
}

CAnimScene::~CAnimScene()
{
    mAnimPropertyList.DeleteAllElements();
}

int CAnimScene::GenerateHandle()
{
    ++gLastAnimSceneHandle;
    if (gLastAnimSceneHandle > 65535)
        gLastAnimSceneHandle = 1;
    return gLastAnimSceneHandle;
}

unsigned int CAnimScene::GetSceneHash() const
{
    return mAnimSceneData->mNisScene->mSceneNameHash;
}

eNisSceneType CAnimScene::GetSceneType() const
{
    return static_cast<eNisSceneType>(mAnimSceneData->mNisScene->SceneType);
}

// With the file name NIS_Intro01_x the two underscores sit at 3 and 11, which gives length 7 and
// the text Intro01. A buffer of 4 bytes cuts that to Int.
void CAnimScene::GetSceneName(char *buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return;
    buffer[0] = '\0';
    const AnimSceneLoadInfo *info = FindAnimSceneLoadInfo(GetSceneHash());
    if (info == nullptr || info->mSceneFileCount == 0)
        return;
    char name[AnimDirectory::kFileNameLength + 1];
    GetAnimFileName(info->mSceneFileStartIndex, name);
    const char *first = strchr(name, '_');
    const char *second = first != nullptr ? strchr(first + 1, '_') : nullptr;
    if (second == nullptr)
        return;
    int length = static_cast<int>(second - first - 1);
    if (length > size - 1)
        length = size - 1;
    memcpy(buffer, first + 1, static_cast<size_t>(length));
    buffer[length] = '\0';
}

bool CAnimScene::Init()
{
    const NisScene &header = *mAnimSceneData->mNisScene;
    const int kind = header.SceneType;
    CAnimLocator::GetInitialAnimMatricies(mSceneRotationMatrix, mSceneTranslationMatrix,
                                          kind == 0 || kind == 2 || kind == 3);
    // A point is rotated first, then translated.
    bMulMatrix(&mSceneTransformMatrix, &mSceneTranslationMatrix, &mSceneRotationMatrix);
    mSpaceNode = CreateSpaceNode(nullptr);
    mSpaceNode->LocalMatrix = mSceneTransformMatrix;
    mSpaceNode->SetDirty();
    // Has to precede the refill of the table: ClearCarAnimStates does not touch AnimCtrl, so a
    // controller left by another scene would be lost or pass for this scene's.
    ClearCarAnimationControllers();
    SetCarAnimationPositions();
    CreateCarAnimationControllers();
    ReturnUnanimatedCars();
    CreateAnimEntities();
    if (kind == 0 || kind == 3)
    {
        // With eAnimProp_UnBindRaceCars present, AnimatedCars_Update releases the cars by itself
        // once the end time has passed. The other kinds hold them until unbound.
        AddProperty(eAnimProp_ControlRaceCountdown, true);
        AddProperty(eAnimProp_UnBindRaceCars, true);
    }
    BindToGame();
    AnimatedCars_ResetToBeginning();
    InitCharacterEffects();
    char overlay[NisScene::kNameLength + 1];
    CopyField(overlay, header.SightrixOverlayName);
    if (overlay[0] != '\0')
        TheVisibleSectionManager.ActivateOverlay(overlay);
    return true;
}

// Does not release the cars: clearing the controllers sets CarIndex to -1, after which
// AnimatedCars_UnBind skips them. UnBindToGame therefore has to run earlier if they are to be
// released.
bool CAnimScene::Purge()
{
    // The entities go before the space node they were initialised under.
    ClearAnimEntities();
    ClearCarAnimationControllers();
    DeleteSpaceNode(mSpaceNode);
    mSpaceNode = nullptr;
    CloseCharacterEffects();
    if (mAnimSceneData->mNisScene->SightrixOverlayName[0] != '\0')
        TheVisibleSectionManager.UnactivateOverlay();
    return true;
}

// --- Play status and clock ---

void CAnimScene::ChangePlayStatus(ePlayStatus status)
{
    // From Stopped only Playing is accepted, so a Pause on a stopped scene has no effect. Between
    // Playing and Paused just the status changes. Going to Stopped also unbinds the scene and
    // rewinds it.
    if (status == mPlayStatus)
        return;
    if (mPlayStatus == Stopped)
    {
        if (status != Playing)
            return;
        ResetTime();
        BindToGame();
        mPlayStatus = Playing;
        return;
    }
    if (status != Stopped)
    {
        mPlayStatus = status;
        return;
    }
    mPlayStatus = Stopped;
    // Unbinding comes first because it switches off eAnimProp_ControlRaceCars. The rewind in
    // ResetTime then leaves the released cars where they are instead of pulling them back to the
    // start pose.
    UnBindToGame();
    ResetTime();
}

bool CAnimScene::Play()
{
    ChangePlayStatus(Playing);
    return true;
}

bool CAnimScene::Stop()
{
    ChangePlayStatus(Stopped);
    return true;
}

bool CAnimScene::BindToGame()
{
    if (mIsBoundToGame)
        return true;
    const NisScene &header = *mAnimSceneData->mNisScene;
    mControllingCamera = true;
    // StartFrame 45 gives 1.5 seconds and VanishFrame 300 gives 10. Both lie on the same clock, so
    // playing from one to the other takes 8.5 seconds.
    mTimeStart = static_cast<float>(header.StartFrame) * (1.0f / kFramesPerSecond);
    mTimeTotalLength = static_cast<float>(header.VanishFrame) * (1.0f / kFramesPerSecond);
    AnimatedCars_Bind();
    mIsBoundToGame = true;
    return true;
}

bool CAnimScene::UnBindToGame()
{
    if (!mIsBoundToGame)
        return true;
    if (IsControllingCamera())
        mControllingCamera = false;
    AnimatedCars_UnBind();
    mIsBoundToGame = false;
    return true;
}

void CAnimScene::SetTime(float seconds)
{
    for (auto e = mInstancedAnimEntityList.rbegin(); e != mInstancedAnimEntityList.rend(); ++e)
        (*e)->SetTime(seconds);
    AnimatedCars_SetTime(seconds);
    mTimeElapsed = seconds;
    // Drops the step stored by the last UpdateTime; otherwise the next update would add it on top
    // of the new time.
    mTimeDelta = 0.0f;
}

void CAnimScene::UpdateTime(float seconds)
{
    if (mPlayStatus != Playing)
    {
        if (mPlayStatus == Paused)
            AnimatedCars_Update(0.0f);
        return;
    }
    for (auto e = mInstancedAnimEntityList.rbegin(); e != mInstancedAnimEntityList.rend(); ++e)
        (*e)->UpdateTimeStep(mTimeDelta);
    // A race start hands the camera back at its end by itself.
    if (mAnimSceneData->mNisScene->SceneType == 0 && GetTimeElapsed() > GetTimeTotalLength() && IsControllingCamera())
        mControllingCamera = false;
    // After SetTime(1.0), UpdateTime(0.03) advances the entities by 0 and leaves the elapsed time
    // at 1.0. The following UpdateTime(0.04) applies the stored 0.03, giving 1.03, and keeps 0.04
    // for later.
    mTimeElapsed += mTimeDelta;
    mTimeDelta = seconds;
}

// --- Properties ---

CAnimProperty *CAnimScene::FindProperty(eAnimProperty property) const
{
    for (CAnimProperty *p = mAnimPropertyList.GetHead(); !mAnimPropertyList.EndOfList(p); p = p->GetNext())
        if (p->mType == property)
            return p;
    return nullptr;
}

// Keeps one entry per property type. An existing entry is returned with its old setting and
// enabled is ignored; SetPropertyEnabled is the call that changes it.
CAnimProperty *CAnimScene::AddProperty(eAnimProperty property, bool enabled)
{
    if (CAnimProperty *existing = FindProperty(property))
        return existing;
    return mAnimPropertyList.AddTail(new CAnimProperty(property, enabled));
}

// The result tells whether the property was already present, not whether the call worked: true
// when updated, false when just added.
bool CAnimScene::SetPropertyEnabled(eAnimProperty property, bool enabled)
{
    if (CAnimProperty *existing = FindProperty(property))
    {
        existing->mEnabled = enabled ? 1 : 0;
        return true;
    }
    AddProperty(property, enabled);
    return false;
}

bool CAnimScene::IsPropertyEnabled(eAnimProperty property) const
{
    const CAnimProperty *p = FindProperty(property);
    return p != nullptr && p->mEnabled != 0;
}

// --- Cars ---

void CAnimScene::ClearCarAnimStates()
{
    for (CarAnimationState &s : gCarAnimationStates)
    {
        s.CarIndex = -1;
        s.mIVehicle = nullptr;
    }
}

// Looks the car up by the hash of its name. With no cut-scene activity or no such car the slot
// stays unused, so gaps in the numbering are allowed.
void CAnimScene::TakeCar(int state, const char *name, bool deactivate)
{
    INIS *nis = INIS::Get();
    IVehicle *vehicle = nis != nullptr ? nis->GetCar(UCrc32(name)) : nullptr;
    if (vehicle == nullptr)
        return;
    gCarAnimationStates[state].CarIndex = state;
    gCarAnimationStates[state].mIVehicle = vehicle;
    if (deactivate)
        vehicle->Deactivate();
}

void CAnimScene::InitCarAnimStatesFromStartingPositions()
{
    if (mAnimCandidateType == 4) // a moment plays with the cars where they are
        return;
    char name[16];
    for (int n = 1; n <= NIS_PLAYER_CAR8 + 1; ++n)
    {
        bSPrintf(name, "car%d", n);
        TakeCar(n - 1, name, true);
    }
}

// Racers are deactivated when taken, cops are not. Cop n goes to slot 8 + n - 1, so cop8 lands in
// slot 15, the last one.
void CAnimScene::InitCarAnimStatesFromNIS()
{
    char name[16];
    for (int n = 1; n <= NIS_PLAYER_CAR8 + 1; ++n)
    {
        bSPrintf(name, "car%d", n);
        TakeCar(n - 1, name, true);
    }
    TakeCar(NIS_COP_CAR1, "cop1", false);
    for (int n = 2; n <= kCopStateCount; ++n)
    {
        bSPrintf(name, "cop%d", n);
        TakeCar(NIS_COP_CAR1 + n - 1, name, false);
    }
}

// Starts from an empty table, so a kind not listed here, such as 1, takes no cars at all.
void CAnimScene::SetCarAnimationPositions()
{
    ClearCarAnimStates();
    switch (mAnimSceneData->mNisScene->SceneType)
    {
        case 0:
        case 3:
            InitCarAnimStatesFromStartingPositions();
            break;
        case 2:
        case 4:
            InitCarAnimStatesFromNIS();
            break;
        default:
            break;
    }
}

// Finds up to two animations per car by hashed name: scene name ABC and slot 0 give ABCZPM_Car1_t
// and ABCZPM_Car1_q. On the early return eAnimProp_ControlRaceCars is not added, so
// AnimatedCars_Bind and AnimatedCars_Update do nothing for this scene.
void CAnimScene::CreateCarAnimationControllers()
{
    const NisScene &header = *mAnimSceneData->mNisScene;
    CAnimSkeleton *root = GetSkeletonFromList(skel_ROOT_hash);
    if (header.HaveCarAnimation == 0 || root == nullptr)
        return;
    char sceneName[NisScene::kNameLength + 1];
    CopyField(sceneName, header.mSceneName);
    for (CarAnimationState &s : gCarAnimationStates)
    {
        if (!StateInUse(s))
            continue;
        char base[48], trans[48], quats[48];
        const char *car = Car_Name[s.CarIndex];
        bSNPrintf(base, sizeof(base), "%s%s", sceneName, car);
        bSNPrintf(trans, sizeof(trans), "%s%s_t", sceneName, car);
        bSNPrintf(quats, sizeof(quats), "%s%s_q", sceneName, car);
        const unsigned int h = bStringHash(base), ht = bStringHash(trans), hq = bStringHash(quats);
        if (h == 0 || ht == 0 || hq == 0)
            continue;
        CAnimCtrl *ctrl = new ("Car CAnimCtrl") CAnimCtrl;
        if (ctrl == nullptr)
            continue;
        ctrl->m_NameHash = h;
        ctrl->m_flags = CAnimCtrl::AC_PLAY_TYPE_FLAG_LINEAR;
        ctrl->m_timeScale = kCarTimeScale;
        // The car is placed from bone 1, so a skeleton without one cannot carry it.
        const bool part = ctrl->m_animPart.Init(root) && ctrl->m_animPart.m_numGlobalMatrices > 1;
        bool found = ctrl->CreateFnAnimFromNamehash(ht, 0);
        // The call stands left of || so that it runs even when the first animation was found. One
        // of the two is enough to keep the controller.
        found = ctrl->CreateFnAnimFromNamehash(hq, 1) || found;
        if (!part || !found)
        {
            if (AnimCfg_DebugOutput)
                DumpAnimBanks();
            // The state keeps a null AnimCtrl, which is how ReturnUnanimatedCars recognises the
            // car.
            delete ctrl;
            continue;
        }
        s.AnimCtrl = ctrl;
        s.mIVehicle->Activate();
    }
    // Added even when no car got a controller, so AnimatedCars_Bind still stops the cars in use,
    // animated or not.
    AddProperty(eAnimProp_ControlRaceCars, true);
}

// Has to follow CreateCarAnimationControllers, before which no car has a controller. Slots 8 to 15
// are left out because TakeCar did not deactivate the cops.
void CAnimScene::ReturnUnanimatedCars()
{
    // Taken out of the simulation for the animation to place them, such a car (the arrested
    // player's, or a racer on the grid of a race start, where the scene lacks its animation) would
    // otherwise stay out for good, unseen and still, into the race, the pause menu and a restarted
    // race.
    for (int i = 0; i <= NIS_PLAYER_CAR8; ++i)
    {
        CarAnimationState &s = gCarAnimationStates[i];
        if (StateInUse(s) && s.AnimCtrl == nullptr)
            s.mIVehicle->Activate();
    }
}

void CAnimScene::ClearCarAnimationControllers()
{
    for (CarAnimationState &s : gCarAnimationStates)
    {
        delete s.AnimCtrl;
        s.AnimCtrl = nullptr;
        s.CarIndex = -1;
        s.HaveLastCarPosition = 0;
    }
}

// Brings the cars to rest and holds them with both brakes on and no gas, so their own motion does
// not compete with the animation. A missing rigid body or input interface just skips that step.
void CAnimScene::AnimatedCars_Bind()
{
    if (!IsPropertyEnabled(eAnimProp_ControlRaceCars))
        return;
    const UMath::Vector3 zero = {0.0f, 0.0f, 0.0f};
    for (CarAnimationState &s : gCarAnimationStates)
    {
        if (!StateInUse(s))
            continue;
        s.mIVehicle->SetSpeed(0.0f);
        ISimable *simable = s.mIVehicle->GetSimable();
        if (IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr)
        {
            body->SetLinearVelocity(zero);
            body->SetAngularVelocity(zero);
        }
        IInput *input = nullptr;
        if (s.mIVehicle->QueryInterface(&input))
        {
            input->SetControlHandBrake(1.0f);
            input->SetControlGas(0.0f);
            input->SetControlBrake(1.0f);
        }
    }
}

void CAnimScene::AnimatedCars_UnBind()
{
    // From here on AnimatedCars_Update returns at once, so the release at the end time happens a
    // single time.
    if (IsPropertyEnabled(eAnimProp_ControlRaceCars))
        SetPropertyEnabled(eAnimProp_ControlRaceCars, false);
    for (int i = 0; i < NIS_MAX_CARS; ++i)
    {
        CarAnimationState &s = gCarAnimationStates[i];
        if (!StateInUse(s))
            continue;
        s.mIVehicle->SetAnimating(false);
        if (i >= NIS_COP_CAR1)
            s.mIVehicle->Deactivate();
    }
}

void CAnimScene::AnimatedCars_Update(float seconds)
{
    if (!IsPropertyEnabled(eAnimProp_ControlRaceCars))
        return;
    // Strictly greater: with an end time of 10, the cars are still driven at 10.0 and released on
    // the first call that finds the clock past it.
    if (IsPropertyEnabled(eAnimProp_UnBindRaceCars) && mTimeElapsed > mTimeTotalLength)
    {
        AnimatedCars_UnBind();
        return;
    }
    for (CarAnimationState &s : gCarAnimationStates)
    {
        if (s.AnimCtrl == nullptr || s.CarIndex < 0 || s.mIVehicle == nullptr)
            continue;
        // Time, then pose, then placement: AnimatedCars_SetMainAndWheels reads a bone matrix from
        // the controller, so the pose has to be up to date.
        s.AnimCtrl->AdvanceAnimTime(seconds);
        s.AnimCtrl->UpdateAnimPose(true);
        AnimatedCars_SetMainAndWheels(s.CarIndex, s.AnimCtrl, seconds);
    }
}

// Carries bone 1 through the scene's rotation, then its translation, then into the simulation's
// axes. Index 1 exists because CreateCarAnimationControllers rejects skeletons with fewer than two
// matrices.
void CAnimScene::AnimatedCars_SetMainAndWheels(int state, CAnimCtrl *ctrl, float seconds)
{
    CarAnimationState &s = gCarAnimationStates[state];
    bMatrix4 bone;
    memcpy(&bone, &ctrl->m_animPart.m_pGlobalMatrices[1], sizeof(bone));
    bMatrix4 rotated, placed, sim;
    bMulMatrix(&rotated, &mSceneRotationMatrix, &bone);
    bMulMatrix(&placed, &mSceneTranslationMatrix, &rotated);
    bConvertToTamsk(sim, placed);
    const UMath::Vector3 position = {sim.v3.x, sim.v3.y, sim.v3.z};
    float height = 0.0f;
    WCollisionMgr manager(0, 3);
    // Where ground is found, its height replaces the animated one: ground at 12 gives a y of 17.
    // Without ground the animated height stands.
    if (manager.GetWorldHeightAtPointRigorous(position, height, nullptr))
        sim.v3.y = height + kNISCarGroundLift;
    INISCarControl *control = nullptr;
    if (s.mIVehicle->QueryInterface(&control))
    {
        UMath::Matrix4 m;
        ToMatrix(m, sim);
        // The second argument is true for the first position since a reset. On failure the counter
        // becomes -1 and the increment below brings it to 0, so the next call counts as first
        // again.
        if (!control->SetNISPosition(m, s.HaveLastCarPosition == 0, seconds))
            s.HaveLastCarPosition = -1;
    }
    ++s.HaveLastCarPosition;
}

void CAnimScene::AnimatedCars_ClearLastPose()
{
    for (CarAnimationState &s : gCarAnimationStates)
        s.HaveLastCarPosition = 0;
}

// Rewinds each controller to 0 and then advances by seconds, which makes the argument an absolute
// time: from 4 seconds, a call with 1 leads to 1, not 5.
void CAnimScene::AnimatedCars_SetTime(float seconds)
{
    AnimatedCars_ClearLastPose();
    for (CarAnimationState &s : gCarAnimationStates)
    {
        if (s.AnimCtrl == nullptr)
            continue;
        s.AnimCtrl->m_evalTime = 0.0f;
        s.AnimCtrl->AdvanceAnimTime(0.0f);
        s.AnimCtrl->UpdateAnimPose(true);
    }
    AnimatedCars_Update(seconds);
}

void CAnimScene::AnimatedCars_ResetToBeginning()
{
    AnimatedCars_ClearLastPose();
    for (CarAnimationState &s : gCarAnimationStates)
        if (s.AnimCtrl != nullptr)
            s.AnimCtrl->m_evalTime = 0.0f;
    // The zero step still evaluates the pose and places the cars.
    AnimatedCars_Update(0.0f);
}

void ResetCarAnimState(IVehicle *vehicle)
{
    if (vehicle == nullptr)
        return;
    for (CarAnimationState &s : gCarAnimationStates)
        if (StateInUse(s) && s.mIVehicle == vehicle)
        {
            s.HaveLastCarPosition = 0;
            return;
        }
}

// --- Entities ---

void CAnimScene::CreateAnimEntities()
{
    // A type the factory does not make is skipped, and an entity whose Init fails is purged and
    // deleted, so one bad record does not stop the others. The listed entities belong to the
    // scene.
    for (CAnimEntityData &record : mAnimSceneData->mAnimEntityDataList)
    {
        IAnimEntity *entity = CAnimEntityFactory::CreateAnimEntity(static_cast<unsigned int>(record.mType));
        if (entity == nullptr)
            continue;
        if (entity->Init(record.mData, mSpaceNode))
            mInstancedAnimEntityList.push_back(entity);
        else
        {
            entity->Purge();
            delete entity;
        }
    }
}

void CAnimScene::ClearAnimEntities()
{
    while (!mInstancedAnimEntityList.empty())
    {
        // Taken off the list before Purge, so the list does not hold an entity that is being torn
        // down.
        IAnimEntity *entity = mInstancedAnimEntityList.back();
        mInstancedAnimEntityList.pop_back();
        entity->Purge();
        delete entity;
    }
}

IAnimEntity *CAnimScene::GetAnimEntityWithModelName(const char *name) const
{
    if (name == nullptr)
        return nullptr;
    const unsigned int hash = bStringHash(name);
    for (auto e = mInstancedAnimEntityList.rbegin(); e != mInstancedAnimEntityList.rend(); ++e)
    {
        WorldModel *model = (*e)->GetWorldModel();
        eModel *m = model != nullptr ? model->GetModel() : nullptr;
        if (m != nullptr && m->NameHash == hash)
            return *e;
    }
    return nullptr;
}

void CAnimScene::RenderEffects(eView *view, int flag)
{
    for (auto e = mInstancedAnimEntityList.rbegin(); e != mInstancedAnimEntityList.rend(); ++e)
        (*e)->RenderEffects(view, flag);
}

void RenderAnimSceneEffects(eView *view, int flags)
{
    INIS *nis = INIS::Get();
    // Only bit 0x800 of flags is passed on: 0xC00 arrives as 0x800 and 0x400 as 0.
    if (CAnimScene *scene = nis != nullptr ? nis->GetAnimScene() : nullptr)
        scene->RenderEffects(view, flags & 0x800);
}

WorldModel *GetSceneWorldModel(CAnimScene *scene, const char *modelName)
{
    IAnimEntity *entity = scene != nullptr ? scene->GetAnimEntityWithModelName(modelName) : nullptr;
    return entity != nullptr ? entity->GetWorldModel() : nullptr;
}
