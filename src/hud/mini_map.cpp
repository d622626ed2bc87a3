/*
 * Takes compressed map tiles from loaded chunks, decompresses the few near the car and draws them
 * with the icons around it. Chunk loading goes through LoaderMiniMap and UnloaderMiniMap into the
 * single ChoppedMiniMapManager, which records where a tile's container lies; decompression waits
 * until Minimap asks for tiles through UncompressMaps. Minimap::Update drives the drawing: tiles
 * first, then the car's heading and map position, then police, racers, the second player and
 * gameplay icons. The icon steps share UpdateElementArt, which depends on the track, position,
 * heading and zoom that Update stores beforehand.
 */
#include "hud/mini_map.h"
#include "hud/world_map.h"

#include "ai/gps.h"
#include "ai/ivehicle_ai.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "data/compressed_container.h"
#include "data/resource_file.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gicon.h"
#include "gameplay/gmanager.h"
#include "gameplay/iplayer.h"
#include "physics/icollision_body.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "track/track_info.h"
#include "track/world_service.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/feng.h"

#include <cmath>
#include <cstring>

// Ties the tile chunk's id to two free functions that look the manager up on each call, so this
// static object can be constructed before the manager exists.
bChunkLoader gMiniMapLoader(BCHUNK_MINI_MAP, LoaderMiniMap, UnloaderMiniMap);

// ---- ChoppedMiniMapManager ----

namespace
{
constexpr int kChopAllocFlags = 0x2000; // main pool, 128-byte aligned

// Bytes of the container from its first byte, as its header gives them; 0 for no container.
uint64_t ContainerExtent(const LZHeader &h)
{
    // The kinds count CompressedSize differently: two count the payload alone, so the header is
    // added, while the others count the whole container.
    switch (h.ID)
    {
    case LZ_ID_HUFF:
    case LZ_ID_RAWW:
        // Widened before the addition: in 32 bits, a size near 0xFFFFFFFF plus the header would
        // wrap to a small number and pass Loader's check against the chunk.
        return uint64_t(LZ_HEADER_SIZE) + h.CompressedSize;
    case LZ_ID_JDLZ:
        return h.CompressedSize;
    case LZ_ID_COMP:
        // A stored container is measured by its uncompressed size plus the header, since its
        // payload is not packed.
        return (h.Flags & LZ_FLAG_COMP_STORED) != 0 ? uint64_t(LZ_HEADER_SIZE) + h.UncompressedSize
                                                     : uint64_t(h.CompressedSize);
    default:
        return 0;
    }
}
} // namespace

// Fewer than one slot becomes one. The array's length reads the member NumSections, which works
// because the class declares it before UncompressedMiniMaps.
ChoppedMiniMapManager::ChoppedMiniMapManager(int slots)
    : NumSections(slots > 0 ? slots : 1), UncompressedMiniMaps(new UncompressedMiniMap[NumSections])
{
}

ChoppedMiniMapManager::~ChoppedMiniMapManager()
{
    // Must come before the array goes: the slots own their buffers through plain pointers, so
    // deleting the array alone would leave those buffers allocated and their chunks loaded.
    UncompressMaps(nullptr, 0);
    delete[] UncompressedMiniMaps;
}

int ChoppedMiniMapManager::Refuse(bChunk *chunk, const char *why)
{
    bReleasePrintf("LoaderMiniMap: tile chunk of %d bytes refused: %s; nothing kept\n", chunk->GetSize(), why);
    return 1; // handled: the chunk is a tile chunk, though none is kept
}

// The checks run from the outside in, and the tables are written after the last of them, so a
// refusal at any step leaves the manager as it was.
int ChoppedMiniMapManager::Loader(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_MINI_MAP)
        return 0;
    const unsigned char *container = reinterpret_cast<const unsigned char *>(chunk->GetData());
    // A negative size counts as zero; cast directly it would turn into a huge unsigned bound.
    const unsigned size = chunk->GetSize() > 0 ? static_cast<unsigned>(chunk->GetSize()) : 0u;
    // The header is read from its bytes, never swapped in place: the chunk stays as loaded.
    LZHeader header;
    if (!LZReadHeader(container, size, &header))
        return Refuse(chunk, "no container header");
    if (!LZValidHeader(&header))
        return Refuse(chunk, "not a compressed container");
    const uint64_t extent = ContainerExtent(header);
    // The lower bound also catches the 0 that ContainerExtent gives for an unknown kind, and a
    // whole-container count smaller than its own header.
    if (extent < uint64_t(LZ_HEADER_SIZE) || extent > size)
        return Refuse(chunk, "the container runs past the chunk");
    // The limit is 294912 bytes, which is 262144 for the pixels and 32768 for the rest. It also
    // keeps the size well inside an int, to which Decompress casts it.
    if (header.UncompressedSize == 0 || header.UncompressedSize > kMaxUncompressedChop)
        return Refuse(chunk, "its tile does not fit a slot");
    // The next number in load order; after out-of-order unloads, the lowest one free.
    int chop = -1;
    for (int i = 0; i < kNumChops && chop < 0; ++i)
        if (CompressedMiniMaps[i] == nullptr)
            chop = i;
    if (chop < 0)
        return Refuse(chunk, "all 64 tiles are loaded");
    // The number is also the tile's place on the map: ChooseChops asks for 8 * row + column, so
    // tiles have to load row by row from the top left for the picture to fit together.
    CompressedMiniMaps[chop] = container;
    CompressedSizes[chop] = static_cast<unsigned>(extent);
    // Counts the tiles held and is not the next number: after loading 0, 1 and 2 and unloading 1,
    // it is 2 while the next tile becomes number 1.
    ++LoadingChopNum;
    return 1;
}

