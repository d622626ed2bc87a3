/*
 * Builds small binary blocks of named functions, classes and global variables, publishes them to
 * the Plexo registry and checks what clients then see. System::Subscribe takes a block and writes
 * keys into it; a handle's Set finds an entry by name and check values, and calls through the
 * handle reach the clients subscribed to that entry. Handles can outlive blocks, so several tests
 * check that a handle expires once its block is withdrawn. The order is allocator, Init, publish,
 * withdraw, Shutdown, after which the fixture expects no allocation left. A table of damaged
 * blocks checks that each is refused whole.
 */
#include "sound/plexo.h"
#include "support/eventually.h"
#include "support/plexo_writer.h"
#include "support/task_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
using testsupport::PlexoBlockWriter;

// Game memory with live-block accounting and an optional failure.
class CountingCore : public JV::Allocator::ICoreAllocator
{
  public:
    void *Alloc(unsigned int size, const char *, unsigned int) override
    {
        // A failed request returns before the count, so live stays the number of blocks really
        // handed out.
        if (fail)
            return nullptr;
        ++live;
        return ::operator new(size);
    }
    void *Alloc(unsigned int size, const char *name, unsigned int flags, unsigned int, unsigned int) override
    {
        return Alloc(size, name, flags);
    }
    void Free(void *p, unsigned int) override
    {
        --live;
        ::operator delete(p);
    }
    int live = 0;
    bool fail = false;
};

class CountingAllocator : public JV::Allocator::IAllocator
{
  public:
    void *Alloc(unsigned int size, const JV::TagValuePair *options) override
    {
        ++live;
        // Three outcomes can be told apart: 12345 means no call came, 99 a call without options,
        // and other values are the tag of the first option.
        tagSeen = options ? options->mTag : 99;
        return ::operator new(size);
    }
    void Free(void *p, unsigned int) override
    {
        --live;
        ::operator delete(p);
    }
    // Fixed answers, because the object lives on the test's stack and is not freed through its
    // reference count.
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    int live = 0;
    unsigned tagSeen = 12345;
};

// A block copied into game memory, 16-byte aligned, as a publisher holds its file.
class Block
{
  public:
    explicit Block(const std::vector<uint8_t> &bytes) : mSize(bytes.size())
    {
        mBytes = new (std::align_val_t(16)) unsigned char[mSize];
        memcpy(mBytes, bytes.data(), mSize);
    }
    ~Block() { Free(); }
    // May be called early, to take the memory away while handles still exist. The pointer is
    // cleared, so the destructor's second call does nothing. The delete has to name the same
    // alignment as the new.
    void Free()
    {
        if (mBytes)
            operator delete[](mBytes, std::align_val_t(16));
        mBytes = nullptr;
    }
    void *Data() { return mBytes; }
    unsigned Size() const { return static_cast<unsigned>(mSize); }

  private:
    unsigned char *mBytes;
    size_t mSize;
};

class PlexoTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The allocator has to come first: Init refuses to run without one, and SetAllocator is
        // refused once Init has run.
        ASSERT_EQ(Plexo::System::SetAllocator(&mCore), Plexo::RESULT_OK);
        ASSERT_EQ(Plexo::System::Init(), Plexo::RESULT_OK);
    }
    void TearDown() override
    {
        // The registry refers to the published blocks, so they are withdrawn before mBlocks frees
        // their memory. Blocks a test has withdrawn through Withdraw are no longer in this list.
        for (Block *b : mPublished)
            Plexo::System::Unsubscribe(b->Data());
        mBlocks.clear();
        EXPECT_EQ(Plexo::System::Shutdown(), Plexo::RESULT_OK);
        EXPECT_EQ(mCore.live, 0) << "the registry leaves nothing allocated";
    }

    Block *Publish(const PlexoBlockWriter &w)
    {
        // Held by pointer so that a Block stays where it is when the vector grows; both mPublished
        // and the tests keep its address.
        mBlocks.push_back(std::make_unique<Block>(w.Write()));
        Block *b = mBlocks.back().get();
        Plexo::BlockError error;
        EXPECT_EQ(Plexo::System::Subscribe(b->Data(), b->Size(), &error), Plexo::RESULT_OK) << error.mText;
        mPublished.push_back(b);
        return b;
    }
    void Withdraw(Block *b)
    {
        EXPECT_EQ(Plexo::System::Unsubscribe(b->Data()), Plexo::RESULT_OK);
        // Taken off the list so that TearDown does not withdraw it again. The memory stays in
        // mBlocks, which lets a test publish the same place a second time.
        std::erase(mPublished, b);
    }

    // Clients live in game memory (their links are 32-bit).
    template <typename T>
    T *NewClient()
    {
        // The deleter remembers T, so clients of different types share one list and are still
        // deleted as what they are. T{} starts them with empty links. They go with the fixture,
        // after TearDown has shut the registry down.
        mClients.push_back(std::shared_ptr<void>(new T{}, [](void *p) { delete static_cast<T *>(p); }));
        return static_cast<T *>(mClients.back().get());
    }

    CountingCore mCore;
    std::vector<std::unique_ptr<Block>> mBlocks;
    std::vector<Block *> mPublished;
    std::vector<std::shared_ptr<void>> mClients;
};

