// Every interface header stands alone, each interface has its own handle, and the registry bases
// work through the interfaces that carry them.
#include "ai/icheater.h"
#include "ai/ihuman_ai.h"
#include "ai/iperpetrator.h"
#include "ai/iracer.h"
#include "ai/itraffic_ai.h"
#include "ai/itraffic_mgr.h"
#include "ai/ivehicle_ai.h"
#include "anim/inis_listener.h"
#include "base/string_hash.h"
#include "camera/itraffic_center.h"
#include "gameplay/igame_state.h"
#include "gameplay/inis.h"
#include "gameplay/ionline_player.h"
#include "gameplay/iplayer.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/ibody.h"
#include "physics/icollision_body.h"
#include "physics/idisposable.h"
#include "physics/iexplodeable.h"
#include "physics/iexplosion.h"
#include "physics/iplaceable_scenery.h"
#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/iscenery_model.h"
#include "physics/isimple_body.h"
#include "physics/itriggerable_model.h"
#include "physics/ivehicle.h"
#include "physics/ivehicle_cache.h"
#include "police/iai_helicopter.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "sim/iactivity.h"
#include "sim/iattachable.h"
#include "sim/icause.h"
#include "sim/ieffects.h"
#include "sim/ientity.h"
#include "sim/imodel.h"
#include "sim/iserviceable.h"
#include "sim/isimable.h"
#include "sim/istate_manager.h"
#include "sim/itaskable.h"
#include "sim/itime_manager.h"
#include "sim/sim_param.h"
#include "vehicle/iaudible.h"
#include "vehicle/icar_audio.h"
#include "vehicle/idamageable.h"
#include "vehicle/idamageable_vehicle.h"
#include "vehicle/idrag_engine.h"
#include "vehicle/idrag_transmission.h"
#include "vehicle/iengine.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/iinductable.h"
#include "vehicle/iinput.h"
#include "vehicle/iinput_player.h"
#include "vehicle/inis_car_control.h"
#include "vehicle/inis_car_engine.h"
#include "vehicle/irace_engine.h"
#include "vehicle/irenderable.h"
#include "vehicle/iresetable.h"
#include "vehicle/isimple_chopper.h"
#include "vehicle/ispikeable.h"
#include "vehicle/isport_shifter.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"

#include <gtest/gtest.h>

#include <set>

// Lookups such as Find and QueryInterface select an interface by its handle, so two interfaces
// sharing one could be handed out for each other. The three checks below cover a repeated handle,
// a changed list and a null handle.
TEST(InterfaceCatalogue, HandlesAreDistinct)
{
    const void *handles[] = {Sim::IActivity::_IHandle(),
                             IAttachable::_IHandle(),
                             Sim::IEntity::_IHandle(),
                             Sim::IServiceable::_IHandle(),
                             Sim::ITaskable::_IHandle(),
                             Sim::IStateManager::_IHandle(),
                             Sim::ITimeManager::_IHandle(),
                             ISimable::_IHandle(),
                             IModel::_IHandle(),
                             IEffects::_IHandle(),
                             ICause::_IHandle(),
                             IBody::_IHandle(),
                             IRigidBody::_IHandle(),
                             ICollisionBody::_IHandle(),
                             ISimpleBody::_IHandle(),
                             IRBVehicle::_IHandle(),
                             IArticulatedVehicle::_IHandle(),
                             IExplosion::_IHandle(),
                             IExplodeable::_IHandle(),
                             IDisposable::_IHandle(),
                             IPlaceableScenery::_IHandle(),
                             ISceneryModel::_IHandle(),
                             ITriggerableModel::_IHandle(),
                             IVehicle::_IHandle(),
                             IVehicleCache::_IHandle(),
                             ISuspension::_IHandle(),
                             IEngine::_IHandle(),
                             ITransmission::_IHandle(),
                             IInductable::_IHandle(),
                             ISportShifter::_IHandle(),
                             IRaceEngine::_IHandle(),
                             IEngineDamage::_IHandle(),
                             IDragEngine::_IHandle(),
                             IDragTransmission::_IHandle(),
                             IDamageable::_IHandle(),
                             IDamageableVehicle::_IHandle(),
                             ISpikeable::_IHandle(),
                             IResetable::_IHandle(),
                             IInput::_IHandle(),
                             IInputPlayer::_IHandle(),
                             INISCarControl::_IHandle(),
                             INISCarEngine::_IHandle(),
                             ISimpleChopper::_IHandle(),
                             IRenderable::_IHandle(),
                             IAudible::_IHandle(),
                             ICarAudio::_IHandle(),
                             IVehicleAI::_IHandle(),
                             IHumanAI::_IHandle(),
                             ITrafficAI::_IHandle(),
                             IRacer::_IHandle(),
                             ICheater::_IHandle(),
                             IPerpetrator::_IHandle(),
                             ITrafficMgr::_IHandle(),
                             ICopMgr::_IHandle(),
                             IPursuit::_IHandle(),
                             IRoadBlock::_IHandle(),
                             IPursuitAI::_IHandle(),
                             IAIHelicopter::_IHandle(),
                             IPlayer::_IHandle(),
                             IGameState::_IHandle(),
                             INIS::_IHandle(),
                             IOnlinePlayer::_IHandle(),
                             INISLISTENER::_IHandle()};
    // The set folds equal pointers together, so one repeated handle among the 63 would leave 62
    // entries and fail the size check.
    std::set<const void *> distinct(std::begin(handles), std::end(handles));
    EXPECT_EQ(distinct.size(), sizeof(handles) / sizeof(handles[0]));
    // The check above measures the array against itself and would still pass if an entry were
    // dropped. The literal pins the length, so adding an interface to the list means raising this
    // number too.
    EXPECT_EQ(distinct.size(), 63u);
    EXPECT_EQ(distinct.count(nullptr), 0u);
}

