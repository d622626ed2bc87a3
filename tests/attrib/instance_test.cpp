#include "attrib/instance.h"

#include "attrib/attrib_alloc.h"
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "attrib/instance_fixture.h"
#include "attrib/refspec.h"
#include "attrib/type_handlers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace instance_test
{

using namespace AttribInstanceTest;
using Attrib::Attribute;
using Attrib::Collection;
using Attrib::Definition;
using Attrib::Instance;
using Attrib::RefSpec;

namespace
{
// Class "car": "mass" laid out at 0, "gears" a laid-out int array at 4 (room 4), node values
// "top" (int), "tint" (vector), "tags" (int array) and "link" (a RefSpec).
class AttribInstanceBase : public Fixture
{
  protected:
    void SetUp() override
    {
        Fixture::SetUp();
        car = MakeClass("car",
                        {
                            {"mass", "float", 0, 1, Definition::kInLayout},
                            {"gears", "int", 4, 4, Definition::kInLayout | Definition::kArray},
                            {"top", "int", 0, 1, 0},
                            {"tint", "UMath::Vector4", 0, 1, 0},
                            {"tags", "int", 0, 0, Definition::kArray},
                            {"link", "Attrib::RefSpec", 0, 1, 0},
                        },
                        24);
        ASSERT_NE(car, nullptr);
        base = Make(car, nullptr, "default");
        PutLaid(base, 0, 1500.0f);
        *Add<int>(base, "top", 1) = 7;
        int *tags = Add<int>(base, "tags", 3);
        tags[0] = 10, tags[1] = 11, tags[2] = 12;
        child = Make(car, base, "viper");
        PutLaid(child, 0, 900.0f);
    }

    Attrib::Class *car = nullptr;
    Collection *base = nullptr;
    Collection *child = nullptr;
};

using AttribInstance = AttribInstanceBase;
using AttribRefSpec = AttribInstanceBase;
using AttribAttributeHandle = AttribInstanceBase;
} // namespace

TEST_F(AttribAttributeHandle, TypedReadsFallBackToZero)
{
    Instance in(child, 0, nullptr);
    EXPECT_FLOAT_EQ(in.Get(Key("mass")).Get<float>(), 900.0f);
    EXPECT_EQ(in.Get(Key("top")).Get<int>(), 7); // inherited from the parent's node
    // A single value has no element 3: the default area, not the neighbouring bytes.
    EXPECT_EQ(in.Get(Key("mass")).Get<float>(3), 0.0f);
    Attribute tags = in.Get(Key("tags"));
    EXPECT_EQ(tags.GetLength(), 3u);
    EXPECT_EQ(tags.Get<int>(2), 12);
    EXPECT_EQ(tags.Get<int>(3), 0); // index equal to the count
    EXPECT_EQ(tags.GetCollection(), base);
    EXPECT_EQ(tags.GetType(), Attrib::StringToTypeID("int"));
    // Absent attribute and empty handle: zero of every type, never a failure.
    Attribute none = in.Get(Key("nothing"));
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetLength(), 0u);
    EXPECT_EQ(none.Get<double>(), 0.0);
    EXPECT_TRUE(none.Get<Attrib::StringKey>().IsEmpty());
    EXPECT_EQ(none.Get<RefSpec>().GetCollection(), nullptr);
    Attrib::TAttrib<int> typed = in.Get(Key("gears"));
    EXPECT_EQ(typed.GetLength(), 0u);
    EXPECT_EQ(typed.Get(0), 0);
}

TEST_F(AttribAttributeHandle, HandlesLockTheirInstance)
{
    Instance in(child, 0, nullptr);
    {
        Attribute a = in.Get(Key("mass"));
        Attribute b = a;
        EXPECT_TRUE(in.IsLocked());
        b = Attribute();
        Attribute c;
        EXPECT_TRUE(in.Lookup(Key("top"), c));
        EXPECT_FALSE(in.Lookup(Key("nothing"), c));
        EXPECT_TRUE(in.IsLocked());
    }
    EXPECT_TRUE(in.LockReleased());
}

