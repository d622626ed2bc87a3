/*
 * Binds sound states to the audio copy of a car: Attach stores the JVX_CarState and picks the
 * descriptions the car plays, UpdateParams refreshes the shared values each frame, and Detach
 * drops the pointer. The kinds add their own steps around those of JVXCar: the player's car reads
 * the camera, cops and trucks announce drive-bys, and a cop may change its engine before the
 * common attach. Traffic cars bypass JVXCar and choose no descriptions. The turbo choice is shared
 * through a static, so the order of attaching decides which car's turbo the later ones play.
 */
#include "audio/car_sound_state.h"

#include "attrib/refspec.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/snd_camera.h"
#include "audio/sound_framework.h"
#include "base/bmath.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "gameplay/gmessages.h"
#include "render/eview.h"
#include "track/event_manager.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr int kRotationAI = 512; // the rotation a car state without a player's view plays
constexpr int kNumUpgradeSteps = 4;
constexpr uint32_t kAccelTransKey = Attrib::Gen::Hash32("acceltrans"); // the engine description's

bVector3 CarPosition(const JVX_CarState &car)
{
    const bVector4 &p = car.GetPosition();
    return bVector3(p.x, p.y, p.z);
}

const UpgradeSpecs &UpgradeEntry(const Attrib::Instance &vehicle, uint32_t key, unsigned int index)
{
    return *static_cast<const UpgradeSpecs *>(Attrib::Gen::ReadAttribute(vehicle, key, index, sizeof(UpgradeSpecs)));
}

// The description of the vehicle's upgrade array for the installed level: the last entry, from
// the first, whose level is at most installed + 4 - levels; entry 0 when none is.
const Attrib::RefSpec &UpgradeChoice(const Attrib::Instance &vehicle, uint32_t key, int levels, int installed)
{
    // In 64 bits: the levels come from the car data.
    const int64_t top = static_cast<int64_t>(installed) + kNumUpgradeSteps - levels;
    // The scan stops at the first level above top, so it relies on the ascending order of the
    // array. With 3 levels of which 1 is installed, top is 1 + 4 - 3 = 2, and entries of levels 0,
    // 1 and 3 give entry 1.
    const unsigned int count = vehicle.Get(key).GetLength();
    unsigned int chosen = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (UpgradeEntry(vehicle, key, i).Level > top)
            break;
        chosen = i;
    }
    return UpgradeEntry(vehicle, key, chosen).Item;
}

// The cop V8 engine ("engineaudio" collection key) the engine bank assignment holds, 0 for none.
unsigned int HeldCopV8Engine()
{
    const auto &held = CSTATEMGR_CarState::FinalCopV8Engines;
    return held.empty() ? 0 : held[0];
}

// Drive-by records name the passing state by a 32-bit id; 0 means none.
unsigned int NextDriveByID()
{
    static unsigned int sLastID = 0;
    // The counter wraps to 0 after 4294967295; the second increment then moves it on to 1.
    if (++sLastID == 0)
        ++sLastID;
    return sLastID;
}
} // namespace

// ---- JVXCar ----

JVXCar::JVXCar() : m_FEEngineAttribs(Attrib::FindCollectionWithDefault(Attrib::Gen::engineaudio::ClassKey(), 0)) {}

void JVXCar::Attach(void *pAttachment)
{
    // The pointer is set first because ChooseDescriptions reads through it, and the base attaches
    // last, when the engine type and descriptions are already in place. If both synthesis objects
    // exist, the dual one wins.
    m_pCar = static_cast<JVX_CarState *>(pAttachment);
    if (GetSFXObject(eCARSFX_DUAL_MANDOLO) != nullptr)
        m_EngineType = eMANDOLO_ENG_DUAL;
    else if (GetSFXObject(eCARSFX_SINGLE_MANDOLO) != nullptr)
        m_EngineType = eMANDOLO_ENG_SINGLE;
    else
        m_EngineType = eMANDOLO_ENG_SORQ;
    if (m_pCar != nullptr)
        ChooseDescriptions();
    CSTATE_Base::Attach(pAttachment);
}