namespace
{

// A simulated object's engine-and-sound behaviour and its driver in one object, to look interfaces up
// on: several plain interfaces, a cause (instance handles), a listed one and a singleton.
class Several : public UTL::COM::Object,
                public Sim::ITaskable,
                public Sim::IServiceable,
                public ICause,
                public IAudible,
                public ICarAudio,
                public IDisposable,
                public ITrafficMgr
{
  public:
    // The 7 matches the seven interface bases, and the lookup test expects _mInterfaces to hold
    // the same number, so adding a base means changing both. Object is declared first among the
    // bases and is therefore constructed before the interfaces that receive this, and destroyed
    // after them.
    Several()
        : UTL::COM::Object(7), Sim::ITaskable(this), Sim::IServiceable(this), ICause(this), IAudible(this),
          ICarAudio(this), IDisposable(this), ITrafficMgr(this)
    {
    }

    // Adding dT to mTime leaves a trace on the object, so a call made through an ITaskable pointer
    // can be checked from outside.
    bool OnTask(HSIMTASK__ *, float dT) override
    {
        mTime += dT;
        return true;
    }
    bool OnService(HSIMSERVICE__ *, Sim::Packet *) override { return false; }
    void OnCausedCollision(const Sim::Collision::Info &, ISimable *, ISimable *) override {}
    void OnCausedExplosion(IExplosion *, ISimable *) override {}
    bool IsAudible() const override { return true; }
    // A fixed value that the lookup test reads back through ICarAudio, to show that the pointer it
    // found dispatches to this override.
    float GetRPM() const override { return 3500.0f; }
    bool IsRequired() const override { return false; }
    // Only the number of calls is kept; the flag is ignored.
    void FlushAllTraffic(bool) override { ++mFlushes; }

    float mTime = 0.0f;
    int mFlushes = 0;
};

} // namespace

TEST(InterfaceCatalogue, LookupFindsEachInterfaceOfAnObject)
{
    Several object;
    // The templated Find returns a typed pointer, or null when the object lacks the interface. The
    // assertion after it stops the test before a null pointer is used.
    ICarAudio *audio = object.Find<ICarAudio>();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetRPM(), 3500.0f);

    // From one interface to another of the same object.
    Sim::ITaskable *taskable = nullptr;
    // QueryInterface reports success through its result and delivers the pointer through its
    // argument. Starting from audio rather than object shows that one interface is enough to reach
    // the others.
    ASSERT_TRUE(audio->QueryInterface(&taskable));
    EXPECT_TRUE(taskable->OnTask(nullptr, 0.5f));
    // 0.5 is exact in binary and mTime starts at 0, so plain equality is enough here.
    EXPECT_EQ(object.mTime, 0.5f);
    ITrafficMgr *traffic = nullptr;
    ASSERT_TRUE(taskable->QueryInterface(&traffic));
    traffic->FlushAllTraffic(true);
    EXPECT_EQ(object.mFlushes, 1);
    // With multiple inheritance each interface base sits at its own address inside the object. The
    // handle lookup must therefore yield the address of the IAudible part, not merely the start of
    // the object.
    EXPECT_EQ(static_cast<IAudible *>(object.Find(IAudible::_IHandle())), static_cast<IAudible *>(&object));
    // audio and traffic point at different bases of one object, so their raw addresses differ;
    // ComparePtr is expected to see them as the same object.
    EXPECT_TRUE(UTL::COM::ComparePtr(audio, traffic));

    // Interfaces the object does not carry give null, never another interface.
    IEngine *engine = reinterpret_cast<IEngine *>(&object);
    // engine starts out non-null on purpose and is never dereferenced. The null check that follows
    // then proves that a failed query overwrites its argument rather than leaving the old value in
    // place.
    EXPECT_FALSE(audio->QueryInterface(&engine));
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(object.Find<ISimable>(), nullptr);
    EXPECT_EQ(object.Find<IVehicle>(), nullptr);
    // Still seven after the failed lookups, so asking for an interface that is not there adds no
    // entry.
    EXPECT_EQ(object._mInterfaces.size(), 7u);
}