TEST_F(AttribInstance, BindingHoldsOneReference)
{
    const uint32_t before = child->GetRefs();
    {
        Instance in(child, 5, nullptr);
        EXPECT_EQ(child->GetRefs(), before + 1);
        EXPECT_EQ(in.GetClass(), Key("car"));
        EXPECT_EQ(in.GetCollection(), Key("viper"));
        EXPECT_EQ(in.GetParent(), Key("default"));
        EXPECT_EQ(in.GetMsgPort(), 5u);
        EXPECT_TRUE(in.IsDynamic()); // a run-time collection
        Instance copy(in);
        EXPECT_EQ(child->GetRefs(), before + 2);
        Instance other(base, 0, nullptr);
        other = in;
        EXPECT_EQ(base->GetRefs(), 2u); // the fixture's own reference only
        EXPECT_EQ(child->GetRefs(), before + 3);
    }
    EXPECT_EQ(child->GetRefs(), before);

    Instance unbound(static_cast<const Collection *>(nullptr), 0, nullptr);
    EXPECT_FALSE(unbound.IsValid());
    EXPECT_EQ(unbound.GetClass(), 0u);
    EXPECT_EQ(unbound.GetAttributePointer(Key("mass"), 0), nullptr);
    EXPECT_FALSE(unbound.Get(Key("mass")).IsValid());
    EXPECT_FALSE(unbound.Contains(Key("mass")));
    EXPECT_EQ(unbound.LocalAttribCount(), 0u);
    EXPECT_FALSE(unbound.Modify(Key("copy"), 0));
    EXPECT_EQ(unbound.GenerateUniqueKey("car", false), 0u);
}

// A vault collection stands in as the shared collection: it has a source, so it is not dynamic.
class AttribInstanceShared : public AttribInstanceBase
{
  protected:
    void SetUp() override
    {
        AttribInstanceBase::SetUp();
        words.assign(8, 0);
        auto *record = reinterpret_cast<Attrib::CollectionLoadData *>(words.data());
        record->mKey = Key("shared");
        record->mClass = Key("car");
        record->mParent = Key("viper");
        record->mTableReserve = 4;
        layout.assign(24, 0);
        float mass = 1234.0f;
        memcpy(layout.data(), &mass, 4);
        record->mLayout = layout.data();
        shared = Collection::Create(*record, unsigned(words.size() * 4), vault);
        ASSERT_NE(shared, nullptr);
        collections.push_back(shared);
    }

    std::vector<uint32_t> words;
    std::vector<unsigned char> layout;
    Collection *shared = nullptr;
};

TEST_F(AttribInstanceShared, ModifyMakesOnePrivateCopyUntilUnmodify)
{
    Instance in(shared, 0, nullptr);
    EXPECT_FALSE(in.IsDynamic());
    EXPECT_FALSE(in.Add(Key("tint"), 1));     // shared data stays read-only
    EXPECT_FALSE(in.Modify(Key("viper"), 0)); // a key the class already uses
    EXPECT_EQ(in.GetConstCollection(), shared);

    const unsigned int count = car->GetNumCollections();
    ASSERT_TRUE(in.Modify(Key("mine"), 2));
    ASSERT_TRUE(in.Modify(Key("other"), 2)); // already private: nothing new
    EXPECT_EQ(car->GetNumCollections(), count + 1);
    EXPECT_TRUE(in.IsDynamic());
    EXPECT_EQ(in.GetCollection(), Key("mine"));
    EXPECT_EQ(in.GetParent(), Key("shared"));
    // The copy inherits: laid-out values start as a byte copy, node values through the parent.
    EXPECT_FLOAT_EQ(in.Get(Key("mass")).Get<float>(), 1234.0f);
    EXPECT_EQ(in.Get(Key("top")).Get<int>(), 7);
    ASSERT_TRUE(in.Add(Key("top"), 1));
    *static_cast<int *>(in.GetAttributePointer(Key("top"), 0)) = 99;
    EXPECT_EQ(in.Get(Key("top")).Get<int>(), 99);
    EXPECT_EQ(Instance(shared, 0, nullptr).Get(Key("top")).Get<int>(), 7);

    in.Unmodify();
    EXPECT_FALSE(in.IsDynamic());
    EXPECT_EQ(in.GetConstCollection(), shared);
    EXPECT_EQ(in.Get(Key("top")).Get<int>(), 7);
    EXPECT_NE(car->GetCollection(Key("mine")), nullptr); // queued, not deleted in place
    db->CollectGarbage();
    EXPECT_EQ(car->GetCollection(Key("mine")), nullptr);
    EXPECT_EQ(car->GetNumCollections(), count);
}