int ChoppedMiniMapManager::Unloader(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_MINI_MAP)
        return 0;
    // The tile whose container lies in this chunk: files may unload in any order, so the most
    // recently numbered chop is not necessarily this one's.
    const unsigned char *begin = reinterpret_cast<const unsigned char *>(chunk->GetData());
    const unsigned char *end = begin + (chunk->GetSize() > 0 ? chunk->GetSize() : 0);
    for (int i = 0; i < kNumChops; ++i)
    {
        // Loader stored the chunk's data address, so the owner is found by a range test that
        // excludes the end. A chunk that was refused matches nothing and is still reported as
        // handled.
        if (CompressedMiniMaps[i] == nullptr || CompressedMiniMaps[i] < begin || CompressedMiniMaps[i] >= end)
            continue;
        // The pointer must go now, as the chunk's memory is about to. A decompressed copy of the
        // tile has its own buffer and stays in its slot until a later UncompressMaps no longer
        // lists it.
        CompressedMiniMaps[i] = nullptr;
        CompressedSizes[i] = 0;
        if (LoadingChopNum > 0)
            --LoadingChopNum;
        // With the last tile gone the whole map is leaving, so the decompressed copies are
        // released too.
        if (LoadingChopNum == 0)
            UncompressMaps(nullptr, 0);
        break;
    }
    return 1;
}

void ChoppedMiniMapManager::SetMapHeader(const char *name)
{
    // A null name gives an empty header, and texture names then start with "_CHOP". Passing the
    // name through "%s" keeps a percent sign in it from being read as a format.
    bSNPrintf(map_header, sizeof(map_header), "%s", name != nullptr ? name : "");
}

void ChoppedMiniMapManager::GetTextureName(char *buf, int size, int chop) const
{
    // SetupMinimap hashes this name to find the texture, so it must match the name inside the
    // tile's chunks exactly: header "MAP" and chop 9 give "MAP_CHOP9".
    bSNPrintf(buf, size, "%s_CHOP%d", map_header, chop);
}

int ChoppedMiniMapManager::GetSlotChop(int slot) const
{
    // Chunks decides whether a slot is in use: FreeSlot leaves the old ChopNum behind, so that
    // number means nothing in a free slot.
    if (slot < 0 || slot >= NumSections || UncompressedMiniMaps[slot].Chunks == nullptr)
        return -1;
    return UncompressedMiniMaps[slot].ChopNum;
}

bool ChoppedMiniMapManager::IsChopDecompressed(int chop) const
{
    for (int i = 0; i < NumSections; ++i)
        if (UncompressedMiniMaps[i].Chunks != nullptr && UncompressedMiniMaps[i].ChopNum == chop)
            return true;
    return false;
}

void ChoppedMiniMapManager::FreeSlot(UncompressedMiniMap &slot)
{
    if (slot.Chunks == nullptr)
        return;
    // The loaded chunks lie inside this buffer, so they have to be unloaded while it still exists.
    UnloadChunks(slot.Chunks, slot.SizeofChunks, "MiniMap Chop");
    bFree(slot.Chunks);
    slot.Chunks = nullptr;
    slot.SizeofChunks = 0;
}

// The slot is filled in last, so a failure at any step leaves it free, and a later UncompressMaps
// that lists the chop tries again.
void ChoppedMiniMapManager::Decompress(UncompressedMiniMap &slot, int chop)
{
    LZHeader header;
    if (!LZReadHeader(CompressedMiniMaps[chop], CompressedSizes[chop], &header))
        return;
    const int size = static_cast<int>(header.UncompressedSize); // at most kMaxUncompressedChop
    unsigned char *buffer = static_cast<unsigned char *>(bMalloc(size, kChopAllocFlags));
    if (buffer == nullptr)
        return;
    const int got = LZDecompress(CompressedMiniMaps[chop], CompressedSizes[chop], buffer, static_cast<unsigned>(size));
    bChunk *chunks = reinterpret_cast<bChunk *>(buffer);
    // The size is compared first, so a buffer that was only partly filled never reaches the chunk
    // loader.
    if (got != size || !LoadEmbeddedChunks(chunks, size, "MiniMap Chop embedded"))
    {
        bReleasePrintf("ChoppedMiniMapManager: chop %d does not decompress to its tile; not shown\n", chop);
        bFree(buffer);
        return;
    }
    slot.ChopNum = chop;
    slot.Chunks = chunks;
    slot.SizeofChunks = size;
}