// The name, then the system check value that is compared with a block's systemCrc, then the
// entry's own check value.
const Plexo::InterfaceId kSiren = {"SIREN", 0x4683, 0x0362};

// Five entries: two functions, two classes and a global. SIREN is the second function but the
// first class, so a lookup that mixes up the lists or the index gives a wrong address.
PlexoBlockWriter SirenBlock(uint16_t systemCrc = 0x4683)
{
    PlexoBlockWriter w;
    w.systemCrc = systemCrc;
    w.functions = {{"HORN", 0x11}, {"SIREN", 0x0362}};
    w.classes = {{"SIREN", 0x0362}, {"ENGINE", 0x22}};
    w.globals = {{"SIREN", 0x0362, 5}};
    return w;
}

// The offset is that of an entry's 16-bit check value, and the key lies in the two bytes after it.
// Callers add 8 to a function's or class's start and 12 to a global's, whose description is 4
// bytes longer.
uint16_t KeyOf(Block *b, size_t at)
{
    uint16_t key;
    memcpy(&key, static_cast<unsigned char *>(b->Data()) + at + 2, 2);
    return key;
}

TEST_F(PlexoTest, KeysRunAcrossBlocksAndWrap)
{
    PlexoBlockWriter w = SirenBlock();
    Block *a = Publish(w);
    // Keys count through functions, classes and globals in that order: 1 and 2, 3 and 4, then 5.
    // The next block goes on from 6 to 10.
    EXPECT_EQ(KeyOf(a, w.FunctionAt(0) + 8), 1);
    EXPECT_EQ(KeyOf(a, w.ClassAt(1) + 8), 4);
    EXPECT_EQ(KeyOf(a, w.GlobalAt(0) + 12), 5);
    Block *b = Publish(w);
    EXPECT_EQ(KeyOf(b, w.FunctionAt(0) + 8), 6);

    PlexoBlockWriter many;
    // Ten keys are used so far, so this many entries take up the rest to 0x7FFE. The block after
    // it gets 0x7FFF and then 1: the count wraps past 0 and the negative values, and an expired
    // handle's key is negative.
    many.functions.assign(0x7FFE - 10, {"F", 1});
    Publish(many); // keys 11 .. 0x7FFE
    PlexoBlockWriter last;
    last.functions = {{"X", 1}, {"Y", 1}};
    Block *c = Publish(last);
    EXPECT_EQ(KeyOf(c, last.FunctionAt(0) + 8), 0x7FFF);
    EXPECT_EQ(KeyOf(c, last.FunctionAt(1) + 8), 1);
}