TEST_F(AttribInstanceShared, ChangeMovesTheReference)
{
    Instance in(shared, 0, nullptr);
    const uint32_t sharedRefs = shared->GetRefs();
    in.Change(base);
    EXPECT_EQ(shared->GetRefs(), sharedRefs - 1);
    EXPECT_EQ(in.GetCollection(), Key("default"));
    EXPECT_TRUE(in.IsDynamic());
    in.Change(base);                // the same collection: nothing
    EXPECT_EQ(base->GetRefs(), 3u); // the fixture's, the child's and the instance's

    in.Change(shared);
    ASSERT_TRUE(in.Modify(Key("mine"), 0));
    in.Change(child); // leaving a private copy releases it
    db->CollectGarbage();
    EXPECT_EQ(car->GetCollection(Key("mine")), nullptr);
    EXPECT_EQ(in.GetConstCollection(), child);

    in.Change(static_cast<const Collection *>(nullptr));
    EXPECT_FALSE(in.IsValid());
    EXPECT_FALSE(in.IsDynamic());
    EXPECT_EQ(in.GetLayoutPointer(), nullptr);
}

TEST_F(AttribInstance, GenerateUniqueKeyNeverRepeats)
{
    Instance in(base, 0, nullptr);
    std::set<uint32_t> keys;
    for (int i = 0; i < 3; ++i)
    {
        uint32_t key = in.GenerateUniqueKey("car", true);
        EXPECT_NE(key, 0u);
        EXPECT_EQ(car->GetCollection(key), nullptr);
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 3u);
    // A name longer than the buffer allows still counts up and ends.
    std::string longName(100, 'x');
    uint32_t a = in.GenerateUniqueKey(longName.c_str(), false);
    uint32_t b = in.GenerateUniqueKey(longName.c_str(), false);
    EXPECT_NE(a, b);
}

TEST_F(AttribRefSpec, CachesOnFirstUseWithAReference)
{
    RefSpec ref(Key("car"), Key("viper"));
    const uint32_t refs = child->GetRefs();
    EXPECT_EQ(ref.GetCachedCollection(), nullptr);
    EXPECT_EQ(ref.GetCollection(), child);
    EXPECT_EQ(ref.GetCollection(), child);
    EXPECT_EQ(child->GetRefs(), refs + 1);
    EXPECT_EQ(ref.GetClass(), car);
    {
        RefSpec copy(ref);
        RefSpec assigned;
        assigned = ref;
        EXPECT_EQ(child->GetRefs(), refs + 3);
        RefSpec &self = assigned; // self-assignment through a reference, as a caller would reach it
        assigned = self;
        EXPECT_EQ(child->GetRefs(), refs + 3);
    }
    EXPECT_EQ(child->GetRefs(), refs + 1);
    ref.Clean();
    EXPECT_EQ(child->GetRefs(), refs);
    EXPECT_EQ(ref.GetCachedCollection(), nullptr);

    ref.SetCollection(base);
    EXPECT_EQ(ref.GetCollectionKey(), Key("default"));
    EXPECT_EQ(ref.GetCachedCollection(), base);
    ref.SetCollection(nullptr);
    EXPECT_EQ(ref.GetCollectionKey(), 0u);
    EXPECT_EQ(ref.GetClassKey(), Key("car"));
    EXPECT_EQ(ref.GetCollection(), nullptr);

    RefSpec missing(Key("car"), Key("nothing"));
    EXPECT_EQ(missing.GetCollection(), nullptr);
    EXPECT_EQ(missing.GetCachedCollection(), nullptr);
    EXPECT_EQ(RefSpec(Key("nothing"), Key("viper")).GetCollection(), nullptr);
}