// Frees before it fills, so slots of tiles left behind can be reused at once, while tiles still
// listed stay as they are. Going from {0, 1, 8, 9} to {1, 2, 9, 10} frees 0 and 8, keeps 1 and 9
// and decompresses just 2 and 10.
void ChoppedMiniMapManager::UncompressMaps(const short *chops, int count)
{
    const auto listed = [&](int chop)
    {
        // With a count of 0 the list is not read, which is why callers may pass null to empty the
        // slots.
        for (int i = 0; i < count; ++i)
            if (chops[i] == chop)
                return true;
        return false;
    };
    for (int i = 0; i < NumSections; ++i)
        if (UncompressedMiniMaps[i].Chunks != nullptr && !listed(UncompressedMiniMaps[i].ChopNum))
            FreeSlot(UncompressedMiniMaps[i]);
    for (int n = 0; n < count; ++n)
    {
        const int chop = chops[n];
        // Numbers beyond the table can come from a block that overlaps the map's edge, and a
        // number listed twice is found decompressed the second time; both are passed over.
        if (chop < 0 || chop >= kNumChops || CompressedMiniMaps[chop] == nullptr || IsChopDecompressed(chop))
            continue;
        UncompressedMiniMap *free = nullptr;
        // Ends on the last free slot; which one is used makes no difference. If none is free the
        // chop is left out, so with fewer slots than listed tiles the earlier ones in the list
        // win.
        for (int i = 0; i < NumSections; ++i)
            if (UncompressedMiniMaps[i].Chunks == nullptr)
                free = &UncompressedMiniMaps[i];
        if (free != nullptr)
            Decompress(*free, chop);
    }
}

int LoaderMiniMap(bChunk *chunk)
{
    ChoppedMiniMapManager *manager = ChoppedMiniMapManager::Get();
    // Without a manager a tile chunk is still claimed, but nothing is recorded, so tiles loaded
    // before Init do not appear in the table later.
    if (manager == nullptr)
        return chunk->GetID() == BCHUNK_MINI_MAP ? 1 : 0;
    return manager->Loader(chunk);
}

int UnloaderMiniMap(bChunk *chunk)
{
    ChoppedMiniMapManager *manager = ChoppedMiniMapManager::Get();
    if (manager == nullptr)
        return chunk->GetID() == BCHUNK_MINI_MAP ? 1 : 0;
    return manager->Unloader(chunk);
}

// ---- Minimap ----

const Minimap::GameplayIconInfo Minimap::kGameplayIconInfo[kNumIconTypes] = {
    {GIcon::kType_Invalid, WMIT_NONE, "", 0, 0},
    {GIcon::kType_RaceSprint, WMIT_SPRINT_RACE, "MMICON_SPRINT_%d", 0xB94FD70E, 0x2521E5EB},
    {GIcon::kType_RaceCircuit, WMIT_CIRCUIT_RACE, "MMICON_CIRCUIT_%d", 0x034FA2C1, 0xE9638D3E},
    {GIcon::kType_RaceDrag, WMIT_DRAG_RACE, "MMICON_DRAG_%d", 0x6F547E4C, 0xAAAB31E9},
    {GIcon::kType_RaceKnockout, WMIT_LAP_KO_RACE, "MMICON_KNOCKOUT_%d", 0x4930F5FC, 0x3A015595},
    {GIcon::kType_RaceTollbooth, WMIT_TOLLBOOTH_RACE, "MMICON_TOLLBOOTH_%d", 0xA15E4505, 0x1A091045},
    {GIcon::kType_RaceSpeedtrap, WMIT_SPEED_TRAP_RACE, "MMICON_SPEEDTRAP_%d", 0xEE7386EA, 0x66C9A7B6},
    {GIcon::kType_RaceRival, WMIT_RIVAL_RACE, "MINIMAP_ICON_EVENT_RIVAL", 0x213CC8D1, 0x9F562D57},
    {GIcon::kType_GateSafehouse, WMIT_SAFEHOUSE, "SAFEHOUSEINDICATOR_%d", 0xDED7B298, 0x0ED39F69},
    {GIcon::kType_GateCarLot, WMIT_CAR_LOT, "CAR_LOT_%d", 0xB9D71959, 0x4EAEE18B},
    {GIcon::kType_GateCustomShop, WMIT_SHOP, "SHOP_%d", 0xE0C8090F, 0x0CF07089},
    {GIcon::kType_HidingSpot, WMIT_HIDING_SPOT, "HIDING_SPOT_%d", 0xA31E817A, 0xF172B456},
    {GIcon::kType_PursuitBreaker, WMIT_PURSUIT_BREAKER, "PURSUIT_BREAKER_%d", 0xDAC9D619, 0xD01A771E},
    {GIcon::kType_SpeedTrap, WMIT_SPEED_TRAP, "SPEED_TRAP_CAM_%d", 0x5BDCF050, 0x66C9A7B6},
    {GIcon::kType_SpeedTrapInRace, WMIT_SPEED_TRAP, "SPEED_TRAP_RACE_CAM_%d", 0xEE7386EA, 0x66C9A7B6},
    {GIcon::kType_AreaUnlock, WMIT_TOKEN, "MMICON_CHECKPOINT", 0, 0},
    {GIcon::kType_Checkpoint, WMIT_NONE, "", 0, 0},
};

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr unsigned int kInitScript = 0x001744B3;

// A map-plane direction's angle, from the map's north (+y) towards its east (+x), the world map's
// own: the map turned back by the car's angle has the car heading up.
float AngleDegrees(const bVector2 &dir)
{
    return WorldMap::ConvertRot(dir);
}

