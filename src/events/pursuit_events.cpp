// The work of the pursuit, infraction, milestone and route-guidance events.
#include "events/pursuit_events.h"

#include "audio/jvx_sound.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gmilestone.h"
#include "gameplay/iplayer.h"
#include "gameplay/local_player.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "hud/post_race_pursuit_screen.h"
#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "speech/sound_ai.h"
#include "ui/language.h"

#include <cstdint>

namespace PursuitEvents
{
BreakerState gBreaker = {false, SND_STREETRACE};

// Matches the whole value and not its bits, so two infraction bits set together reach the default
// just as an unknown value does.
unsigned int InfractionTextLabel(int infraction)
{
    switch (infraction)
    {
        case GInfractionManager::kInfraction_Speeding:
            return 0x1F87313Au;
        case GInfractionManager::kInfraction_Racing:
            return 0x6DF08AFFu;
        case GInfractionManager::kInfraction_Reckless:
            return 0x21857819u;
        case GInfractionManager::kInfraction_Assault:
            return 0x66432B02u;
        case GInfractionManager::kInfraction_HitAndRun:
            return 0x3E1B41F3u;
        case GInfractionManager::kInfraction_Damage:
            return 0x98AC2BAEu;
        case GInfractionManager::kInfraction_Resist:
            return 0xC03AA693u;
        case GInfractionManager::kInfraction_OffRoad:
            return 0x50F83C6Cu;
        default:
            return 0;
    }
}
} // namespace PursuitEvents

namespace
{
// Sizes of the texts the events print.
constexpr int kInfractionTextSize = 128;
constexpr int kMilestoneTextSize = 64;

// The event holds the handle as a 32-bit number; going through uintptr_t widens it to pointer size
// before it becomes the handle type.
ISimable *FindSimable(unsigned int handle)
{
    return ISimable::FindInstance(reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(handle)));
}

// The result may be null, for want of a local player or of a HUD on that player; callers hand it
// straight to FindHudElement.
IHud *FirstLocalHud()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? player->GetHud() : nullptr;
}

// Turns a missing string into an empty one, since callers feed the result to a %s, which needs a
// real pointer.
const char *TextOf(unsigned int label)
{
    const char *text = GetLocalizedString(label);
    return text != nullptr ? text : "";
}

// The sound's view of the game: the breaker's own mode while it runs, the mode it interrupted after.
void SwapSoundMode(bool on)
{
    // Without a sound system nothing is saved either, and savedSoundMode keeps its last value.
    if (g_pJVXSound == nullptr)
        return;
    JVXSound &sound = *g_pJVXSound;
    if (on)
    {
        // The mode must be saved before the next line overwrites it. Starting from SND_STREETRACE,
        // the breaker leaves the current mode at SND_PURSUITBREAKER with SND_STREETRACE as both
        // saved and previous.
        PursuitEvents::gBreaker.savedSoundMode = sound.m_eSndGameMode;
        sound.m_eSndGameMode = SND_PURSUITBREAKER;
        sound.m_prevSndGameMode = static_cast<eSndGameMode>(PursuitEvents::gBreaker.savedSoundMode);
    }
    else
    {
        // The current mode moves to previous before the saved one replaces it. In the same example
        // this ends with SND_STREETRACE current and SND_PURSUITBREAKER previous.
        sound.m_prevSndGameMode = sound.m_eSndGameMode;
        sound.m_eSndGameMode = static_cast<eSndGameMode>(PursuitEvents::gBreaker.savedSoundMode);
    }
}
} // namespace

// The two flags are independent: one ends the pursuit speech, the other bails the pursuits, and an
// event may ask for either, both or neither.
void EBailPursuit::ActAtDrain()
{
    if (fPlayAudio != 0 && SoundAI::Exists())
        SoundAI::Get()->TerminatePursuit(SoundAI::kForcedBail);
    if (fDisperseCops == 0)
        return;
    // Bailing may take a pursuit off the list, so the list is copied first.
    IPursuit *pursuits[UTL::Limits::kPursuits];
    // The count is tested before each write, so the copy cannot run past the array; entries beyond
    // kPursuits would be left out.
    unsigned int count = 0;
    for (IPursuit *pursuit : IPursuit::GetList())
        if (count < UTL::Limits::kPursuits)
            pursuits[count++] = pursuit;
    for (unsigned int i = 0; i < count; ++i)
        pursuits[i]->BailPursuit();
}

