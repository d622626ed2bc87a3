#pragma once
// The music's map files as the bank loader holds them once loaded: ListMusicAsset puts a copy of
// a map image (from the music-map writer) into the audio pool under its name in the loader's asset
// list, resolved, with nothing pending afterwards, as if the loader had just read it from the
// music's data folder. The copy is the loader's: unloading the record frees it.
#include "attrib/attrib_key.h"
#include "audio/audio_memory.h"
#include "audio/sorq_manager.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport
{
// Resource loads pending (or not) for the bank loader from now on.
inline void MusicLoadsPending(bool pending)
{
    gSORQMgr.m_nCurLoadedBankIndex = gSORQMgr.m_nEndOfList - (pending ? 2 : 1);
}

// False when the audio pool has no room for the copy.
inline bool ListMusicAsset(const char *name, const std::vector<uint8_t> &bytes)
{
    int at = gSORQMgr.IsAssetInList(Attrib::StringKey(name));
    if (at < 0)
        at = gSORQMgr.m_nEndOfList++;
    stSndDataLoadParams &record = g_SndAssetList[at];
    void *mem = gAudioMemoryManager.AllocateMemory(static_cast<int>(bytes.size()), "test: music map", false);
    if (mem == nullptr)
        return false;
    memcpy(mem, bytes.data(), bytes.size());
    record.Clear();
    record.AssetDescription.FileName = Attrib::StringKey(name);
    record.AssetDescription.eDataType = SDT_GENERIC_DATA;
    record.AssetDescription.DataPath = SNDPATH_WAYLOOM;
    record.MemLocation = TMP_ALLOC_AUDIO;
    record.pmem = mem;
    record.nSize = static_cast<int>(bytes.size());
    record.bResolvedAsync = record.bResolvedSync = true;
    MusicLoadsPending(false);
    return true;
}
} // namespace testsupport