const GameplaySettings &Gameplay()
{
    // Static because a reference to it is returned; it stands in until the profile database
    // exists.
    static const GameplaySettings kDefault;
    return FEDatabase != nullptr ? FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings
                                 : kDefault;
}

IVehicle *VehicleOf(ISimable *simable)
{
    IVehicle *vehicle = nullptr;
    if (simable != nullptr)
        simable->QueryInterface(&vehicle);
    return vehicle;
}

void SetAlpha(FEObject *object, float alpha)
{
    const unsigned int rgb = static_cast<unsigned int>(FEngGetObjectColor(object)) & 0x00FFFFFFu;
    // The fraction is cut off, so 0.5 gives 127. The alpha must lie between 0 and 1: at 1.1 the
    // product 280 would be masked to 24, nearly invisible.
    const unsigned int a = static_cast<unsigned int>(static_cast<int>(255.0f * alpha)) & 0xFF;
    FEngSetColor(object, a << 24 | rgb);
}
} // namespace

void Minimap::ConvertPos(const bVector2 &source, bVector2 &destination, const TrackInfo *track)
{
    // No track gives width 0, which the test below turns into the point (0, 0), so the division
    // further down is not reached.
    const float width = track ? track->TrackMapCalibrationMapWidthMetres : 0.0f;
    // A map of no width, a negative one or one that is not a number calibrates nothing.
    if (!(width > 0.0f) || !std::isfinite(width))
    {
        destination = bVector2(0.0f, 0.0f);
        return;
    }
    const bVector2 &origin = track->TrackMapCalibrationUpperLeft;
    // Despite its name, the calibration point's y is the map's lower edge: a source y equal to it
    // gives 1, and one map width above it gives 0. With origin (-1000, -3000) and width 4000, the
    // point (0, 0) becomes (0.25, 0.25).
    destination = bVector2((source.x - origin.x) / width, (origin.y - source.y) / width + 1.0f);
}

void Minimap::GetVehicleVectors(bVector2 &pos, bVector2 &dir, const ISimable *obj)
{
    const UMath::Vector3 &p = obj->GetPosition();
    // Position and direction get the same axis swap, so headings agree with places on the map. The
    // object must not be null here; callers test it and preset the direction.
    pos = bVector2(p.z, -p.x);
    ICollisionBody *body = nullptr;
    if (obj->QueryInterface(&body))
    {
        const UMath::Vector3 &f = body->GetForwardVector();
        dir = bVector2(f.z, -f.x);
    }
}

bool Minimap::ChooseChops(const bVector2 &normalised, short chops[4], bVector2 &offset)
{
    // A position that is not a number or lies maps away (a car thrown out of the world) chooses
    // no tiles: the ones shown stay.
    if (!(std::fabs(normalised.x) <= kMaxMapsAway) || !(std::fabs(normalised.y) <= kMaxMapsAway))
        return false;
    // In tiles, the whole part names the tile and the fraction the place in it. The position (0.3,
    // 0.7) gives 2.4 and 5.6: 0.4 lies in the left half, so the block starts at column 1, and 0.6
    // in the lower half, so it starts at row 5. The chops are 41, 42, 49 and 50, their shared
    // corner is at (2, 6), and the offset is (0.4, -0.4).
    const float u = normalised.x * 8.0f;
    const float v = normalised.y * 8.0f;
    const int c = static_cast<int>(u);
    const int r = static_cast<int>(v);
    const float fx = u - static_cast<float>(c);
    const float fy = v - static_cast<float>(r);
    // The block's top row and left column: the shared corner nearest the car.
    const int top = fy < 0.5f ? r - 1 : r;
    const int left = fx < 0.5f ? c - 1 : c;
    // The bound on the position keeps these numbers inside a short: 64 maps away is row and column
    // 512, so the largest is 8 * 512 + 512 = 4608.
    chops[0] = static_cast<short>(8 * top + left);
    chops[1] = static_cast<short>(8 * top + left + 1);
    chops[2] = static_cast<short>(8 * (top + 1) + left);
    chops[3] = static_cast<short>(8 * (top + 1) + left + 1);
    offset = bVector2(fx < 0.5f ? fx : fx - 1.0f, fy < 0.5f ? fy : fy - 1.0f);
    return true;
}

float Minimap::IconAlpha(float r, bool gpsTarget)
{
    float alpha = 1.0f;
    // The factor is 1 / (0.23 - 0.125), so the fade runs from 1 at the start to 0 at the end; a
    // distance of 0.1775 gives 0.5.
    if (r > kFadeStart)
        alpha = 1.0f - (r - kFadeStart) * 9.523809f;
    // Past the end the line above would go negative, which SetAlpha's mask would turn into a
    // visible alpha.
    if (r > kFadeEnd)
        alpha = 0.0f;
    return gpsTarget ? 1.0f : alpha;
}

