/*
 * Plays one collision at a time for its state: an impact as a stitched sample, a scrape as a Plexo
 * instance. InitSFX takes the event from the state, sets positions and mixer slots and starts the
 * sound. UpdateParams raises trigger outputs and messages and detaches the state when nothing is
 * left to play, while ProcessUpdate feeds mixer values to the sound. UpdateParams reads
 * FirstUpdate and ProcessUpdate clears it, so for a new event UpdateParams has to run first or its
 * triggers are lost.
 */
#include "sfx/sfxobj_collision.h"

#include "attrib/attrib_classes.h"
#include "attrib/refspec.h"
#include "audio/car_state.h"
#include "audio/collision_event.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/sound_state.h"
#include "audio/stitch_playback.h"
#include "audio/world_data_streaming.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "sfx/sfxctl_position.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int kQ15Full = 32767;
constexpr int kAzimuthMax = 65535;
constexpr int kCollisionNeeds[] = {SFXCTL_3DCOLPOS, SFXCTL_3DSCRAPEPOS};
} // namespace

SndBase::TypeInfo SFXObj_Collision::s_TypeInfo = {SndID::Type(eMM_COLLISION, eCOLSFX_COLLISION), "SFXObj_Collision",
                                                  &SFX_Base::s_TypeInfo, &SndCreate<SFXObj_Collision>};

SFXObj_Collision::~SFXObj_Collision()
{
    SFXObj_Collision::Destroy();
}

int SFXObj_Collision::GetController(int i)
{
    return SFXCTL::AskController(i, kCollisionNeeds);
}

void SFXObj_Collision::AttachController(SFXCTL *c)
{
    if (!SFXCTL::KeepController(c, SFXCTL_3DCOLPOS, m_p3DColPos))
        SFXCTL::KeepController(c, SFXCTL_3DSCRAPEPOS, m_p3DScrapePos);
}

void SFXObj_Collision::SetupSFX(CSTATE_Base *pStateBase)
{
    CARSFX::SetupSFX(pStateBase);
    // Null when the state is of another kind; InitSFX then finds no event and UpdateParams returns
    // early.
    m_pCollisionState = dynamic_cast<CSTATE_Collision *>(pStateBase);
}

void SFXObj_Collision::InitSFX()
{
    SndBase::InitSFX();
    // A second start keeps one sample or instance, not two.
    Destroy();
    FirstUpdate = true;
    // Read after Destroy, which clears m_pCollisionEvent; the other way round the new event would
    // be lost.
    m_pCollisionEvent = m_pCollisionState != nullptr ? m_pCollisionState->m_pCollisionEvent : nullptr;
    if (m_pCollisionEvent == nullptr)
        return;
    const Sound::CollisionEvent &event = *m_pCollisionEvent;
    vCollisionPos = event.GetInitialContactPoint();
    vScrapePos = event.GetCurrentContactPoint();
    vVelocity = event.GetCurrentVelocity();
    // The controllers are handed the addresses of these fields. UpdateParams rewrites vScrapePos
    // as the contact moves; vCollisionPos and vVelocity keep their values from the start.
    if (m_p3DColPos != nullptr)
    {
        m_p3DColPos->AssignPositionVector(&vCollisionPos);
        m_p3DColPos->AssignVelocityVector(&vVelocity);
    }
    if (m_p3DScrapePos != nullptr)
    {
        m_p3DScrapePos->AssignPositionVector(&vScrapePos);
        m_p3DScrapePos->AssignVelocityVector(&vVelocity);
    }

    const unsigned int d = event.GetDescription();
    ChooseSlots(d);
    // The streamed layer is for the player against the world, both flags together, or for anything
    // flagged as an event. It reads vCollisionPos, so it has to follow the assignments above.
    if (((d & Sound::kCollidePrimaryTarget) != 0 && (d & Sound::kCollideWorld) != 0) || (d & Sound::kCollideEvent) != 0)
        StartSweetener();

    // An impact without a stitch leaves both sound pointers null, and the next UpdateParams gives
    // the state back.
    if ((d & Sound::kCollideScrape) == 0)
    {
        if (event.GetImpactStich() != nullptr)
            m_pCollisionStich = new cStichWrapper(*event.GetImpactStich());
        if (m_pCollisionStich != nullptr)
            m_pCollisionStich->Play(0, 0, 0);
        return;
    }
    if (g_pJVXSound != nullptr)
        g_pJVXSound->SetPlexoName("Plexo::Scrape");
    m_fScrapeFade = 1.0f;
    FX_ScrapeStruct data{};
    data.filter_Effects_LoPass = kLoPassOpen;
    data.filter_Effects_Dry_FX = kQ15Full;
    m_pplexoScrape = CarSfx::CreatePlexo(Plexo::gFX_ScrapeHandle, Plexo::FX_ScrapeId, data);
}