TEST_F(PlexoTest, ResolutionPrefersTheSystemCheckValue)
{
    Block *older = Publish(SirenBlock(0x4683));
    // Published later with another system value, so taking the newest SIREN without looking at
    // that value would give this block.
    Block *newer = Publish(SirenBlock(0x1234));
    Plexo::FunctionHandle h;
    ASSERT_EQ(h.Set(&kSiren), Plexo::RESULT_OK);
    PlexoBlockWriter w = SirenBlock();
    EXPECT_EQ(h.mpPrivate, static_cast<unsigned char *>(older->Data()) + w.FunctionAt(1));
    EXPECT_GE(h.mKey, 0);

    // No block with this system value: the second pass finds the newest.
    const Plexo::InterfaceId other = {"SIREN", 0x7777, 0x0362};
    ASSERT_EQ(h.Set(&other), Plexo::RESULT_OK);
    EXPECT_EQ(h.mpPrivate, static_cast<unsigned char *>(newer->Data()) + w.FunctionAt(1));

    // One differs by 1 in the entry's check value and the other by one letter in the name. Neither
    // is let through by the second pass, which relaxes the system value alone.
    const Plexo::InterfaceId wrongCrc = {"SIREN", 0x4683, 0x0363};
    const Plexo::InterfaceId wrongName = {"SIRENS", 0x4683, 0x0362};
    Plexo::ClassHandle c;
    EXPECT_EQ(c.Set(&wrongCrc), Plexo::RESULT_ERR_NOTFOUND);
    EXPECT_EQ(c.Set(&wrongName), Plexo::RESULT_ERR_NOTFOUND);
    EXPECT_EQ(c.Valid(), Plexo::RESULT_ERR_HANDLEEXPIRED) << "left unresolved";
    EXPECT_EQ(c.Set(&kSiren), Plexo::RESULT_OK);
    EXPECT_EQ(c.mpPrivate, static_cast<unsigned char *>(older->Data()) + w.ClassAt(0));
}

void CountCall(Plexo::Parameter *data, void *clientData)
{
    static_cast<std::vector<int> *>(clientData)->push_back(data->iVal);
}

TEST_F(PlexoTest, WithdrawnBlockExpiresHandles)
{
    Block *b = Publish(SirenBlock());
    Plexo::FunctionHandle f;
    Plexo::ClassHandle c;
    Plexo::GlobalVariableHandle g;
    ASSERT_EQ(f.Set(&kSiren), Plexo::RESULT_OK);
    ASSERT_EQ(c.Set(&kSiren), Plexo::RESULT_OK);
    ASSERT_EQ(g.SetFast(&kSiren), Plexo::RESULT_OK);
    std::vector<int> calls;
    auto *client = NewClient<Plexo::FunctionClient>();
    client->pClientFunc = CountCall;
    client->pClientData = &calls;
    ASSERT_EQ(Plexo::Function::Subscribe(&f, client), Plexo::RESULT_OK);
    Plexo::Parameter p = {7};
    EXPECT_EQ(Plexo::Function::Call(&f, &p), Plexo::RESULT_OK);

    Withdraw(b);
    // From here a handle that looked into the block to learn whether it is still valid would read
    // freed memory.
    b->Free(); // the publisher frees its block: no handle may read it again
    EXPECT_EQ(Plexo::Function::Call(&f, &p), Plexo::RESULT_ERR_HANDLEEXPIRED);
    EXPECT_EQ(f.mpPrivate, nullptr);
    EXPECT_EQ(f.mKey, -3);
    EXPECT_EQ(Plexo::Function::Call(&f, &p), Plexo::RESULT_ERR_HANDLEEXPIRED) << "until a new Set";
    // A pointer that is not null, to show that a failed CreateInstance clears it instead of
    // leaving the caller's old value.
    Plexo::Class *instance = reinterpret_cast<Plexo::Class *>(1);
    EXPECT_EQ(Plexo::Class::CreateInstance(&c, &p, &instance), Plexo::RESULT_ERR_HANDLEEXPIRED);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(Plexo::GlobalVariable::SetFast(&g, &p), Plexo::RESULT_ERR_HANDLEEXPIRED);
    EXPECT_EQ(calls.size(), 1u);

    EXPECT_EQ(f.Set(&kSiren), Plexo::RESULT_ERR_NOTFOUND);
    // The same name is back, but the handle has to be set again, and the client subscribed to the
    // old block is not carried over.
    Publish(SirenBlock());
    ASSERT_EQ(f.Set(&kSiren), Plexo::RESULT_OK);
    EXPECT_EQ(Plexo::Function::Call(&f, &p), Plexo::RESULT_ERR_UNUSED) << "the new block has no clients";
}

TEST_F(PlexoTest, RepublishedAtTheSamePlaceExpires)
{
    PlexoBlockWriter w = SirenBlock();
    Block *b = Publish(w);
    Plexo::FunctionHandle f;
    ASSERT_EQ(f.Set(&kSiren), Plexo::RESULT_OK);
    Withdraw(b);
    // The publisher loads the file again into the same memory.
    std::vector<uint8_t> bytes = w.Write();
    // Puts the file's own bytes back over those that publication changed. The entry is then at the
    // same address with the same name, so the address alone cannot show that the handle is old.
    memcpy(b->Data(), bytes.data(), bytes.size());
    ASSERT_EQ(Plexo::System::Subscribe(b->Data(), b->Size()), Plexo::RESULT_OK);
    mPublished.push_back(b);
    EXPECT_EQ(f.Valid(), Plexo::RESULT_ERR_HANDLEEXPIRED);
    EXPECT_EQ(f.Set(&kSiren), Plexo::RESULT_OK);
    EXPECT_EQ(f.Valid(), Plexo::RESULT_OK);
}

