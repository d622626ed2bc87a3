/*
 * Turns the arrest message into one of three outcomes: an arrest cut-scene, a quit to the front
 * end or a pause. The listener subscribes in its constructor and unsubscribes in its destructor,
 * so messages reach it just while it lives. The cut-scene activity is made by name and driven
 * through its INIS interface.
 */
#include "anim/nis_listener.h"

#include "anim/anim_arrest.h"
#include "base/fastmem.h"
#include "base/message.h"
#include "base/umath.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/inis.h"
#include "menus/qr_car_select_busted_manager.h"
#include "physics/ivehicle.h"
#include "ui/fe_manager.h"

namespace
{
Sim::IActivity::Prototype gNISListenerPrototype(UCrc32("NISListenerActivity"), &NISListenerActivity::Construct);

bool InRace()
{
    // Existence is tested first because Get is then dereferenced.
    return GRaceStatus::Exists() && GRaceStatus::Get()->GetRaceParameters() != nullptr;
}

void StartArrestScene(const char *scene, const UMath::Vector3 &position, float heading)
{
    Sim::IActivity *activity = Sim::IActivity::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    INIS *nis = nullptr;
    if (activity == nullptr || !activity->QueryInterface(&nis))
        return;
    // The car and the place are handed over before Load is called with the scene's name.
    nis->AddCar(UCrc32("car1"), IVehicle::First(VEHICLE_PLAYERS));
    nis->StartLocation(position, heading);
    // The arrest scenes all play on camera track 0.
    nis->Load(CAnimChooser::Arrest, scene, 0, true);
}
} // namespace

Sim::IActivity *NISListenerActivity::Construct(Sim::Param)
{
    return new NISListenerActivity();
}

NISListenerActivity::NISListenerActivity() : Sim::Activity(1), INISLISTENER(this), mMessageBusted(nullptr)
{
    mMessageBusted = Vexil::Handler(this, &NISListenerActivity::MessageBusted)._AddToPort(UCrc32("NIS"));
}

NISListenerActivity::~NISListenerActivity()
{
    // Takes the handler off with the object, as it holds a pointer to this listener.
    Vexil::Handler::Destroy(mMessageBusted);
}

void *NISListenerActivity::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "NISListenerActivity");
}

void NISListenerActivity::operator delete(void *ptr, std::size_t size)
{
    // The size and the tag match those given to Alloc.
    if (ptr != nullptr)
        gFastMem.Free(ptr, static_cast<unsigned int>(size), "NISListenerActivity");
}

void NISListenerActivity::MessageBusted(const MPerpBusted &)
{
    // A cut-scene already under way wins, and the message is dropped without touching the busted
    // flag.
    if (INIS::Exists())
        return;
    // Read once, so the flag and the fallback below agree. Outside a race the flag is set even
    // when the arrest scene can play.
    const bool inRace = InRace();
    if (!inRace)
        QRCarSelectBustedManager::bPlayerJustGotBusted = true;
    char scene[kSceneNameCapacity];
    int cameraTrack = 0;
    ChooseArrestAnimation(&cameraTrack, scene, kSceneNameCapacity);
    UMath::Vector3 position;
    float heading = 0.0f;
    if (ChooseArrestLocation(position, heading))
        StartArrestScene(scene, position, heading);
    else if (!inRace)
        new EQuitToFE(GARAGETYPE_CAREER_SAFEHOUSE, "Infractions.fng");
    else
        new EPause(0, 1, 0);
}