// The stop message uses the event's own radius, while the icon is hidden within the fixed
// kBreakerIconRadius of 20 around the same point. The message goes out even when there is no
// GManager.
void EBreakerStopCops::ActAtDrain()
{
    const UMath::Vector3 at = {fPosition.x, fPosition.y, fPosition.z};
    MBreakerStopCops stop(at, fDuration, fEventRadius);
    stop.Post(UCrc32("AICopManager"));
    if (GManager::Exists())
        GManager::Get()->HidePursuitBreakerIcon(at, PursuitEvents::kBreakerIconRadius);
}

// Acts by calling StartRoadBlock on the vehicle's pursuit AI. A handle that finds no simable, or
// one without IPursuitAI, changes nothing.
void EDisablePursuitVehicle::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    IPursuitAI *cop = nullptr;
    if (simable != nullptr && simable->QueryInterface(&cop))
        cop->StartRoadBlock();
}

void ESetCopAutoSpawnMode::ActAtDrain()
{
    MSetCopAutoSpawnMode mode(fAutoSpawn != 0);
    mode.SetPort(UCrc32("AICopManager"));
    mode.Deliver();
}

// The local player's speed breaker makes this only on a change; the same state again is ignored.
void EPursuitBreaker::ActAtOnce()
{
    const bool on = fBegin != 0;
    // This test also protects the saved sound mode: a second "on" would store SND_PURSUITBREAKER
    // as the mode to return to, and the end of the breaker could not bring the earlier mode back.
    if (on == PursuitEvents::gBreaker.on)
        return;
    // The flag and the sound mode change before the player is looked up, so they follow the
    // breaker even without a local player, HUD or vehicle.
    PursuitEvents::gBreaker.on = on;
    SwapSoundMode(on);

    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    if (player == nullptr)
        return;
    if (IHud *hud = player->GetHud())
        hud->FadeAll(!on);
    ISimable *simable = player->GetSimable();
    IRBVehicle *vehicle = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&vehicle))
        return;
    if (!on)
    {
        // Ending passes 0 instead of a scaled mass and needs no rigid body, so it returns before
        // the body is looked up.
        vehicle->SetCollisionMass(0.0f);
        return;
    }
    // The car hits harder while the breaker runs.
    const IRigidBody *body = simable->GetRigidBody();
    if (body != nullptr)
        vehicle->SetCollisionMass(body->GetMass() * Tweak_GameBreakerCollisionMass);
}

void EReportInfraction::ActAtDrain()
{
    // Without a local player neither the text nor the sound message is sent; with a player but no
    // infraction element on the HUD, the sound message still goes out.
    if (IPlayer::First(PLAYER_LOCAL) == nullptr)
        return;
    char text[kInfractionTextSize];
    // The text goes through %s and not in as the format, so a percent sign in a translation is
    // printed as it stands.
    bSNPrintf(text, kInfractionTextSize, "%s", TextOf(PursuitEvents::InfractionTextLabel(fInfraction)));
    if (IInfractions *infractions = FindHudElement<IInfractions>(FirstLocalHud()))
        infractions->RequestInfraction(text);
    // Carries the raw infraction value, not the label, so it is delivered even for a value that
    // has no label.
    MMiscSound sound(fInfraction);
    sound.SetPort(UCrc32("Infraction"));
    sound.Deliver();
}

// The milestone is listed on the pursuit results whether or not a HUD shows it.
void EReportMilestoneAtStake::ActAtOnce()
{
    // The pointer is read for its tag and then handed to the results list, so a null milestone has
    // to stop here.
    if (fMilestonePtr == nullptr)
        return;
    if (IGenericMessage *message = FindHudElement<IGenericMessage>(FirstLocalHud()))
    {
        const unsigned int header = cFrontendDatabase::GetMilestoneHeaderHash(fMilestonePtr->GetLocalizationTag());
        char text[kMilestoneTextSize];
        // Makes two lines: the at-stake label, then the header found from the milestone's
        // localization tag. Both must fit in kMilestoneTextSize together.
        bSNPrintf(text, kMilestoneTextSize, "%s\n%s", TextOf(PursuitEvents::kMilestoneAtStakeLabel), TextOf(header));
        message->RequestGenericMessage(text, false, PursuitEvents::kMilestoneAtStakeScript, 0, 0,
                                       GenericMessage_Priority_2);
    }
    PostRacePursuitScreen::mPursuitData.AddMilestone(fMilestonePtr);
}

void EGPSLost::ActAtDrain()
{
    if (IGenericMessage *message = FindHudElement<IGenericMessage>(FirstLocalHud()))
        message->RequestGenericMessage(GetTranslatedString(PursuitEvents::kGPSLostLabel), false,
                                       PursuitEvents::kGPSLostScript, 0, 0, GenericMessage_Priority_1);
}