// A shutdown frees the registry's records: a handle kept from before it (a global one, say) expires
// on its next use without reading its record, even when the same block is published again.
TEST_F(PlexoTest, AHandleFromBeforeAShutdownExpiresWithoutReadingItsRecord)
{
    PlexoBlockWriter w = SirenBlock();
    Block *b = Publish(w);
    Plexo::FunctionHandle f;
    ASSERT_EQ(f.Set(&kSiren), Plexo::RESULT_OK);
    Withdraw(b);
    ASSERT_EQ(Plexo::System::Shutdown(), Plexo::RESULT_OK);
    ASSERT_EQ(Plexo::System::SetAllocator(&mCore), Plexo::RESULT_OK);
    ASSERT_EQ(Plexo::System::Init(), Plexo::RESULT_OK);
    std::vector<uint8_t> bytes = w.Write();
    // The block comes back at the same address in a registry that was started anew, so neither the
    // place nor the name tells the old handle apart.
    memcpy(b->Data(), bytes.data(), bytes.size());
    ASSERT_EQ(Plexo::System::Subscribe(b->Data(), b->Size()), Plexo::RESULT_OK);
    mPublished.push_back(b);
    EXPECT_EQ(f.Valid(), Plexo::RESULT_ERR_HANDLEEXPIRED);
    EXPECT_EQ(f.mpRecord, nullptr);
    EXPECT_EQ(f.Set(&kSiren), Plexo::RESULT_OK);
    EXPECT_EQ(f.Valid(), Plexo::RESULT_OK);
}
TEST_F(PlexoTest, CallReachesEveryClientNewestFirst)
{
    Publish(SirenBlock());
    Plexo::FunctionHandle f;
    ASSERT_EQ(f.Set(&kSiren), Plexo::RESULT_OK);
    Plexo::Parameter p = {3};
    EXPECT_EQ(Plexo::Function::Call(&f, &p), Plexo::RESULT_ERR_UNUSED);
    std::vector<int> order;
    Plexo::FunctionClient *clients[3];
    for (int i = 0; i < 3; ++i)
    {
        clients[i] = NewClient<Plexo::FunctionClient>();
        clients[i]->pClientData = &order;
        // Each client records the value and raises it in the shared parameter. The calls therefore
        // give 3, 4, 5 and leave p at 6, the value the one remaining client sees in the last call.
        clients[i]->pClientFunc = [](Plexo::Parameter *data, void *clientData)
        { static_cast<std::vector<int> *>(clientData)->push_back(data->iVal++); };
        ASSERT_EQ(Plexo::Function::Subscribe(&f, clients[i]), Plexo::RESULT_OK);
    }
    EXPECT_EQ(Plexo::Function::Call(&f, &p), Plexo::RESULT_OK);
    EXPECT_EQ(order, (std::vector<int>{3, 4, 5}));
    // Both removals happen under one lock. They take out a client from the middle of the list and
    // then its head, leaving clients[0].
    Plexo::System::Lock();
    EXPECT_EQ(Plexo::Function::UnsubscribeFast(&f, clients[1]), Plexo::RESULT_OK);
    EXPECT_EQ(Plexo::Function::UnsubscribeFast(&f, clients[2]), Plexo::RESULT_OK); // the head
    Plexo::System::Unlock();
    order.clear();
    EXPECT_EQ(Plexo::Function::Call(&f, &p), Plexo::RESULT_OK);
    EXPECT_EQ(order, (std::vector<int>{6}));
}

// Shared by the three callbacks as their client data. The two pointers let the constructor
// callback find the clients it has to attach to the new instance.
struct InstanceLog
{
    std::vector<std::string> events;
    Plexo::FunctionClient *member = nullptr;
    Plexo::ClassDestructorClient *destructor = nullptr;
};