TEST_F(AttribRefSpec, DefaultStaysCachedOnceResolved)
{
    RefSpec ref(Key("car"), Key("later"));
    EXPECT_EQ(ref.GetCollectionWithDefault(), base);
    Make(car, nullptr, "later");
    EXPECT_EQ(ref.GetCollectionWithDefault(), base);
    EXPECT_EQ(ref.GetCollection(), base);
    EXPECT_EQ(RefSpec(Key("car"), 0).GetCollectionWithDefault(), base);

    Instance in(RefSpec(Key("car"), Key("viper")), 0, nullptr);
    EXPECT_EQ(in.GetConstCollection(), child);
    in.ChangeWithDefault(RefSpec(Key("car"), Key("absent")));
    EXPECT_EQ(in.GetConstCollection(), base);
    in.Change(RefSpec(Key("car"), Key("absent")));
    EXPECT_FALSE(in.IsValid());
}

// Handlers ---------------------------------------------------------------------------------------

namespace
{
const char *const kHandledTypes[] = {"Attrib::RefSpec",     "AICollisionReactionRecord", "CollisionStream",
                                     "EffectLinkageRecord", "TireEffectRecord",          "TrafficPatternRecord",
                                     "UpgradeSpecs"};
using AttribTypeHandlers = AttribInstanceBase;
} // namespace