void SFXObj_Collision::ChooseSlots(unsigned int d)
{
    AzimSlot = eAZI_COLLISION_COL_AZIM;
    PitchSlot = ePCH_COLLISION_COL_PITCH;
    ReverbSlot = eVRB_COLLISION_RVRB_COL;
    // VolSlot is not reset: an impact none of the cases below describes (one flagged only as the
    // player's, say) plays on the channel of this state's previous event. Kept on purpose.
    constexpr unsigned int kSmokableCarEvent = Sound::kCollideEvent | Sound::kCollideCar | Sound::kCollideSmokable;
    // All three flags must be set, hence the comparison with the whole mask. This case comes first
    // because such an event also carries kCollideSmokable and would match the next branch. It
    // keeps the ordinary collision reverb set above.
    if ((d & kSmokableCarEvent) == kSmokableCarEvent)
    {
        VolSlot = eVOL_COLLISION_SMOKABLE_CAR;
        AzimSlot = eAZI_COLLISION_SMOKABLE_AZIM;
        PitchSlot = ePCH_COLLISION_SMOKABLE_PITCH;
    }
    else if (d & Sound::kCollideSmokable)
    {
        VolSlot = eVOL_COLLISION_SMOKABLE_WORLD;
        AzimSlot = eAZI_COLLISION_SMOKABLE_AZIM;
        PitchSlot = ePCH_COLLISION_SMOKABLE_PITCH;
        ReverbSlot = eVRB_COLLISION_RVRB_SMOKABLE;
    }
    else if (d & Sound::kCollideCar)
    {
        // Wall outranks the rest: a car event with wall and side flags takes WALL_SIDE, and so
        // does a wall event with neither front nor side. Away from walls side is tested before
        // front, so a hit with both takes CAR_SIDE.
        if (d & Sound::kCollideWall)
            VolSlot = d & Sound::kCollideFront ? eVOL_COLLISION_WORLD_WALL_FRONT : eVOL_COLLISION_WORLD_WALL_SIDE;
        else if (d & Sound::kCollideBottomOut)
            VolSlot = eVOL_COLLISION_WORLD_BOTTOMOUT;
        else if (d & Sound::kCollideRollover)
            VolSlot = eVOL_COLLISION_WORLD_ROLLOVER;
        else if (d & Sound::kCollideSide)
            VolSlot = eVOL_COLLISION_CAR_SIDE;
        else if (d & Sound::kCollideFront)
            VolSlot = eVOL_COLLISION_CAR_FRONT;
    }
}

void SFXObj_Collision::StartSweetener()
{
    const Sound::CollisionEvent &event = *m_pCollisionEvent;
    const Attrib::Gen::audioimpact impact(event.GetAudioFX());
    const unsigned int count = impact.Num_StreamSweetner();
    const CollisionStream *chosen = nullptr;
    // The first entry whose threshold the intensity reaches wins, so the order of the data counts:
    // with 90, 60, 30 an intensity of 70 picks 60, while 30, 60, 90 would pick 30. Below every
    // threshold nothing plays.
    for (unsigned int i = 0; i < count && chosen == nullptr; ++i)
        if (static_cast<int>(impact.StreamSweetner(i).Threshold) <= event.GetIntensity())
            chosen = &impact.StreamSweetner(i);
    if (chosen == nullptr || IsWorldDataStreaming(0))
        return;
    // Becomes the first listed car of the two involved that is not in the player context; it stays
    // 0 when neither qualifies.
    unsigned int simable = 0;
    for (JVX_CarState *car : JVX_CarState::GetList())
        if ((car->mWorldID == event.GetActor() || car->mWorldID == event.GetActee()) &&
            car->mContext != Sound::CONTEXT_PLAYER)
        {
            simable = car->mWorldID;
            break;
        }
    // Simulation axes of the render-axis contact point.
    const UMath::Vector4 position = {-vCollisionPos.y, vCollisionPos.z, vCollisionPos.x, 1.0f};
    const UMath::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // The moment stream object hears the moment on "MomentStrm" and plays it.
    new EMomentStrm(position, zero, zero, simable, nullptr, chosen->StreamMoment.GetCollectionKey());
}

void SFXObj_Collision::Destroy()
{
    delete m_pCollisionStich;
    m_pCollisionStich = nullptr;
    CarSfx::ReleasePlexo(m_pplexoScrape);
    m_pCollisionEvent = nullptr;
}

void SFXObj_Collision::SendBarrierHit() const
{
    // Dereferences the event unchecked: callers must have tested it, as UpdateParams does before
    // both of its calls.
    MAudioReflection reflection(static_cast<int>(m_pCollisionEvent->GetActor()), 0.0f, false);
    reflection.SetPort(UCrc32("FRONT_BARRIER_HIT"));
    reflection.Deliver();
}