TEST_F(PlexoTest, InstancesLiveUntilTheLastSubscriberLeaves)
{
    Publish(SirenBlock());
    Plexo::ClassHandle h;
    ASSERT_EQ(h.Set(&kSiren), Plexo::RESULT_OK);
    InstanceLog log;
    log.member = NewClient<Plexo::FunctionClient>();
    log.member->pClientData = &log;
    log.member->pClientFunc = [](Plexo::Parameter *data, void *clientData)
    { static_cast<InstanceLog *>(clientData)->events.push_back("member " + std::to_string(data->iVal)); };
    log.destructor = NewClient<Plexo::ClassDestructorClient>();
    log.destructor->pClientData = &log;
    log.destructor->pClientFunc = [](Plexo::Class *, void *clientData)
    { static_cast<InstanceLog *>(clientData)->events.push_back("destructor"); };
    auto *ctor = NewClient<Plexo::ClassConstructorClient>();
    ctor->pClientData = &log;
    ctor->pClientFunc = [](Plexo::Class *instance, Plexo::Parameter *data, void *clientData)
    {
        auto *l = static_cast<InstanceLog *>(clientData);
        l->events.push_back("constructor " + std::to_string(data->iVal));
        // Attached while CreateInstance is still running, so the member client also receives the
        // creation parameter: \"member 42\" follows \"constructor 42\".
        instance->SubscribeMemberDataFast(l->member);
        instance->SubscribeDestructorFast(l->destructor);
    };
    Plexo::System::Lock();
    ASSERT_EQ(Plexo::Class::SubscribeConstructorFast(&h, ctor), Plexo::RESULT_OK);
    Plexo::System::Unlock();

    // Taken after the constructor client is subscribed, so that the difference is the instance's
    // own memory, one block.
    int before = mCore.live;
    Plexo::Parameter p = {42};
    Plexo::Class *instance = nullptr;
    ASSERT_EQ(Plexo::Class::CreateInstance(&h, &p, &instance), Plexo::RESULT_OK);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(log.events, (std::vector<std::string>{"constructor 42", "member 42"}));
    int refs = 0;
    instance->GetRefCount(&refs);
    // One reference for the creator and one each for the member and destructor clients.
    EXPECT_EQ(refs, 3);
    p.iVal = 9;
    instance->SetMemberData(&p);
    EXPECT_EQ(log.events.back(), "member 9");

    // Gives up the creator's reference. The destructor client is told at once, although two
    // references remain, and the instance can still be read until both clients have left.
    EXPECT_EQ(instance->Release(), Plexo::RESULT_OK);
    EXPECT_EQ(log.events.back(), "destructor");
    instance->GetRefCount(&refs);
    EXPECT_EQ(refs, 2);
    EXPECT_EQ(mCore.live, before + 1) << "alive while subscribers remain";
    instance->UnsubscribeMemberData(log.member);
    EXPECT_EQ(mCore.live, before + 1);
    // Drops the last reference and frees the instance, so the pointer may not be used after this
    // line.
    instance->UnsubscribeDestructor(log.destructor);
    EXPECT_EQ(mCore.live, before) << "freed with its last subscriber";

    Plexo::System::Lock();
    EXPECT_EQ(Plexo::Class::UnsubscribeConstructorFast(&h, ctor), Plexo::RESULT_OK);
    Plexo::System::Unlock();
    // With memory refused, CreateInstance has to report it and overwrite the old pointer, which
    // still holds the address of the freed instance.
    mCore.fail = true;
    EXPECT_EQ(Plexo::Class::CreateInstance(&h, &p, &instance), Plexo::RESULT_ERR_MEM);
    EXPECT_EQ(instance, nullptr);
    mCore.fail = false;
}