Minimap::Minimap(const char *package, int) : HudElement(package, kMask)
{
    // The pivot is static and outlives the element, so a widescreen shift left by an earlier
    // Minimap is cleared here.
    MinimapPivotX = 0.0f;
    TrackmapLayout = RegisterObject(FEHashUpper("TRACK_MAP"));
    for (int i = 0; i < 4; ++i)
    {
        TrackmapArt[i] = RegisterMultiImage(FEngHashString("TRACK_MAP%d", i + 1));
        // Keeps the package's own texture coordinates. SetupMinimap adds each update's shift to
        // these; adding to the current ones would let the shifts pile up.
        if (TrackmapArt[i] != nullptr)
            TrackmapArt[i]->GetUVs(0, TrackmapArtUVs[i][0], TrackmapArtUVs[i][1]);
    }
    TrackmapNorth = RegisterImage(FEHashUpper("MINIMAP_NORTH_INDICATOR"));
    mPlayerCarIndicator = RegisterImage(FEHashUpper("PLAYERCARINDICATOR"));
    mPlayerCarIndicator2 = RegisterImage(FEHashUpper("PLAYERCARINDICATOR2"));
    mHeliElementArt = RegisterObject(FEHashUpper("HELICOPTER_ICON_GROUP"));
    mHeliLineOfSiteArt = RegisterObject(FEHashUpper("HELICOPTER_LINE_OF_SIGHT"));
    for (int i = 0; i < kMaxCops; ++i)
        mCopElementArt[i] = RegisterImage(FEngHashString("MMICON_COPCAR_%d", i));
    for (int i = 0; i < kMaxRacers; ++i)
        mRacerElementArt[i] = RegisterImage(FEngHashString("MMICON_AIRACER_%d", i));
    mCheckpointElementArt = RegisterImage(FEHashUpper("MMICON_CHECKPOINT"));
    mGPSSelectionElementArt = RegisterImage(0xE8741681); // "GPS_GLOW"
    RegisterObject(FEHashUpper("TRACKMAPTARGETRING"));
    RegisterObject(FEHashUpper("MAP_COLOR_TINT"));
    for (const GameplayIconInfo &row : kGameplayIconInfo)
    {
        if (row.mItemType == WMIT_NONE)
            continue;
        // A name without a number is a single object, so just its first entry is filled and the
        // others stay null, which UpdateGameplayIcons tests for.
        const int count = std::strchr(row.mElementString, '%') != nullptr ? kMaxIconsPerType : 1;
        for (int i = 0; i < count; ++i)
        {
            FEImage *image = RegisterImage(FEngHashString(row.mElementString, i));
            mGameplayIcons[row.mIconType][i] = image;
            FEngSetInvisible(image);
        }
    }
    if (TrackmapLayout != nullptr && TrackmapLayout->GetObjData() != nullptr)
    {
        // Taken before the first update moves the layout: SetupMinimap measures its shifts from
        // this home position.
        mMapDefaultPos = TrackmapLayout->GetObjData()->Pos;
        FEngGetCenter(TrackmapLayout, mTrackMapCentre.x, mTrackMapCentre.y);
    }
}

Minimap::~Minimap()
{
    // Releases the decompressed tiles alone. The manager keeps its container pointers, so a
    // Minimap built later can decompress them again.
    if (ChoppedMiniMapManager *manager = ChoppedMiniMapManager::Get())
        manager->UncompressMaps(nullptr, 0);
    delete[] StaticMiniMapItems;
}

void Minimap::RefreshMapItems()
{
    // Hidden before the array goes, because afterwards no pointer is left through which these
    // icons could be hidden.
    for (int i = 0; i < NumStaticMiniMapItems; ++i)
        FEngSetInvisible(StaticMiniMapItems[i].pIcon);
    delete[] StaticMiniMapItems;
    StaticMiniMapItems = nullptr;
    NumStaticMiniMapItems = 0;
    InitStaticMiniMapItems();
}

void Minimap::AdjustForWidescreen(bool wide)
{
    // The shift is relative, so calls must alternate: true and then false returns to the start,
    // while true twice moves the centre, tiles and car by 240 pixels. The pivot below is set
    // outright.
    const float d = wide ? -120.0f : 120.0f;
    MinimapPivotX = wide ? -120.0f : 0.0f;
    mTrackMapCentre.x += d;
    // The tiles move but TrackmapLayout does not; its pivot shifts by the same 120 pixels instead,
    // so the map keeps turning about its moved centre.
    for (FEMultiImage *tile : TrackmapArt)
        if (tile != nullptr && tile->GetObjData() != nullptr)
        {
            FEVector3 pos = tile->GetObjData()->Pos;
            pos.x += d;
            tile->SetPosition(pos, false);
        }
    if (mPlayerCarIndicator != nullptr && mPlayerCarIndicator->GetObjData() != nullptr)
    {
        FEVector3 pos = mPlayerCarIndicator->GetObjData()->Pos;
        pos.x += d;
        pos.y = mTrackMapCentre.y;
        mPlayerCarIndicator->SetPosition(pos, false);
    }
}

