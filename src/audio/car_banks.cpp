// The engine banks of the AI racers and cops: which engines go into the bank loader's AI engine
// slots and which car borrows which of them (CSTATEMGR_CarState's static tables).
#include "attrib/attrib_classes.h"
#include "audio/sound_conn.h"
#include "audio/sound_framework.h"
#include "base/bprintf.h"
#include "profile/fe_database_entry.h"

#include <algorithm>

namespace
{
using Banks = CSTATEMGR_CarState;
using EngineList = UTL::FixedVector<unsigned int, Banks::kMaxEngines, 16>;

constexpr unsigned int kNumEngineSlots = 4;
// Outside quick races one slot stays free for the cops' V8, even once the V8 is final (a new car
// may then share a bank it need not): kept as the game does it.
constexpr unsigned int kNumRacerSlots = kNumEngineSlots - 1;

// Player, traffic and truck cars have engine banks of their own.
bool TakesEngineBank(const JVX_CarState *car)
{
    return car != nullptr && (car->mContext == Sound::CONTEXT_AIRACER || car->mContext == Sound::CONTEXT_COP);
}

unsigned int EngineKeyOf(const JVX_CarState &car)
{
    return car.mEngineInfo.GetCollection();
}

// A key missing from the database reads the class defaults: a V4 of priority 0 that takes no V8.
Attrib::Gen::engineaudio Engine(unsigned int key)
{
    return Attrib::Gen::engineaudio(key);
}

// The cars of the connections that are not committed yet and take engine banks.
template <typename Visit>
void ForEachNewBankedCar(Visit visit)
{
    for (CarSoundConn *conn : CarSoundConn::GetList())
        if (!conn->mConnected && TakesEngineBank(conn->mState))
            visit(*conn->mState);
}

// One resolve: the engines the new cars bring that are not final yet, taken off as each is placed.
class BankResolve
{
  public:
    explicit BankResolve(bool quickRace) : mQuickRace(quickRace) {}

    void Gather()
    {
        ForEachNewBankedCar(
            [this](JVX_CarState &car)
            {
                const unsigned int key = EngineKeyOf(car);
                if (!Banks::FinalEngines.Contains(key) && !mNew.Contains(key))
                    mNew.push_back(key);
            });
    }
    bool Empty() const { return mNew.empty(); }
    bool FitsWithoutSharing() const { return Total() <= (mQuickRace ? kNumEngineSlots : kNumRacerSlots); }

    // Decides which new engines share a bank, until the rest fit slots of their own.
    void Share()
    {
        std::stable_sort(mNew.begin(), mNew.end(), &Banks::sort_engine_priority);
        if (!mQuickRace && Banks::FinalCopV8Engines.empty() && ChooseCopV8())
            return;
        if (!PairSameType())
            BorrowLoaded();
    }

    // Every engine still new gets a bank of its own. The banks themselves are queued into the AI
    // engine slots by the cars' engine sound objects when the cars get their sound states.
    void LoadRest()
    {
        for (unsigned int key : mNew)
        {
            Banks::FinalEngines.push_back(key);
            Banks::AddMapping(key, key);
        }
        mNew.clear();
    }

  private:
    unsigned int Total() const { return Banks::FinalEngines.size() + mNew.size(); }
    bool FitsAllSlots() const { return Total() <= kNumEngineSlots; }

    // The cops' V8: the next of the new V8s in turn, or one of the stock cop V8s when none came;
    // then the engines that may take a V8 borrow the first final engine.
    bool ChooseCopV8()
    {
        EngineList maybeV8;
        EngineList v8s;
        for (unsigned int key : mNew)
        {
            const Attrib::Gen::engineaudio engine = Engine(key);
            if (engine.MaybeV8())
                maybeV8.push_back(key);
            if (engine.EngType() == eENGINE_V8)
                v8s.push_back(key);
        }
        unsigned int chosen;
        if (!v8s.empty())
        {
            Banks::LastV8Used %= v8s.size();
            chosen = v8s[Banks::LastV8Used];
            mNew.remove(chosen);
            ++Banks::LastV8Used;
        }
        else
        {
            chosen = Banks::V8CopEngines[JVXSound::Random(Banks::kNumV8CopEngines)];
            v8s.push_back(chosen);
        }
        Banks::FinalEngines.push_back(chosen);
        Banks::FinalCopV8Engines.push_back(chosen);
        Banks::AddMapping(chosen, chosen);
        for (;;)
        {
            Banks::LastV8Used %= v8s.size();
            if (maybeV8.empty())
                return false;
            const unsigned int borrower = maybeV8[0];
            Banks::AddMapping(borrower, Banks::FinalEngines[0]);
            mNew.remove(borrower);
            maybeV8.erase(maybeV8.begin());
            ++Banks::LastV8Used;
            if (FitsAllSlots())
                return true;
        }
    }