TEST_F(PlexoTest, GlobalVariablesNotifyOnChange)
{
    Publish(SirenBlock());
    Plexo::GlobalVariableHandle g;
    ASSERT_EQ(g.SetFast(&kSiren), Plexo::RESULT_OK);
    std::vector<int> seen;
    auto *client = NewClient<Plexo::FunctionClient>();
    client->pClientFunc = CountCall;
    client->pClientData = &seen;
    ASSERT_EQ(Plexo::GlobalVariable::SubscribeFast(&g, client), Plexo::RESULT_OK);
    EXPECT_EQ(seen, (std::vector<int>{5})) << "called once at once with the file's value";
    Plexo::Parameter v = {5};
    EXPECT_EQ(Plexo::GlobalVariable::SetFast(&g, &v), Plexo::RESULT_OK);
    EXPECT_EQ(seen.size(), 1u) << "the same value notifies nobody";
    v.iVal = 8;
    EXPECT_EQ(Plexo::GlobalVariable::SetFast(&g, &v), Plexo::RESULT_OK);
    EXPECT_EQ(seen, (std::vector<int>{5, 8}));
    EXPECT_EQ(Plexo::GlobalVariable::UnsubscribeFast(&g, client), Plexo::RESULT_OK);
    // With its client gone the variable still takes the new value, but the list of seen values
    // stays at two.
    v.iVal = 9;
    EXPECT_EQ(Plexo::GlobalVariable::SetFast(&g, &v), Plexo::RESULT_OK);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PlexoTest, AllocatorIsFixedAtInit)
{
    CountingCore other;
    EXPECT_EQ(Plexo::System::SetAllocator(&other), Plexo::RESULT_ERR_ILLEGALOP);
    void *p = Plexo::System::Alloc(32);
    EXPECT_NE(p, nullptr);
    // The refused allocator is left unused: the 32 bytes came from the one given before Init.
    EXPECT_EQ(other.live, 0);
    Plexo::System::Free(p);
}

TEST(PlexoAllocator, CoreAllocatorBuiltOverAnAllocator)
{
    // Outside the fixture, whose SetUp would already have fixed an allocator of the other kind.
    // Init puts an adaptor in memory taken from this one, so live is 1 before the first Alloc and
    // goes back to 0 at Shutdown.
    CountingAllocator a;
    ASSERT_EQ(Plexo::System::SetAllocator(&a), Plexo::RESULT_OK);
    ASSERT_EQ(Plexo::System::Init(), Plexo::RESULT_OK);
    EXPECT_EQ(a.live, 1) << "the adaptor itself";
    void *p = Plexo::System::Alloc(16);
    EXPECT_EQ(a.live, 2);
    EXPECT_EQ(a.tagSeen, 0u);
    Plexo::System::Free(p);
    EXPECT_EQ(Plexo::System::Shutdown(), Plexo::RESULT_OK);
    EXPECT_EQ(a.live, 0);
}

TEST(PlexoAllocator, NoAllocatorNoInit)
{
    // Relies on Shutdown in earlier tests having dropped their allocator. Shutdown without a
    // successful Init is accepted.
    EXPECT_EQ(Plexo::System::Init(), Plexo::RESULT_ERR_ALLOCATE);
    EXPECT_EQ(Plexo::System::Shutdown(), Plexo::RESULT_OK);
}

// ---- bad blocks ----

struct BadBlock
{
    const char *name;
    // Changes a well-formed block in one place; the writer is passed along to give the offsets of
    // its entries.
    void (*damage)(std::vector<uint8_t> &b, const PlexoBlockWriter &w);
    uint32_t offset; // 0xFFFF: the field given by the writer below
    const char *reason;
};

class PlexoBadBlock : public PlexoTest, public testing::WithParamInterface<BadBlock>
{
};

TEST_P(PlexoBadBlock, RefusedWholeWithItsReason)
{
    const BadBlock &c = GetParam();
    PlexoBlockWriter w = SirenBlock();
    std::vector<uint8_t> bytes = w.Write();
    c.damage(bytes, w);
    Block b(bytes);
    // Copied after the damage and before Subscribe, so the comparison shows that no keys were
    // written before the fault was found.
    std::vector<uint8_t> before(static_cast<uint8_t *>(b.Data()), static_cast<uint8_t *>(b.Data()) + b.Size());
    Plexo::BlockError error;
    EXPECT_EQ(Plexo::System::Subscribe(b.Data(), b.Size(), &error), Plexo::RESULT_ERR_ILLEGALOP);
    EXPECT_NE(std::string(error.mText).find(c.reason), std::string::npos) << error.mText;
    EXPECT_EQ(error.mOffset, c.offset);
    EXPECT_EQ(memcmp(before.data(), b.Data(), b.Size()), 0) << "a refused block is left as it was";
    Plexo::FunctionHandle f;
    EXPECT_EQ(f.Set(&kSiren), Plexo::RESULT_ERR_NOTFOUND);
}