// Construction enters the object in the registries of ICause, IDisposable and ITrafficMgr, and
// destruction takes it out again. The exact counts hold only while no other disposable object is
// alive in the process.
TEST(InterfaceCatalogue, RegistriesFollowTheObject)
{
    // Declared outside the inner block so that the handle value outlives the object it named and
    // can be looked up afterwards.
    HCAUSE__ *first;
    {
        Several object;
        first = object.GetInstanceHandle();
        EXPECT_EQ(ICause::FindInstance(first), static_cast<ICause *>(&object));
        EXPECT_EQ(IDisposable::Count(), 1u);
        EXPECT_EQ(IDisposable::First(), static_cast<IDisposable *>(&object));
        EXPECT_EQ(ITrafficMgr::Get(), static_cast<ITrafficMgr *>(&object));
    }
    // The object was destroyed at the closing brace above, so its old handle must find nothing,
    // the disposable list must be empty and the singleton must be gone.
    EXPECT_EQ(ICause::FindInstance(first), nullptr);
    EXPECT_EQ(IDisposable::Count(), 0u);
    EXPECT_FALSE(ITrafficMgr::Exists());

    Several next;
    // The newer handle has to be greater than the first one, which shows that the freed value was
    // not given out again. Otherwise a stale handle could resolve to an unrelated later object.
    EXPECT_GT(reinterpret_cast<uintptr_t>(next.GetInstanceHandle()), reinterpret_cast<uintptr_t>(first));
    EXPECT_EQ(ICause::FindInstance(first), nullptr);
}

namespace
{

// A minimal activity for the factory test. It lives on the heap: Construct allocates it and
// Release destroys it.
class TestActivity : public UTL::COM::Object, public Sim::IActivity
{
  public:
    // The count of 1 matches the single interface base. The name is copied out of the parameter,
    // so the test can tell which arguments reached the constructor.
    explicit TestActivity(const Sim::Param &param) : UTL::COM::Object(1), Sim::IActivity(this), mName(param.mName) {}

    // The function handed to the prototype below. The caller receives the new object as an
    // interface pointer and must end its life with Release.
    static Sim::IActivity *Construct(Sim::Param param) { return new TestActivity(param); }

    // Valid only for an instance made with new, as Construct does. Every pointer to the activity
    // dangles once this returns.
    void Release() override { delete this; }
    bool Attach(UTL::COM::IUnknown *) override { return false; }
    bool Detach(UTL::COM::IUnknown *) override { return false; }
    Sim::Attachments *GetAttachments() const override { return nullptr; }

    UCrc32 mName;
};

// A namespace-scope object whose constructor ties the name's hash to Construct, so the factory
// knows the name before the test body runs.
Sim::IActivity::Prototype gTestActivity(UCrc32("TestActivity"), TestActivity::Construct);

} // namespace

TEST(InterfaceCatalogue, FactoryCreatesThroughTheInterface)
{
    // The first name selects the prototype, while the Param carries its own pair of names. The
    // second of that pair, "one", is what the activity must end up holding in mName.
    Sim::IActivity *activity = Sim::IActivity::CreateInstance(
        UCrc32("TestActivity"), Sim::Param(UCrc32("TestActivity"), UCrc32("one"), nullptr));
    ASSERT_NE(activity, nullptr);
    // The downcast holds because the prototype registered under this name builds a TestActivity.
    EXPECT_EQ(static_cast<TestActivity *>(activity)->mName.GetValue(), UCrc32("one").GetValue());
    EXPECT_EQ(Sim::IActivity::FindInstance(activity->GetInstanceHandle()), activity);
    // An unregistered name gives null instead of some default activity.
    EXPECT_EQ(Sim::IActivity::CreateInstance(UCrc32("NoSuchActivity"), Sim::Param()), nullptr);
    // This must stay the last use of activity. The count below is read through a static call, so
    // the deleted object is not touched, and it reaches zero only if the failed creation left
    // nothing behind.
    activity->Release();
    EXPECT_EQ(Sim::IActivity::InstanceCount(), 0u);
}
