// Chunk files as the resource loader hands them on: the file's chunks are checked once with
// bVerifyChunks, then every top-level chunk goes to the loader the registry has for its id (event
// sequences, quick splines, padding). What loaded is then used as the game uses it: engines made
// from every engine record and driven through their stimuli, splines evaluated. Everything is
// unloaded again, and nothing may stay registered.
#include "base/blist.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/udata.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "main/event_queue.h"
#include "main/event_seq_data.h"
#include "main/event_sequencer.h"
#include "main/quick_spline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ES = EventSequencer;

namespace
{
constexpr unsigned int kSequenceChunk = 0x0003B811u;
constexpr unsigned int kSequenceListChunk = 0x8003B810u;
constexpr unsigned int kMaxStimuli = 32;
constexpr unsigned int kMaxEngines = 8;
// The event buffer holds what is made between two drains and stops the program when a frame makes
// more; the game's lists are short. Blocks whose lists hold more records than this are not driven,
// so that a drive never fills the buffer between the drains below.
constexpr unsigned int kMaxListedEvents = 16;

// CITYDRIVE_FUZZ_VERBOSE set: the loaders' reports, and what each input loaded.
bool gVerbose;
int gEnginesDriven;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "chunk_loaders", what);
}

// The engine records and the response keys of a resolved sequence block.
class Collector : public UGroup::Processor
{
  public:
    bool ProcessData(const UGroup *, const UData *item) override
    {
        if (item->GetType() == BRISQ::kEventSeqEngineType && engines.size() < kMaxEngines)
            engines.push_back(item);
        if (item->GetType() == BRISQ::kEventSeqStateType)
        {
            const auto *state = static_cast<const BRISQ::EventSeqState *>(item->GetDataConst());
            for (unsigned int i = 0; i < state->mNumStimuli && stimuli.size() < kMaxStimuli; ++i)
                stimuli.push_back(state->Keys()[i]);
        }
        if (item->GetType() == BRISQ::kEventListType)
            listedEvents += static_cast<const BRISQ::EventList *>(item->GetDataConst())->fNumEvents;
        return true;
    }
    std::vector<const UData *> engines;
    std::vector<unsigned int> stimuli;
    unsigned long long listedEvents = 0;
};

// The block of a sequence chunk that loaded: where the loader found it.
const UGroup *SequenceRoot(bChunk *chunk)
{
    return reinterpret_cast<const UGroup *>(chunk->GetAlignedData(16) + sizeof(bChunkBrisqHeader));
}

// What the lists fired is drained after every call, as the frame loop drains it.
void Drain()
{
    EventManager::RunEvents();
}

void Drive(ES::IEngine *engine, const std::vector<unsigned int> &stimuli)
{
    float t = 0.0f;
    const ES::QueueMode modes[] = {ES::QUEUE_ALLOW, ES::QUEUE_SHALLOW, ES::QUEUE_ABORT, ES::QUEUE_FLUSH};
    int n = 0;
    for (unsigned int stimulus : stimuli)
    {
        engine->ProcessStimulus(stimulus, t, nullptr, modes[n++ % 4]);
        Drain();
        t += 0.25f;
        ES::Update(t);
        Drain();
    }
    engine->Trigger(t, nullptr, ES::QUEUE_ALLOW);
    Drain();
    engine->Pause(t, nullptr);
    engine->Resume(t + 1.0f, nullptr);
    Drain();
    for (int i = 0; i < 8; ++i)
    {
        ES::UpdateDelta(0.5f);
        Drain();
    }
    engine->FireEventTag(ES::gStartAction, nullptr);
    Drain();
    engine->Complete(t + 5.0f, false, nullptr);
    Drain();
    engine->Reset(t + 6.0f);
    engine->Relocate(0);
    engine->Stop(t + 7.0f, true, nullptr);
    Drain();
    engine->Name();
    for (unsigned int i = 0; i < engine->NumSystems(); ++i)
        engine->FindSystem(engine->GetSystemID(i));
}

void DriveSequences(bChunk *chunk)
{
    Collector collector;
    if (chunk->GetID() == kSequenceChunk)
        SequenceRoot(chunk)->ProcessBreadthFirst(collector);
    else
    {
        for (bChunk *child = chunk->GetFirstChunk(); child < chunk->GetLastChunk(); child = child->GetNext())
            if (child->GetID() == kSequenceChunk)
                SequenceRoot(child)->ProcessBreadthFirst(collector);
    }
    if (collector.listedEvents > kMaxListedEvents)
        return;
    for (const UData *record : collector.engines)
    {
        ES::IEngine *engine = ES::Create(nullptr, nullptr, record, 0.0f, 1.0f);
        Check(engine != nullptr, "an engine record made no engine");
        Drive(engine, collector.stimuli);
        engine->Release();
        ++gEnginesDriven;
    }
    Check(ES::NumActiveSystems() == 0, "released engines left systems in the active list");
}

void DriveSplines()
{
    for (bPNode *n = LoadedSplineList.GetHead(); !LoadedSplineList.EndOfList(n); n = n->GetNext())
    {
        QuickSpline *spline = static_cast<QuickSpline *>(n->GetObject());
        const float params[] = {spline->MinParam,
                                spline->MaxParam,
                                0.5f * (spline->MinParam + spline->MaxParam),
                                0.0f,
                                spline->Length,
                                -1.0f,
                                1e30f,
                                NAN};
        bVector4 out;
        for (float param : params)
        {
            spline->GetPoint(param, &out);
            spline->GetTangent(param, &out);
            spline->GetSecondDerivative(param, &out);
        }
        spline->HasKink();
    }
}

int CountSplines()
{
    int count = 0;
    for (bPNode *n = LoadedSplineList.GetHead(); !LoadedSplineList.EndOfList(n); n = n->GetNext())
        ++count;
    return count;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gVerbose = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    EnableReleasePrintf = gVerbose;
    EventManager::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    ES::Init(0.0f);
    const int splinesBefore = CountSplines();

    std::vector<bool> loaded(chunks.size(), false);
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        bChunkLoader *loader = bChunkLoader::FindLoader(chunks[i]->GetID());
        if (loader != nullptr)
            loaded[i] = loader->GetLoaderFunction()(chunks[i]) != 0;
    }
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        unsigned int id = chunks[i]->GetID();
        if (loaded[i] && (id == kSequenceChunk || id == kSequenceListChunk))
            DriveSequences(chunks[i]);
    }
    const int splines = CountSplines() - splinesBefore;
    DriveSplines();
    if (gVerbose)
        fprintf(stderr, "chunk_loaders: %zu chunks, %d loaded, %d engines driven, %d splines\n", chunks.size(),
                static_cast<int>(std::count(loaded.begin(), loaded.end(), true)), gEnginesDriven, splines);
    gEnginesDriven = 0;

    // The resource loader unloads every chunk of a file it loaded, whatever its loader answered.
    for (size_t i = chunks.size(); i-- > 0;)
    {
        bChunkLoader *loader = bChunkLoader::FindLoader(chunks[i]->GetID());
        if (loader != nullptr)
            loader->GetUnloaderFunction()(chunks[i]);
    }
    Check(CountSplines() == splinesBefore, "an unloaded chunk left splines listed");
    return 0;
}