void SFXObj_Collision::UpdateParams(float)
{
    // Cleared ahead of the early returns, so a trigger from the previous update does not outlive a
    // detach.
    SetOutputValue(eSFXOUT_COLLISIONS_TRIG_CAR, 0);
    SetOutputValue(eSFXOUT_COLLISIONS_TRIG_WORLD, 0);
    SetOutputValue(eSFXOUT_COLLISIONS_TRIG_SMOKE, 0);
    if (m_pCollisionState == nullptr || !m_pCollisionState->IsAttached())
        return;
    // A sample that ended, or one that could not be had (no stitch, no pool slot, no instance),
    // frees the state; without the second the state would stay taken for good.
    if ((m_pCollisionStich != nullptr && !m_pCollisionStich->IsPlaying()) ||
        (m_pCollisionStich == nullptr && m_pplexoScrape == nullptr) || m_pCollisionEvent == nullptr)
    {
        m_pCollisionState->Detach();
        return;
    }
    const Sound::CollisionEvent &event = *m_pCollisionEvent;
    const unsigned int d = event.GetDescription();
    if (FirstUpdate && m_pplexoScrape == nullptr)
    {
        if (d & Sound::kCollideWorld)
            SetOutputValue(eSFXOUT_COLLISIONS_TRIG_CAR, kQ15Full);
        else if (d & Sound::kCollideSmokable)
            SetOutputValue(eSFXOUT_COLLISIONS_TRIG_SMOKE, kQ15Full);
        else if (d & Sound::kCollideCar)
        {
            SetOutputValue(eSFXOUT_COLLISIONS_TRIG_WORLD, kQ15Full);
            SendBarrierHit();
        }
        // An intensity of 127 gives 32385, just under kQ15Full. This output is not cleared with
        // the triggers and holds its value until the next impact.
        SetOutputValue(eSFXOUT_COLLISIONS_INTENSITY, event.GetIntensity() * 255);
    }
    constexpr unsigned int kPlayerCarWall = Sound::kCollidePrimaryTarget | Sound::kCollideCar | Sound::kCollideWall;
    // A player's scrape along a wall repeats the message on each update, where an impact sends it
    // on its first.
    if ((d & kPlayerCarWall) == kPlayerCarWall && m_pplexoScrape != nullptr)
        SendBarrierHit();
    vScrapePos = event.GetCurrentContactPoint();
}

void SFXObj_Collision::ProcessUpdate()
{
    SND_Params params = {0, kQ15Full, 4096, 0, 0, 0};
    if (FirstUpdate)
    {
        // Taken once per event, so an impact keeps the direction it started with; the scrape below
        // reads its azimuth anew on each active update.
        InitialAz = std::clamp(GetDMixOutput(AzimSlot, DMX_AZIM), 0, kAzimuthMax);
        FirstUpdate = false;
    }
    params.Vol = GetDMixOutput(VolSlot, DMX_VOL);
    // The event volume is a Q15 factor: mixer 20000 with volume 16384 gives 20000 * 16384 >> 15 =
    // 10000. The mixer value is not yet clamped, so the product is taken in 64 bits.
    if (m_pCollisionEvent != nullptr)
        params.Vol = static_cast<int>(std::clamp<int64_t>(
            (static_cast<int64_t>(params.Vol) * m_pCollisionEvent->GetVolume()) >> 15, 0, kQ15Full));
    params.Vol = std::clamp(params.Vol, 0, kQ15Full);
    params.Pitch = GetDMixOutput(PitchSlot, DMX_PITCH);
    params.RVerb = std::clamp(GetDMixOutput(ReverbSlot, DMX_VOL), 0, kQ15Full);
    params.Az = InitialAz;
    if (m_pCollisionStich != nullptr)
        m_pCollisionStich->Update(&params);

    if (m_pplexoScrape == nullptr || m_pCollisionEvent == nullptr)
        return;
    if (!m_pCollisionEvent->IsStillActive())
    {
        // The instance keeps its last member data while it fades.
        const float dt = m_pCollisionState != nullptr ? m_pCollisionState->GetDeltaTime() : 0.0f;
        // This counts time and does not scale the volume: from 1.0 it passes zero after about 1 /
        // kScrapeFadePerSecond seconds, and the state is then detached. Without a state dt is 0
        // and it stands still.
        m_fScrapeFade -= kScrapeFadePerSecond * dt;
        if (m_fScrapeFade < 0.0f && m_pCollisionState != nullptr)
            m_pCollisionState->Detach();
        return;
    }
    FX_ScrapeStruct &scrape = m_pplexoScrape->data;
    scrape.volume = std::clamp(GetDMixOutput(eVOL_COLLISION_SCRAPE, DMX_VOL), 0, kQ15Full);
    scrape.pitch = std::clamp(GetDMixOutput(ePCH_COLLISION_SCRAPE_PITCH, DMX_PITCH), 0, kScrapeMaxPitch);
    scrape.azimuth = std::clamp(GetDMixOutput(eAZI_COLLISION_SCRAPE_AZIM, DMX_AZIM), 0, kAzimuthMax);
    scrape.filter_Effects_Dry_FX = kQ15Full;
    scrape.filter_Effects_Wet_FX = std::clamp(GetDMixOutput(eVRB_COLLISION_RVRB_SCRAPE, DMX_VOL), 0, kQ15Full);
    scrape.filter_Effects_LoPass = kLoPassOpen;
    scrape.impulse_magnitude = std::clamp(m_pCollisionEvent->GetIntensity(), 0, 127);
    CarSfx::CommitPlexo(*m_pplexoScrape);
}
