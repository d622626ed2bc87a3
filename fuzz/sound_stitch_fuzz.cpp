// Sound-stitch containers as the older loader table hands them on: the input is one container
// chunk in a game-memory buffer of exactly its size (its header's size must fit, as the resource
// loader checks before any loader runs; the inner chunks are not verified). Every stitch listed
// must keep at most 18 references, all inside the buffer; each is then played through the
// stitch player with no sound classes published, and the container unloaded.
#include "audio/jvx_sound.h"
#include "audio/sound_stitch_loader.h"
#include "audio/stitch_playback.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"

#include <cstdlib>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "sound_stitch", what);
}

void CheckList(cSTICH_PlayBack &playback, const unsigned char *begin, const unsigned char *end)
{
    for (int type = 0; type < MAX_NUM_STICH_TYPE; ++type)
        for (int i = 0; SND_Stich *stich = playback.GetStich(static_cast<STICH_TYPE>(type), i); ++i)
        {
            Check(stich->eStichType == type, "a stitch in another kind's list");
            Check(stich->Num_SampleRefs <= SND_Stich::kMaxSampleRefs, "more than 18 references");
            const auto *record = reinterpret_cast<const unsigned char *>(stich);
            Check(record >= begin && end - record >= static_cast<long>(sizeof(SND_Stich)), "a record outside the file");
            const auto *refs = reinterpret_cast<const unsigned char *>(playback.GetSampleRefList(*stich));
            if (stich->Num_SampleRefs == 0)
                continue;
            Check(refs != nullptr, "a count without references");
            Check(refs >= begin && end - refs >= static_cast<long>(stich->Num_SampleRefs * sizeof(SND_SampleRef)),
                  "references outside the file");
        }
}

void PlayAll(cSTICH_PlayBack &playback)
{
    for (int type = 0; type < MAX_NUM_STICH_TYPE; ++type)
        for (int i = 0; i < 8; ++i)
        {
            SND_Stich *stich = playback.GetStich(static_cast<STICH_TYPE>(type), i);
            if (stich == nullptr)
                break;
            cStichWrapper *stitch = new cStichWrapper(*stich);
            if (stitch == nullptr)
                continue;
            stitch->Play(0x7FFF, 0, 0);
            playback.Update(0.016f);
            stitch->Update(nullptr);
            delete stitch;
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < sizeof(bChunk) || size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    auto *container = reinterpret_cast<bChunk *>(file.Data());
    if (container->GetSize() < 0 || static_cast<size_t>(container->GetSize()) > size - sizeof(bChunk))
        return 0;

    JVXSound *sound = new ("fuzz: JVXSound") JVXSound;
    g_pJVXSound = sound;
    sound->m_pSTICH_Playback = new ("fuzz: STICH_PlayBack") cSTICH_PlayBack;
    cSTICH_PlayBack &playback = *sound->m_pSTICH_Playback;
    const int loaded = LoaderSoundStichs(container);
    Check(loaded == (container->GetID() == BCHUNK_SOUND_STICHS ? 1 : 0), "the loader's answer");
    CheckList(playback, file.Data(), file.Data() + size);
    PlayAll(playback);
    Check(UnloaderSoundStichs(container) == loaded, "the unloader's answer");
    for (int type = 0; type < MAX_NUM_STICH_TYPE; ++type)
        Check(playback.GetNumStichs(static_cast<STICH_TYPE>(type)) == 0, "a stitch left after the unload");
    delete sound->m_pSTICH_Playback;
    sound->m_pSTICH_Playback = nullptr;
    g_pJVXSound = nullptr;
    delete sound;
    return 0;
}