void JVXCar::ChooseDescriptions()
{
    mEngineInfo = m_pCar->mEngineInfo;
    // A car without an engine description plays the default acceleration, not the one of the car
    // this state served before.
    if (mEngineInfo.IsValid())
        mAccelInfo.Change(*static_cast<const Attrib::RefSpec *>(
            Attrib::Gen::ReadAttribute(mEngineInfo, kAccelTransKey, 0, sizeof(Attrib::RefSpec))));
    else
        mAccelInfo.Change(static_cast<const Attrib::Collection *>(nullptr));

    const Attrib::Gen::pvehicle vehicle(m_pCar->mAttributes);
    mShiftInfo.Change(
        UpgradeChoice(vehicle, kShiftPatternsKey, vehicle.transmission_upgrades(), vehicle.transmission_current()));
    // Only the first car's shift collection is recorded here; each car still keeps the shift
    // pattern chosen just above. The turbo below works differently: once one is recorded, it
    // replaces the car's own choice and its induction levels are not looked at.
    if (g_ShiftInfo == nullptr)
        g_ShiftInfo = mShiftInfo.GetConstCollection();
    if (g_TurboInfo != nullptr)
    {
        mTurboInfo.Change(g_TurboInfo);
        return;
    }
    mTurboInfo.Change(UpgradeChoice(vehicle, kTurboSFXKey, vehicle.induction_upgrades(), vehicle.induction_current()));
    g_TurboInfo = mTurboInfo.GetConstCollection();
}

bool JVXCar::Detach()
{
    // From here on GetEngineAttributes answers with the front end's description and the speed
    // reads 0, even while the base detaches. The chosen descriptions stay held until the next
    // attach changes them.
    m_pCar = nullptr;
    return CSTATE_Base::Detach();
}

void JVXCar::UpdateParams(float dt)
{
    if (m_pCar == nullptr)
        return;
    // The virtual physics hook runs before the base's update, so the base works with this frame's
    // values.
    UpdateCarPhysics();
    CSTATE_Base::UpdateParams(dt);
}

void JVXCar::ProcessUpdate()
{
    if (m_pCar != nullptr)
        CSTATE_Base::ProcessUpdate();
}

void JVXCar::SFXMessage(eSFXMessageType, int, int) {}

void JVXCar::UpdatePov()
{
    m_IsDriveCamera = 0;
}

void JVXCar::UpdateRotation()
{
    m_Rotation = kRotationAI;
}

const Attrib::Gen::engineaudio &JVXCar::GetEngineAttributes() const
{
    // The result refers to a member, so a reference taken while attached goes on naming
    // mEngineInfo after a detach; ask again after each attach or detach.
    return m_pCar != nullptr ? mEngineInfo : m_FEEngineAttribs;
}

float JVXCar::GetVelocityMagnitudeMPH() const
{
    return m_pCar != nullptr ? m_pCar->GetVelocityMagnitudeMPH() : 0.0f;
}

bool JVXCar::IsHoodCameraOn() const
{
    // The drive-camera test is needed because UpdatePov leaves m_PovType at its old value when the
    // view has no mover.
    return m_IsDriveCamera != 0 && m_PovType == POV_HOOD;
}

bool JVXCar::IsBumperCameraOn() const
{
    return m_IsDriveCamera != 0 && m_PovType == POV_BUMPER;
}

// ---- JVXTunerCar ----

void JVXTunerCar::UpdateParams(float dt)
{
    // The camera is read after this call, so anything the common update reads of the point of view
    // comes from the previous update.
    JVXCar::UpdateParams(dt);
    if (!IsAttached())
        return;
    if (bFirstUpdate)
        FirstUpdate();
    UpdatePov();
    UpdateRotation();
}

void JVXTunerCar::UpdatePov()
{
    CameraMover *mover = eGetView(EVIEW_PLAYER1)->GetCameraMover();
    if (mover == nullptr)
    {
        m_IsDriveCamera = 0;
        return;
    }
    m_IsDriveCamera = mover->GetType() == CM_DRIVE_CUBIC ? 1 : 0;
    const CameraAnchor *anchor = mover->GetAnchor();
    m_PovType = anchor != nullptr ? anchor->GetPOVType() : kPovNoAnchor;
}

void JVXTunerCar::UpdateRotation()
{
    m_Rotation = 0;
}

void JVXTunerCar::SFXMessage(eSFXMessageType type, int a, int)
{
    switch (type)
    {
        // The intensity arrives shifted up by 8 bits: 25600 gives 100. A second message before the
        // flag is consumed overwrites the first one's intensity.
        case SFX_BOTTOMOUT:
            BottomOutPlay = true;
            BottomOutIntensity = a >> 8;
            break;
        case SFX_TRUNKBOUNCE:
            TrunkBouncePlay = true;
            // Copies the bits instead of converting the number: 0x3F800000 becomes 1.0f, where a
            // cast would give 1065353216.0f.
            std::memcpy(&TrunkBounceInstensity, &a, sizeof(TrunkBounceInstensity));
            break;
        default:
            break;
    }
}

// ---- JVXAITunerCar and its kinds ----