void Minimap::Update(IPlayer *player)
{
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    // Leaving here changes nothing, so the elements stay as the previous update placed them.
    if (!IsElementVisible() || simable == nullptr)
        return;
    GRaceStatus *race = GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
    const GameplaySettings &g = Gameplay();
    const int mode = race != nullptr && race->GetRaceParameters() != nullptr ? g.RacingMiniMapMode
                                                                             : g.ExploringMiniMapMode;
    constexpr int MMM_STATIC = 0;
    // Split screen keeps north up whatever the player's setting.
    MinimapRotateWithPlayer = Sim::GetUserMode() != Sim::USER_SPLIT_SCREEN && mode != MMM_STATIC ? 1 : 0;
    // Runs first because it sets CurrentTrack, which ConvertPos needs below. The tiles are
    // therefore placed from the position and zoom stored before this update, while the icons use
    // the new ones.
    SetupMinimap(player);
    bVector2 pos(0.0f, 0.0f), dir(1.0f, 0.0f);
    GetVehicleVectors(pos, dir, simable);
    IVehicle *vehicle = VehicleOf(simable);
    float speed = vehicle != nullptr ? std::fabs(vehicle->GetSpeed()) : 0.0f;
    // The true heading is needed even on a fixed map, where UpdateTrackMapArt turns the car's
    // arrow by it. It is set to zero after that call so that the icon steps then leave the
    // surroundings unturned.
    mPolyRotation = AngleDegrees(dir);
    ConvertPos(pos, mTrackTargetNormalized, CurrentTrack);
    speed = speed < 0.0f ? 0.0f : (speed > MinimapMaxSpeed ? MinimapMaxSpeed : speed);
    mSpeedZoomScale = 1.0f - speed / MinimapMaxSpeed;
    // Raised to at least 1: the map never zooms with speed.
    if (mSpeedZoomScale < 1.0f)
        mSpeedZoomScale = 1.0f;
    UpdateTrackMapArt();
    if (!MinimapRotateWithPlayer)
        mPolyRotation = 0.0f;
    UpdateCopElements(vehicle);
    UpdateRacerElements();
    UpdateSecondPlayer();
    UpdateStaticItems();
    UpdateGameplayIcons(player);
}

void Minimap::SetupMinimap(IPlayer *)
{
    CurrentTrack = TrackInfo::GetTrackInfo(TheRaceParameters.TrackNumber);
    short chops[4];
    bVector2 offset;
    // No choice means an early return before anything is moved, so tiles, textures and layout keep
    // their last state.
    if (!ChooseChops(mTrackTargetNormalized, chops, offset))
        return;
    ChoppedMiniMapManager *manager = ChoppedMiniMapManager::Get();
    if (manager != nullptr)
        manager->UncompressMaps(chops, 4);
    const float s = mSpeedZoomScale;
    // The entries follow the order of ChooseChops. At a zoom of 1 they come out as (0, 0) and (1,
    // 1), which is the whole of each tile.
    const FEVector2 upperLeft[4] = {{s - 1.0f, s - 1.0f}, {0.0f, s - 1.0f}, {s - 1.0f, 0.0f}, {0.0f, 0.0f}};
    const FEVector2 lowerRight[4] = {{1.0f, 1.0f}, {2.0f - s, 1.0f}, {1.0f, 2.0f - s}, {2.0f - s, 2.0f - s}};
    offset = bVector2(offset.x * s, offset.y * s);
    for (int i = 0; i < 4; ++i)
    {
        FEMultiImage *tile = TrackmapArt[i];
        if (tile == nullptr)
            continue;
        char name[128];
        if (manager != nullptr)
            manager->GetTextureName(name, sizeof(name), chops[i]);
        else
            bSNPrintf(name, sizeof(name), "_CHOP%d", chops[i]);
        FEngSetTextureHash(tile, FEngHashString("%s", name));
        tile->SetTrackValue(FETrack_UpperLeft, upperLeft[i], false);
        tile->SetTrackValue(FETrack_LowerRight, lowerRight[i], false);
        tile->Flags |= FF_DirtyCode;
        const FEVector2 move(-offset.x, -offset.y);
        tile->SetUVs(0, TrackmapArtUVs[i][0] + move, TrackmapArtUVs[i][1] + move);
    }
    // 128 pixels per tile times 8 tiles is the 1024 pixels per map unit used for icons, so both
    // move at the same scale. An offset of 0.4 is 51.2 pixels.
    const float px = kTilePixels * offset.x;
    const float py = kTilePixels * offset.y;
    if (TrackmapLayout != nullptr && TrackmapLayout->GetObjData() != nullptr)
    {
        // The position loses the shift and the pivot gains the same amount, so their sum stays put
        // and the map turns about the car instead of the block's corner.
        TrackmapLayout->SetPosition(FEVector3(mMapDefaultPos.x - px, mMapDefaultPos.y - py, mMapDefaultPos.z), false);
        TrackmapLayout->SetTrackValue(FETrack_Pivot, FEVector3(px + MinimapPivotX, py + MinimapPivotY, 0.0f), false);
    }
}

void Minimap::UpdateTrackMapArt()
{
    // Both branches set all three angles, so switching between a turning and a fixed map leaves no
    // old rotation behind.
    if (MinimapRotateWithPlayer)
    {
        FEngSetRotationZ(mPlayerCarIndicator, 0.0f);
        FEngSetRotationZ(TrackmapLayout, -mPolyRotation);
        FEngSetRotationZ(TrackmapNorth, -mPolyRotation);
    }
    else
    {
        FEngSetRotationZ(mPlayerCarIndicator, mPolyRotation);
        FEngSetRotationZ(TrackmapLayout, 0.0f);
        FEngSetRotationZ(TrackmapNorth, 0.0f);
    }
}