// Offsets follow from SirenBlock's layout: a header of 40 bytes, four function and class entries
// of 12 bytes, then the global at 40 + 48 = 88. A name's offset lies 4 bytes into a function or
// class entry and 8 into a global's.
const BadBlock kBadBlocks[] = {
    {"NamePastEnd",
     [](std::vector<uint8_t> &b, const PlexoBlockWriter &w)
     { PlexoBlockWriter::Put32(b, w.FunctionAt(1) + 4, uint32_t(b.size())); },
     40 + 12 + 4, "past the block's end"},
    {"NameInsideDescriptions", // on the key that publication writes
     [](std::vector<uint8_t> &b, const PlexoBlockWriter &w)
     { PlexoBlockWriter::Put32(b, w.GlobalAt(0) + 8, uint32_t(w.GlobalAt(0) + 14)); },
     40 + 48 + 8, "inside the header or descriptions"},
    {"NameUnterminated",
     [](std::vector<uint8_t> &b, const PlexoBlockWriter &)
     {
         // Removes the closing zeros so that the block ends in the last letter of a name, then
         // points the first function's name at that letter. The search for its end therefore
         // reaches the end of the block.
         while (b.back() == 0)
             b.pop_back();
         PlexoBlockWriter::Put32(b, 40 + 4, uint32_t(b.size() - 1));
     },
     40 + 4, "runs past"},
    {"CountsPastEnd", [](std::vector<uint8_t> &b, const PlexoBlockWriter &) { PlexoBlockWriter::Put16(b, 14, 500); },
     10, "need"},
    {"ShortHeader", [](std::vector<uint8_t> &b, const PlexoBlockWriter &) { b.resize(39); }, 0, "shorter"},
    {"ClientsInFile",
     [](std::vector<uint8_t> &b, const PlexoBlockWriter &w) { PlexoBlockWriter::Put32(b, w.ClassAt(0), 0x1000); },
     40 + 24, "client list"},
    {"CheckValueTooLarge",
     [](std::vector<uint8_t> &b, const PlexoBlockWriter &w) { PlexoBlockWriter::Put16(b, w.GlobalAt(0) + 12, 0x8001); },
     40 + 48 + 12, "above 0x7FFF"},
};

// The name member becomes the last part of each test's name.
INSTANTIATE_TEST_SUITE_P(Blocks, PlexoBadBlock, testing::ValuesIn(kBadBlocks),
                         [](const testing::TestParamInfo<BadBlock> &info) { return std::string(info.param.name); });

TEST_F(PlexoTest, PublishingWaitsForTheLock)
{
    Block b(SirenBlock().Write());
    std::atomic<bool> done{false};
    testsupport::TaskProbe probe;
    Plexo::System::Lock();
    std::thread publisher(
        [&]
        {
            probe.Arrive();
            Plexo::System::Subscribe(b.Data(), b.Size());
            done = true;
        });
    // Waits until the publisher has finished or is seen blocked, without a fixed delay. If it got
    // through while the lock is held, done is true and the next check fails.
    EXPECT_TRUE(testsupport::Eventually([&] { return done || probe.Blocked(); })) << "the publisher never ran";
    EXPECT_FALSE(done) << "the sound thread may be walking the lists";
    Plexo::System::Unlock();
    publisher.join();
    EXPECT_TRUE(done);
    // The block is local and not in mPublished, so it is withdrawn here before its memory goes.
    EXPECT_EQ(Plexo::System::Unsubscribe(b.Data()), Plexo::RESULT_OK);
}

TEST_F(PlexoTest, PublishingTwiceAndMisalignedAreRefused)
{
    Block *b = Publish(SirenBlock());
    Plexo::BlockError error;
    EXPECT_EQ(Plexo::System::Subscribe(b->Data(), b->Size(), &error), Plexo::RESULT_ERR_ILLEGALOP);
    EXPECT_STREQ(error.mText, "block is already published");
    std::vector<uint8_t> bytes = SirenBlock().Write();
    // Two bytes in front move a well-formed block to an address 2 past a 16-byte boundary, so
    // alignment is the one thing wrong with it.
    bytes.insert(bytes.begin(), 2, 0);
    Block shifted(bytes);
    EXPECT_EQ(Plexo::System::Subscribe(static_cast<unsigned char *>(shifted.Data()) + 2, shifted.Size() - 2, &error),
              Plexo::RESULT_ERR_ILLEGALOP);
    EXPECT_STREQ(error.mText, "block is not 4-byte aligned");
    EXPECT_EQ(Plexo::System::Unsubscribe(shifted.Data()), Plexo::RESULT_ERR_NOTFOUND);
}
} // namespace