TEST(AttribTypeHandlerTable, EveryListedIdFindsItsHandler)
{
    EXPECT_EQ(Attrib::kTypeHandlerCount, 7u);
    EXPECT_EQ(Attrib::StringToTypeID("Attrib::RefSpec"), Attrib::kRefSpecTypeId);
    std::set<Attrib::ITypeHandler *> seen;
    for (const char *name : kHandledTypes)
    {
        Attrib::ITypeHandler *h = Attrib::TypeDesc::Lookup(Attrib::StringToTypeID(name));
        EXPECT_NE(h, nullptr) << name;
        seen.insert(h);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(Attrib::TypeDesc::Lookup(Attrib::StringToTypeID("float")), nullptr);
    EXPECT_EQ(Attrib::TypeDesc::Lookup(0), nullptr);
}

TEST_F(AttribTypeHandlers, RecordHandlersKeepReferencesBalanced)
{
    Attrib::ITypeHandler *h = Attrib::TypeDesc::Lookup(Attrib::StringToTypeID("TrafficPatternRecord"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(db->GetTypeDesc(Attrib::StringToTypeID("TrafficPatternRecord")).mHandler, h);
    TrafficPatternRecord record{RefSpec(Key("car"), Key("viper")), 0.5f, 3, 20};
    const uint32_t refs = child->GetRefs();
    record.Vehicle.GetCollection();
    EXPECT_EQ(child->GetRefs(), refs + 1);

    auto *clone = static_cast<TrafficPatternRecord *>(h->Clone(&record));
    EXPECT_EQ(clone->MaxInstances, 3u);
    EXPECT_EQ(clone->Vehicle.GetCachedCollection(), child);
    EXPECT_EQ(child->GetRefs(), refs + 2);
    h->Release(clone);
    EXPECT_EQ(clone->Vehicle.GetCachedCollection(), nullptr);
    delete clone;

    // A byte copy (as a layout block is cloned) owns nothing until the handler retains it.
    alignas(TrafficPatternRecord) unsigned char bytes[sizeof(TrafficPatternRecord)];
    memcpy(static_cast<void *>(bytes), static_cast<const void *>(&record), sizeof(bytes));
    EXPECT_EQ(h->Retain(bytes), bytes);
    EXPECT_EQ(child->GetRefs(), refs + 2);
    h->Clean(bytes);
    h->Clean(&record);
    EXPECT_EQ(child->GetRefs(), refs);
    EXPECT_EQ(h->Retain(nullptr), nullptr);

    Attrib::ITypeHandler *r = Attrib::TypeDesc::Lookup(Attrib::kRefSpecTypeId);
    RefSpec ref(Key("car"), Key("default"));
    auto *refClone = static_cast<RefSpec *>(r->Clone(&ref));
    EXPECT_EQ(*refClone, ref);
    r->Release(refClone);
    refClone->~RefSpec();
    AttribAlloc::Free(refClone, sizeof(RefSpec), nullptr);
}

// The laid-out reference values of a cloned layout block: the copy takes its own references when
// retained and gives them back when released, so the source's Clean cannot leave it dangling.
TEST_F(AttribTypeHandlers, ClonedLayoutOwnsItsReferences)
{
    Attrib::Class *holder = MakeClass("holder",
                                      {
                                          {"link", "Attrib::RefSpec", 0, 1, Definition::kInLayout},
                                          {"links", "Attrib::RefSpec", 12, 2,
                                           Definition::kInLayout | Definition::kArray | Definition::kIsNotSearchable},
                                      },
                                      12 + 8 + 24);
    ASSERT_NE(holder, nullptr);
    Collection *source = Make(holder, nullptr, "default");
    auto *layout = static_cast<unsigned char *>(source->GetLayout());
    auto *link = reinterpret_cast<RefSpec *>(layout);
    *link = RefSpec(Key("car"), Key("viper"));
    auto *links = reinterpret_cast<Attrib::Array *>(layout + 12);
    links->SetCount(2);
    auto *elements = reinterpret_cast<RefSpec *>(layout + 20);
    elements[0] = RefSpec(Key("car"), Key("viper"));
    elements[1] = RefSpec(Key("car"), Key("default"));
    link->GetCollection();
    elements[0].GetCollection();
    elements[1].GetCollection();
    const uint32_t childRefs = child->GetRefs();
    const uint32_t baseRefs = base->GetRefs();

    void *copy = holder->CloneLayout(layout);
    Attrib::RetainLaidOutValues(*holder, copy);
    EXPECT_EQ(child->GetRefs(), childRefs + 2);
    EXPECT_EQ(base->GetRefs(), baseRefs + 1);
    source->Clean(); // the vault's clean pass on the source
    EXPECT_EQ(child->GetRefs(), childRefs);
    Attrib::ReleaseLaidOutValues(*holder, copy);
    EXPECT_EQ(child->GetRefs(), childRefs - 2);
    EXPECT_EQ(base->GetRefs(), baseRefs - 1);
    holder->FreeLayout(copy);
}

TEST_F(AttribRefSpec, ClonedLayoutsHoldTheirOwnReferences)
{
    Attrib::Class *rig = MakeClass("rig", {{"link", "Attrib::RefSpec", 0, 1, Definition::kInLayout}}, 16);
    ASSERT_NE(rig, nullptr);
    Collection *top = Make(rig, nullptr, "top");
    auto *laid = static_cast<RefSpec *>(top->GetLayout());
    *laid = RefSpec(Key("car"), Key("viper"));
    ASSERT_EQ(laid->GetCollection(), child); // cached, with a reference
    const uint32_t refs = child->GetRefs();

    // A collection made under the parent copies its layout byte for byte: the copy's cached
    // reference must be its own, so that dropping the copy leaves the parent's intact.
    auto *clone = new Collection(rig, top, Key("clone"), 8);
    EXPECT_EQ(child->GetRefs(), refs + 1);
    EXPECT_EQ(static_cast<RefSpec *>(clone->GetLayout())->GetCachedCollection(), child);
    clone->Release();
    db->CollectGarbage();
    EXPECT_EQ(child->GetRefs(), refs);
    EXPECT_EQ(laid->GetCachedCollection(), child);
    laid->Clean();
    EXPECT_EQ(child->GetRefs(), refs - 1);
}

} // namespace instance_test