// Works relative to the stored car position, heading, zoom and track, so Update or SetTrackTarget
// has to come first. It also makes the element visible, so callers hide just the ones they do not
// place.
void Minimap::UpdateElementArt(const bVector2 &worldPos, const bVector2 &worldDir, FEObject *element, bool gpsTarget)
{
    if (element == nullptr)
        return;
    bVector2 uv;
    ConvertPos(worldPos, uv, CurrentTrack);
    const float dx = (uv.x - mTrackTargetNormalized.x) * mSpeedZoomScale;
    const float dy = (uv.y - mTrackTargetNormalized.y) * mSpeedZoomScale;
    const float a = mPolyRotation * kPi / 180.0f;
    // Turns the offset back by the car's heading. Heading east (90 degrees), an icon 0.03 to the
    // east becomes (0, -0.03), straight up on screen, because y grows downwards.
    float x = dx * std::cos(a) + dy * std::sin(a);
    float y = dy * std::cos(a) - dx * std::sin(a);
    const float squared = x * x + y * y;
    // Tiny distances count as 0. The division below is reached for distances beyond the rim alone,
    // so it never divides by zero.
    const float r = squared > 5e-11f ? std::sqrt(squared) : 0.0f;
    // Pulls a distant icon onto the rim, 0.06 * 1024 = 61.44 pixels from the centre, in its own
    // direction. The distance itself stays unclamped, so the fade still sees it: between 0.06 and
    // 0.125 an icon sits on the rim fully opaque.
    if (r > kRim)
    {
        x *= kRim / r;
        y *= kRim / r;
    }
    const float alpha = IconAlpha(r, gpsTarget);
    const float sx = mTrackMapCentre.x + kIconScale * x;
    const float sy = mTrackMapCentre.y + kIconScale * y;
    FEngSetCenter(element, sx, sy);
    FEngSetVisible(element);
    FEngSetRotationZ(element, AngleDegrees(worldDir) - mPolyRotation);
    SetAlpha(element, alpha);
    // One glow image serves the whole map, so it ends up under the last target placed.
    if (gpsTarget && mGPSSelectionElementArt != nullptr)
    {
        FEngSetVisible(mGPSSelectionElementArt);
        FEngSetCenter(mGPSSelectionElementArt, sx, sy);
    }
}

void Minimap::HideHeli()
{
    FEngSetInvisible(mHeliElementArt);
    FEngSetInvisible(mHeliLineOfSiteArt);
}

void Minimap::UpdateCopElements(IVehicle *playerVehicle)
{
    const int old = mCopFlashCounter;
    // The counter runs from 0 to 8 and starts again, a flash cycle of nine updates; it begins at
    // -1 so the first update shows 0.
    ++mCopFlashCounter;
    if (old > 7)
        mCopFlashCounter = 0;
    int slot = 0;
    bool heliDrawn = false;
    IVehicleAI *ai = playerVehicle != nullptr ? playerVehicle->GetAIVehiclePtr() : nullptr;
    IPursuit *pursuit = ai != nullptr ? ai->GetPursuit() : nullptr;
    const bool showAll = MinimapShowNonPursuitCops != 0;
    // When this fails no slot is used, and the loop at the end hides the police icons and the
    // helicopter.
    if (showAll || (pursuit != nullptr && !pursuit->IsPursuitBailed()))
    {
        for (IVehicle *cop : IVehicle::GetList(VEHICLE_AICOPS))
        {
            if (slot >= kMaxCops)
                break;
            if (!cop->IsActive())
                continue;
            ISimable *simable = cop->GetSimable();
            if (simable == nullptr)
                continue;
            bVector2 pos(0.0f, 0.0f), dir(1.0f, 0.0f);
            GetVehicleVectors(pos, dir, simable);
            IPursuitAI *pai = nullptr;
            simable->QueryInterface(&pai);
            const bool engaged = pai != nullptr && pai->WasWithinEngagementRadius();
            if (cop->GetVehicleClass() == VehicleClass::CHOPPER)
            {
                // Skipping leaves heliDrawn false, so an unengaged helicopter is hidden at the
                // end.
                if (!showAll && !engaged)
                    continue;
                const bool tracking = pai != nullptr && pai->GetPursuitTarget() != nullptr &&
                                      pai->GetTimeSinceTargetSeen() <= 0.25f;
                HudEnsureScript(mHeliLineOfSiteArt, tracking ? FEHashUpper("TRACKING") : kInitScript);
                UpdateElementArt(pos, dir, mHeliElementArt, false);
                UpdateElementArt(pos, dir, mHeliLineOfSiteArt, false);
                heliDrawn = true;
                // The helicopter has its own art and leaves before the slot is counted, so it
                // takes no car's place.
                continue;
            }
            FEImage *art = mCopElementArt[slot];
            if (showAll || (engaged && MinimapShowPursuitCops))
            {
                UpdateElementArt(pos, dir, art, false);
                unsigned int colour = 0xFFCCCCCC;
                if (pai != nullptr && pai->GetInPursuit())
                {
                    // Counts 0 to 2 show the first colour and 4 to 6 the second; 3, 7 and 8 keep
                    // the grey between them.
                    if (mCopFlashCounter <= 2)
                        colour = 0xFF0000FF;
                    else if (mCopFlashCounter >= 4 && mCopFlashCounter <= 6)
                        colour = 0xFFA00000;
                }
                // Police cars are always opaque: the flash colour replaces the distance fade.
                FEngSetColor(art, colour);
            }
            else
                FEngSetInvisible(art);
            // A car that is not shown still uses its slot, so the cars after it keep their images
            // when it engages or falls back.
            ++slot;
        }
    }
    for (int i = slot; i < kMaxCops; ++i)
        FEngSetInvisible(mCopElementArt[i]);
    if (!heliDrawn)
        HideHeli();
}

