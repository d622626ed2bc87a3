/*
 * Loads the mix map file for a race type, has a KRZMixMap built from it, and passes frame updates
 * on to that map. CreateMainMainMap reads the file, InitMixMap builds from the loaded bytes, and
 * ProcessMixMap does nothing until that has succeeded. The m_bMapReady flag links these steps and
 * is cleared by loading and teardown.
 */
#include "audio/mix_master.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "data/bfile.h"
#include "data/disc_report.h"

// Indexed by eRACETYPE, so the order has to follow that enum.
const char *const szMixMapFiles[eRACE_MAX] = {
    "SOUND\\MixMaps\\MAPOUTPUT.mxb",
    "SOUND\\MixMaps\\MAPOUTPUTDRG.mxb",
    "SOUND\\MixMaps\\MAPOUTPUT2CR.mxb",
    "SOUND\\MixMaps\\MAPOUTPUT2DR.mxb",
};

int g_DMIX_DummyInputBlock[16] = {};
int g_DMIX_DummyOutputBlock[16] = {};

KRZMixMaster::~KRZMixMaster()
{
    DestroyMainMainMap();
}

void KRZMixMaster::AssignSFXCallbacks(DMixGetPointerCB getPointer, DMixSetBlockCB setOut, DMixSetInputCB setInput,
                                      DMixStateRefCountCB stateRefCount, DMixMapReadyCB mapReady)
{
    m_GetPointer = getPointer;
    m_SetOut = setOut;
    m_SetInput = setInput;
    m_StateRefCountCB = stateRefCount;
    m_MapReady = mapReady;
    KRZMixMap::AssignSFXCallbacks(getPointer, setOut, setInput, stateRefCount, mapReady);
}

void KRZMixMaster::CreateMainMainMap(eRACETYPE type)
{
    m_bMapReady = false;
    if (type < 0 || type >= eRACE_MAX)
        return;
    if (m_pMainMixMap == nullptr)
        m_pMainMixMap = new ("KRZMixMap") KRZMixMap;
    LoadMixMapFile(MMTYPE_MAIN, szMixMapFiles[type]);
}

void KRZMixMaster::LoadMixMapFile(eMMTYPE type, const char *name)
{
    if (type != MMTYPE_MAIN && type != MMTYPE_SECONDARY)
        return;
    m_LoadMapID = type;
    bFile *file = bOpen(name, BOPEN_MODE_READONLY);
    if (file == nullptr)
    {
        bReleasePrintf("Mix map \"%s\" cannot be opened\n", name);
        return;
    }
    int size = bFileSize(file);
    void *image = nullptr;
    // The two map types use different allocators, so each free below has to pick the matching one.
    if (size > 0)
        image = type == MMTYPE_MAIN ? gAudioMemoryManager.AllocateMemory(size, "Main Dyn MixMap", false)
                                    : bQuillMalloc(size, name, 0, 0);
    if (image != nullptr && bRead(file, image, size) != size)
    {
        bReleasePrintf("Mix map \"%s\" cannot be read\n", name);
        if (type == MMTYPE_MAIN)
            gAudioMemoryManager.FreeMemory(image);
        else
            bFree(image);
        image = nullptr;
    }
    bClose(file);
    if (size <= 0)
        DiscReportFileLeftOut(name, "the file is empty");
    if (image == nullptr)
        return;
    if (type == MMTYPE_MAIN)
    {
        // The old image is released after the new one has been read in full, so a failed load
        // leaves the previous image in place.
        if (m_pMainMixMapData != nullptr)
            gAudioMemoryManager.FreeMemory(m_pMainMixMapData);
        m_pMainMixMapData = image;
        m_nMainMixMapSize = size;
        // The pointer is kept, not the text, so the name must outlive the loaded map; the table
        // above satisfies this.
        m_szMainMixMapName = name;
    }
    else
    {
        if (m_pSecondaryMixMapData != nullptr)
            bFree(m_pSecondaryMixMapData);
        m_pSecondaryMixMapData = image;
    }
}

void KRZMixMaster::InitMixMap(int)
{
    m_bMapReady = false;
    if (m_pMainMixMap == nullptr || m_pMainMixMapData == nullptr)
        return;
    KRZMixMap &map = *m_pMainMixMap;
    if (!map.InitMixMap(m_pMainMixMapData, m_nMainMixMapSize, m_szMainMixMapName, &map))
        return;
    // The per-state copy counts are read back after the build, and the ready flag is set before
    // the callback, so the callback already sees a ready map.
    map.BuildMainMap();
    for (int i = 0; i < kNumStates; ++i)
        m_StateRefCount[i] = map.GetMapStateCopies(i);
    m_bMapReady = true;
    if (m_MapReady != nullptr)
        m_MapReady();
}

void KRZMixMaster::ProcessMixMap(float dt, eCamStates cam)
{
    if (!m_bMapReady || m_pMainMixMap == nullptr)
        return;
    m_pMainMixMap->ProcessMixMap(dt, cam);
}

void KRZMixMaster::DestroyMap()
{
    // The map object and the loaded file image are both kept here; DestroyMainMainMap releases
    // them.
    if (m_pMainMixMap != nullptr)
        m_pMainMixMap->DestroyMainMixMap();
    m_bMapReady = false;
}

void KRZMixMaster::DestroyMainMainMap()
{
    if (m_pMainMixMap != nullptr)
    {
        // The map is torn down before its file image is freed. Clearing the pointers afterwards
        // lets a second call, such as the destructor's, find nothing left to release.
        m_pMainMixMap->DestroyMainMixMap();
        delete m_pMainMixMap;
        m_pMainMixMap = nullptr;
    }
    if (m_pMainMixMapData != nullptr)
        gAudioMemoryManager.FreeMemory(m_pMainMixMapData);
    m_pMainMixMapData = nullptr;
    m_nMainMixMapSize = 0;
    m_szMainMixMapName = nullptr;
    m_bMapReady = false;
}
