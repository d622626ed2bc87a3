// Animation object images as the bank and skeleton chunks hand them on: loaded in place with the
// library started (so "AnimationBank" objects are constructed), then enumerated, looked up and
// their banks' animations created and deleted as the game does. Every address the loader gives
// must lie inside the image. Codec records a bank lists are also created by type and evaluated
// forward, backward and masked into a pose buffer of the 256 bones a mask can name; the other
// channels (raw, phase, pose, event and compound) through every slot, each with the output its
// type takes (handler tables that take every event, state records).
#include "anim/jvgl4_alloc.h"
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_compound.h"
#include "anim/jvgl4_dynamic_loader.h"
#include "anim/jvgl4_event_chan.h"
#include "anim/jvgl4_fn_anim.h"
#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_raw_chan.h"
#include "anim_library_start.h"
#include "fuzz_check.h"
#include "game_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

using JVGL4::DynamicLoader;

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "anim_image", what);
}

bool IsCodec(int type)
{
    return (type >= JVGL4Anim::AnimTypeId::ANIM_DELTALERP && type <= JVGL4Anim::AnimTypeId::ANIM_KEYQUAT) ||
           (type >= JVGL4Anim::AnimTypeId::ANIM_DELTAQ && type <= JVGL4Anim::AnimTypeId::ANIM_STATELESSF3);
}

void Evaluate(JVGL4Anim::AnimMemoryMap *record)
{
    if (!IsCodec(record->GetType()))
        return;
    JVGL4Anim::FnAnim *fn = JVGL4Anim::MemoryPoolManager::NewFnAnim(record);
    if (fn == nullptr)
        return;
    static float pose[JVGL4Anim::PoseBufferLengthPerBone * 256];
    JVGL4Anim::BoneMask mask{};
    for (int b = 0; b < 256; b += 3)
        mask.Set(b);
    float length = 0;
    fn->GetLength(length);
    const float times[] = {0.0f, 1.5f, 7.0f, 3.25f, -0.5f, 2.0f, 1.0f, length, length + 4.0f, -3.0f};
    for (float t : times)
    {
        fn->EvalSQT(t, pose, nullptr);
        fn->EvalSQT(t + 0.5f, pose, &mask);
    }
    fn->Eval(0.0f, 2.5f, pose);
    fn->UseFPS(true);
    fn->EvalSQT(0.25f, pose, nullptr);
    fn->UseFPS(false);
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}

class Sink : public JVGL4Anim::EventHandler
{
  public:
    void HandleEvent(float, const JVGL4Anim::Event &, void *) override {}
};

class AnyState : public JVGL4Anim::StateTest
{
  public:
    bool Test(const JVGL4Anim::State &s) const override { return s.mBytes[0] == 1; }
};

JVGL4Anim::EventHandler **Handlers()
{
    static Sink sink;
    static JVGL4Anim::EventHandler *table[JVGL4Anim::kNumEventHandlers];
    for (JVGL4Anim::EventHandler *&h : table)
        h = &sink;
    return table;
}

// Eval with the output the channel's type reads.
void EvalWithItsOutput(JVGL4Anim::FnAnim *fn, float t0, float t1, float *pose, JVGL4Anim::State *state)
{
    switch (fn->GetType())
    {
        case JVGL4Anim::AnimTypeId::ANIM_RAWEVENT:
        case JVGL4Anim::AnimTypeId::ANIM_PLEXOEVENT:
            fn->Eval(t0, t1, reinterpret_cast<float *>(Handlers()));
            break;
        case JVGL4Anim::AnimTypeId::ANIM_RAWSTATE:
            fn->Eval(t0, t1, reinterpret_cast<float *>(state));
            break;
        case JVGL4Anim::AnimTypeId::ANIM_COMPOUND:
            break; // its channels want different outputs: each is evaluated on its own
        default:
            fn->Eval(t0, t1, pose);
    }
}

void EvaluateChannel(JVGL4Anim::AnimMemoryMap *record)
{
    JVGL4Anim::FnAnim *fn = JVGL4Anim::MemoryPoolManager::NewFnAnim(record);
    if (fn == nullptr)
        return;
    static float pose[JVGL4Anim::PoseBufferLengthPerBone * 256];
    static JVGL4Anim::State state;
    JVGL4Anim::BoneMask mask{};
    for (int b = 0; b < 256; b += 2)
        mask.Set(b);
    float length = 0;
    fn->GetLength(length);
    const float times[] = {0.0f, 1.5f, 7.0f, 3.25f, -0.5f, length, length + 4.0f, 2.0f, 2.0f, -3.0f};
    float prev = 0.0f;
    JVGL4Anim::PhaseValue phase{0.0f};
    for (float t : times)
    {
        fn->EvalSQT(t, pose, (t < 2.0f) ? nullptr : &mask);
        fn->EvalEvent(prev, t, Handlers(), nullptr);
        fn->EvalState(t, &state);
        fn->EvalPose(t, nullptr, pose);
        fn->EvalPhase(t, phase);
        fn->EvalVel2D(t, pose);
        fn->EvalWeights(t, pose);
        EvalWithItsOutput(fn, prev, t, pose, &state);
        prev = t;
    }
    float found = 0.0f;
    fn->FindTime(AnyState(), -1.0f, found);
    fn->GetPhaseChan();
    if (fn->GetType() == JVGL4Anim::AnimTypeId::ANIM_COMPOUND)
    {
        auto *compound = static_cast<JVGL4Anim::FnCompoundChannel *>(fn);
        const auto *r = static_cast<const JVGL4Anim::CompoundChannel *>(compound->GetAnimMemoryMap());
        if (compound->SubAnims() != nullptr)
            for (int i = 0; i < r->mNumChannels.Get(); ++i)
                if (JVGL4Anim::FnAnim *sub = compound->SubAnims()[i])
                    EvalWithItsOutput(sub, 0.0f, 1.5f, pose, &state);
        fn->UseFPS(true);
        fn->EvalSQT(0.25f, pose, nullptr);
    }
    JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
}

void Walk(DynamicLoader &loader)
{
    for (int i = 0; i < loader.GetCount(); ++i)
    {
        DynamicLoader::Symbol sym = loader.GetSymbol(i);
        Check(loader.Contains(sym.name, strlen(sym.name) + 1), "a symbol name leaves the image");
        Check(loader.Contains(sym.type, strlen(sym.type) + 1), "a symbol type leaves the image");
        void *found = DynamicLoader::dlsym(loader.GetHandle(), sym.name);
        (void)found;
    }
    int index = 0;
    void *address = nullptr;
    while (loader.GetNextAddr(JVGL4::AnimBankType, index, address))
    {
        auto *bank = static_cast<JVGL4Anim::AnimBank *>(address);
        Check(loader.Contains(bank, sizeof(JVGL4Anim::AnimBank)), "a bank leaves the image");
        for (int a = 0; a < bank->NumAnims(); ++a)
        {
            bank->GetAnimIndex(bank->mNames[a]);
            JVGL4Anim::FnAnim *fn = bank->NewFnAnim(a);
            JVGL4Anim::MemoryPoolManager::DeleteFnAnim(fn);
            Evaluate(bank->mAnims[a]);
            if (!IsCodec(bank->mAnims[a]->GetType()))
                EvaluateChannel(bank->mAnims[a]);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::StartAnimLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer image(data, size);
    DynamicLoader *loader = DynamicLoader::Load(image.Data(), static_cast<unsigned int>(size), nullptr);
    if (loader != nullptr)
    {
        Walk(*loader);
        delete loader;
    }
    JVGL4Anim::MemoryPoolManager::ResetPool();
    return 0;
}