void Minimap::UpdateRacerElements()
{
    int slot = 0;
    for (IVehicle *racer : IVehicle::GetList(VEHICLE_AIRACERS))
    {
        if (slot >= kMaxRacers)
            break;
        // Unlike an unengaged police car, a racer skipped here uses no slot, so the images fill
        // without gaps.
        if (!racer->IsActive() || racer->GetSimable() == nullptr)
            continue;
        bVector2 pos(0.0f, 0.0f), dir(1.0f, 0.0f);
        GetVehicleVectors(pos, dir, racer->GetSimable());
        UpdateElementArt(pos, dir, mRacerElementArt[slot], false);
        ++slot;
    }
    // Hides images that an earlier update may have shown when more racers were active.
    for (int i = slot; i < kMaxRacers; ++i)
        FEngSetInvisible(mRacerElementArt[i]);
}

void Minimap::UpdateSecondPlayer()
{
    if (Sim::GetUserMode() != Sim::USER_SPLIT_SCREEN)
        return;
    IPlayer *last = IPlayer::Last(PLAYER_LOCAL);
    ISimable *simable = last != nullptr ? last->GetSimable() : nullptr;
    if (simable == nullptr)
        return;
    bVector2 pos(0.0f, 0.0f), dir(1.0f, 0.0f);
    GetVehicleVectors(pos, dir, simable);
    // The position is relative to the player passed to Update, whose own arrow is a separate
    // image.
    UpdateElementArt(pos, dir, mPlayerCarIndicator2, false);
}

void Minimap::UpdateStaticItems()
{
    for (int i = 0; i < NumStaticMiniMapItems; ++i)
    {
        MiniMapItem &item = StaticMiniMapItems[i];
        if (item.bHidden)
        {
            FEngSetInvisible(item.pIcon);
            continue;
        }
        UpdateElementArt(item.ItemPosition, bVector2(0.0f, 1.0f), item.pIcon, false);
        // Has to follow UpdateElementArt, which turns the element against the map; this puts the
        // icon upright again.
        FEngSetRotationZ(item.pIcon, 0.0f);
    }
}

bool Minimap::TakeGPSTarget(GIcon &icon)
{
    // An icon stays the GPS's target only while the GPS leads there (area unlocks keep theirs).
    if (icon.GetType() != GIcon::kType_AreaUnlock && !GPS_IsEngaged())
        icon.ClearGPSing();
    return icon.GetIsGPSing();
}

void Minimap::UpdateIconElement(FEImage *image, GIcon &icon)
{
    float x = 0.0f, y = 0.0f;
    icon.GetPosition2D(x, y);
    // Asked before placing, because the answer decides both the fade and the glow.
    const bool gps = TakeGPSTarget(icon);
    UpdateElementArt(bVector2(x, y), bVector2(1.0f, 0.0f), image, gps);
    FEngSetRotationZ(image, 0.0f);
}

void Minimap::UpdateGameplayIcons(IPlayer *player)
{
    // Hidden first, so the glow reappears only if an icon drawn below is the GPS's target.
    FEngSetInvisible(mGPSSelectionElementArt);
    // Without a manager the counts stay zero, and the loop at the end hides the icons of all
    // types.
    int counts[kNumIconTypes] = {};
    GManager *manager = GManager::Get();
    if (manager != nullptr)
    {
        GIcon *icons[GManager::kMaxIcons];
        const unsigned int n = manager->GatherVisibleIcons(icons, player);
        const GameplaySettings &g = Gameplay();
        for (unsigned int i = 0; i < n && i < GManager::kMaxIcons; ++i)
        {
            GIcon *icon = icons[i];
            // A missing icon counts as type 0, which the range test drops along with unknown
            // types.
            const int type = icon != nullptr ? static_cast<int>(icon->GetType()) : 0;
            if (type <= 0 || type >= kNumIconTypes)
                continue;
            // The table is indexed by type here while the constructor files images under
            // mIconType, so row n must describe type n.
            const GameplayIconInfo &row = kGameplayIconInfo[type];
            if (row.mItemType == WMIT_NONE || counts[type] >= kMaxIconsPerType || !g.IsMapItemEnabled(row.mItemType))
                continue;
            // Counted after the filter, so icons the player has switched off take no image from
            // the eight. The count rises even where the image is null, as for the second icon of a
            // type with a single object.
            FEImage *image = mGameplayIcons[type][counts[type]++];
            if (image != nullptr)
                UpdateIconElement(image, *icon);
        }
    }
    // Starts at the number used in this update, so images left over from a busier one are hidden
    // and those just placed are untouched.
    for (int type = 0; type < kNumIconTypes; ++type)
        for (int i = counts[type]; i < kMaxIconsPerType; ++i)
            FEngSetInvisible(mGameplayIcons[type][i]);
}