JVXAITunerCar::JVXAITunerCar() : mDriveByID(NextDriveByID())
{
    mEventHandlerAdded = emAddHandler(&JVXAITunerCar::ProcessEvent, kEventStreamSiren);
}

// Only a registration that took place is undone: the handler is counted once per state.
JVXAITunerCar::~JVXAITunerCar()
{
    if (mEventHandlerAdded)
        emRemoveHandler(&JVXAITunerCar::ProcessEvent);
}

void JVXAITunerCar::UpdateParams(float dt)
{
    if (m_pCar == nullptr)
        return;
    JVXCar::UpdateParams(dt);
    // Cleared after the update, so a gear change reported since the last one is visible throughout
    // this one and gone by the next. While detached the early return leaves the flag as it is.
    mPhysicsChangedGear = false;
}

void JVXAITunerCar::SFXMessage(eSFXMessageType type, int, int)
{
    if (type == SFX_CHANGEGEAR)
        mPhysicsChangedGear = true;
}

void JVXAITunerCar::UpdatAIDriveBy(float)
{
    if (m_pCar == nullptr)
        return;
    const bVector3 position = CarPosition(*m_pCar);
    int player = 0;
    JVX_CarState *playerCar = GetClosestPlayerCar(&position, false, player);
    // The player's car is dereferenced only once it has passed this radius test.
    if (!IsCarInRadius(playerCar, &position, kDriveByRadius))
        return;
    const bVector3 relative = m_pCar->mVel0 - playerCar->mVel0;
    // This is the length of the velocity difference, whatever its direction: 30 m/s past a player
    // doing 20 the same way gives 10 and is dropped, while head-on it gives 50. Exactly 15 passes,
    // which is why the exact length is used.
    const float closing = Sound::ExactLength(relative);
    if (closing < kDriveByMinClosing)
        return;

    // The record lives on this stack, so the pointer handed to GetFreeState and Attach is valid
    // only during this call. The id belongs to the sound state, so it is the same each frame the
    // car stays in range.
    stDriveByInfo info;
    info.eDriveByType = DRIVE_BY_AI_CAR;
    info.pJVXCar = this;
    info.ClosingVelocity = closing;
    info.vLocation = position;
    info.UniqueID = mDriveByID;
    if (m_pCar->mContext == Sound::CONTEXT_COP)
    {
        // Delivered before the drive-by manager is looked up, so the moment does not depend on a
        // free drive-by state.
        const UMath::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
        MGamePlayMoment moment(zero, zero, zero, m_pCar->mWorldID, 0);
        moment.SetPort(UCrc32("BlewByCop"));
        moment.Deliver();
    }
    CSTATEMGR_Base *driveBys = g_pJVXSound != nullptr ? g_pJVXSound->m_pStateMgr[eMM_DRIVEBY] : nullptr;
    if (driveBys == nullptr)
        return;
    if (CSTATE_Base *state = driveBys->GetFreeState(&info))
        state->Attach(&info);
}

void JVXTruck::UpdateParams(float dt)
{
    // Truck and cop call this themselves; the update of JVXAITunerCar does not, so a plain AI
    // racer announces nothing. It checks for a detached car on its own, as it runs before the
    // common update does.
    UpdatAIDriveBy(dt);
    JVXAITunerCar::UpdateParams(dt);
}

void JVXCopCar::Attach(void *pAttachment)
{
    auto *car = static_cast<JVX_CarState *>(pAttachment);
    const unsigned int v8 = HeldCopV8Engine();
    // Must come before JVXCar::Attach, which copies mEngineInfo and derives the acceleration
    // description from it. The change is made in the car's own state, so it outlasts this
    // attachment.
    if (car != nullptr && v8 != 0)
        car->mEngineInfo.Change(Attrib::FindCollectionWithDefault(Attrib::Gen::engineaudio::ClassKey(), v8));
    JVXCar::Attach(pAttachment);
}

void JVXCopCar::UpdateParams(float dt)
{
    UpdatAIDriveBy(dt);
    JVXAITunerCar::UpdateParams(dt);
}

// ---- JVXTrafficCar ----

void JVXTrafficCar::Attach(void *pAttachment)
{
    IsLargeTrafficCar = false;
    m_pCar = static_cast<JVX_CarState *>(pAttachment);
    CSTATE_Base::Attach(pAttachment);
}

bool JVXTrafficCar::Detach()
{
    // The base detaches while m_pCar is still set, the reverse of JVXCar::Detach, and its result
    // is not passed on.
    CSTATE_Base::Detach();
    m_pCar = nullptr;
    return true;
}