    // From the lowest priority up, an engine borrows the nearest higher-priority engine of its
    // group, which is loaded in its place.
    bool PairSameType()
    {
        for (;;)
        {
            bool paired = false;
            for (unsigned int idx = mNew.size(); idx-- > 1 && !paired;)
                for (unsigned int i = idx; i-- > 0 && !paired;)
                    paired = Pair(i, idx);
            if (!paired)
                return false;
            if (FitsAllSlots())
                return true;
        }
    }

    bool Pair(unsigned int kept, unsigned int borrower)
    {
        const unsigned int keptKey = mNew[kept];
        const unsigned int borrowerKey = mNew[borrower];
        if (Engine(keptKey).EngType() != Engine(borrowerKey).EngType())
            return false;
        Banks::AddMapping(borrowerKey, keptKey);
        Banks::AddMapping(keptKey, keptKey);
        Banks::FinalEngines.push_back(keptKey);
        mNew.erase(mNew.begin() + borrower);
        mNew.erase(mNew.begin() + kept);
        return true;
    }

    // From the lowest priority up, an engine borrows a final engine of its group, or any final
    // engine when none is of its group.
    void BorrowLoaded()
    {
        while (!mNew.empty() && !Banks::FinalEngines.empty())
        {
            const unsigned int key = mNew.back();
            Banks::AddMapping(key, FinalEngineLike(key));
            mNew.pop_back();
            if (FitsAllSlots())
                return;
        }
    }

    static unsigned int FinalEngineLike(unsigned int key)
    {
        const eENGINE_GROUP group = Engine(key).EngType();
        for (unsigned int final : Banks::FinalEngines)
            if (Engine(final).EngType() == group)
                return final;
        return Banks::FinalEngines[JVXSound::Random(static_cast<int>(Banks::FinalEngines.size()))];
    }

    const bool mQuickRace;
    EngineList mNew;
};

// Each new car plays the engine its own is mapped to and is listed as using it.
void ApplyMappings()
{
    ForEachNewBankedCar(
        [](JVX_CarState &car)
        {
            const unsigned int key = EngineKeyOf(car);
            for (const Banks::EngineMappingPair &pair : Banks::FinalMapping)
            {
                if (pair.Start != key)
                    continue;
                car.mEngineInfo.Change(
                    Attrib::FindCollectionWithDefault(Attrib::Gen::engineaudio::ClassKey(), pair.Finish));
                Banks::EngineToCarMapping.push_back({pair.Finish, &car});
                return;
            }
        });
}

void PrintResolveInfo()
{
    bReleasePrintf("SND: car banks: %u final engines, %u cop V8\n", Banks::FinalEngines.size(),
                   Banks::FinalCopV8Engines.size());
    for (const Banks::EngineMappingPair &pair : Banks::FinalMapping)
        bReleasePrintf("SND:   0x%08x plays 0x%08x\n", pair.Start, pair.Finish);
}
} // namespace

void CSTATEMGR_CarState::ResolveCarBanks()
{
    BankResolve resolve(FEDatabase != nullptr && FEDatabase->IsQuickRaceMode());
    if (DEBUG_CAR_BANK_TEST_CASE == -1)
        resolve.Gather();
    if (!resolve.Empty())
    {
        if (!resolve.FitsWithoutSharing())
            resolve.Share();
        resolve.LoadRest();
    }
    // Also when no engine is new: a car of an engine that is already final must be listed as using
    // it, or the engine would be freed under it when the car that brought it goes.
    ApplyMappings();
    if (ForcePrintResolveInfo)
        PrintResolveInfo();
}

void CSTATEMGR_CarState::DestroyCar(JVX_CarState *pCar)
{
    if (!TakesEngineBank(pCar))
        return;
    const unsigned int key = EngineKeyOf(*pCar);
    bool usedByOthers = false;
    for (unsigned int i = EngineToCarMapping.size(); i-- > 0;)
    {
        if (EngineToCarMapping[i].pCar == pCar)
            EngineToCarMapping.erase(EngineToCarMapping.begin() + i);
        else if (EngineToCarMapping[i].EngineKey == key)
            usedByOthers = true;
    }
    // The cops' V8 stays reserved until the next reset.
    if (CopsCanBeInGame && !FinalCopV8Engines.empty() && FinalCopV8Engines[0] == key)
        return;
    if (usedByOthers)
        return;
    FinalEngines.remove(key);
    FinalCopV8Engines.remove(key);
    for (unsigned int i = FinalMapping.size(); i-- > 0;)
        if (FinalMapping[i].Finish == key)
            FinalMapping.erase(FinalMapping.begin() + i);
}

void CSTATEMGR_CarState::ResetCarBanks()
{
    FinalMapping.clear();
    FinalEngines.clear();
    FinalCopV8Engines.clear();
    EngineToCarMapping.clear();
}

void CSTATEMGR_CarState::AddMapping(unsigned int start, unsigned int finish)
{
    const EngineMappingPair pair = {start, finish};
    if (!FinalMapping.Contains(pair))
        FinalMapping.push_back(pair);
}

bool CSTATEMGR_CarState::sort_engine_priority(unsigned int a, unsigned int b)
{
    return Engine(a).Priority() > Engine(b).Priority();
}
