/*
 * Answers questions about a race from one of two sources: a compact index record filled once while
 * the race is built, or the attributes in the race's vaults, which are loaded on demand. With an
 * index, a race still answers the indexed questions while its vaults are out; the other queries go
 * through the attribute readers, which fall back to a default, null or zero. GRaceCustom is a
 * writable copy without an index, so its setters show through the same getters. CreateRaceActivity
 * comes last for such a copy: it writes the reversal, opponent and heat choices before making the
 * activity.
 */
#include "gameplay/race_parameters.h"

#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "attrib/vault.h"
#include "base/bptr32.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "base/support_startup.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmanager.h"
#include "gameplay/gtrigger.h"
#include "gameplay/gvault.h"
#include "gameplay/race_database_entry.h"
#include "hud/mini_map.h"
#include "main/packed_decimal.h"
#include "profile/build_switches.h"
#include "track/time_of_day.h"
#include "track/track_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The keys below are computed during static initialisation, in the order they are written. Code
// that runs from another file's static initialiser may see them as zero, so races are to be built
// only after start-up has reached main.
uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

// Attribute keys of a race collection.
const uint32_t kEventIDKey = Key("EventID");
const uint32_t kEventIconTypeKey = Key("EventIconType");
const uint32_t kRegionKey = Key("Region");
const uint32_t kRaceLengthKey = Key("RaceLength");
const uint32_t kNumLapsKey = Key("NumLaps");
const uint32_t kLocalizationTagKey = Key("LocalizationTag");
const uint32_t kReputationKey = Key("Reputation");
const uint32_t kCashValueKey = Key("CashValue");
const uint32_t kRivalBestTimeKey = Key("RivalBestTime");
const uint32_t kThreshholdValueKey = Key("ThreshholdValue");
const uint32_t kMilestoneNameKey = Key("MilestoneName");
const uint32_t kCopDensityKey = Key("CopDensity");
const uint32_t kTODKey = Key("TOD");
const uint32_t kGameplayVaultKey = Key("gameplayvault");
const uint32_t kAvailableQRKey = Key("AvailableQR");
const uint32_t kAvailableOnlineKey = Key("AvailableOnline");
const uint32_t kInitiallyUnlockedKey = Key("InitiallyUnlocked");
const uint32_t kDDayRaceKey = Key("DDayRace");
const uint32_t kBossRaceKey = Key("BossRace");
const uint32_t kIsMarkerRaceKey = Key("IsMarkerRace");
const uint32_t kPursuitRaceKey = Key("PursuitRace");
const uint32_t kIsLoopingRaceKey = Key("IsLoopingRace");
const uint32_t kRankByPointsKey = Key("RankPlayersByPoints");
const uint32_t kRankByDistanceKey = Key("RankPlayersByDistance");
const uint32_t kCopsInRaceKey = Key("CopsInRace");
const uint32_t kScriptedCopsKey = Key("ScriptedCopsInRace");
const uint32_t kNeverInQuickRaceKey = Key("NeverInQuickRace");
const uint32_t kChallengeSeriesKey = Key("ChallengeSeriesRace");
const uint32_t kCollectorsKey = Key("CollectorsEditionRace");
const uint32_t kTimeLimitKey = Key("TimeLimit");
const uint32_t kMaxHeatLevelKey = Key("MaxHeatLevel");
const uint32_t kForceHeatLevelKey = Key("ForceHeatLevel");
const uint32_t kUseWorldHeatKey = Key("UseWorldHeat");
const uint32_t kNoPostRaceScreenKey = Key("NoPostRaceScreen");
const uint32_t kInitialPlayerSpeedKey = Key("InitialPlayerSpeed");
const uint32_t kRollingStartKey = Key("RollingStart");
const uint32_t kEpicPursuitKey = Key("IsEpicPursuitRace");
const uint32_t kPlayerCarTypeKey = Key("PlayerCarType");
const uint32_t kIntroNISKey = Key("IntroNIS");
const uint32_t kPlayerCarPerformanceKey = Key("PlayerCarPerformance");
const uint32_t kKnockoutsPerLapKey = Key("KnockoutsPerLap");
const uint32_t kCatchUpKey = Key("CatchUp");
const uint32_t kCatchUpOverrideKey = Key("CatchUpOverride");
const uint32_t kCatchUpSkillKey = Key("CatchUpSkill");
const uint32_t kCatchUpSpreadKey = Key("CatchUpSpread");
const uint32_t kCatchUpIntegralKey = Key("CatchUpIntegral");
const uint32_t kCatchUpDerivativeKey = Key("CatchUpDerivative");
const uint32_t kOvertimePenaltyPerSecKey = Key("OvertimePenaltyPerSec");
const uint32_t kCheckpointsVisibleKey = Key("CheckpointsVisible");
const uint32_t kTrafficPatternKey = Key("TrafficPattern");
const uint32_t kTrafficLevelKey = Key("TrafficLevel");
const uint32_t kDifficultyLevelKey = Key("DifficultyLevel");
const uint32_t kFinishCameraKey = Key("FinishCamera");
const uint32_t kPostRaceScreenTextureKey = Key("PostRaceScreenTexture");
const uint32_t kStartTimeKey = Key("StartTime");
const uint32_t kStartPercentKey = Key("StartPercent");
const uint32_t kCheckpointKey = Key("Checkpoint");
const uint32_t kShortcutsKey = Key("Shortcuts");
const uint32_t kBarrierExemptionsKey = Key("BarrierExemptions");
const uint32_t kBarriersKey = Key("Barriers");
const uint32_t kOpponentsKey = Key("Opponents");
const uint32_t kRaceStartKey = Key("racestart");
const uint32_t kRaceFinishKey = Key("racefinish");
const uint32_t kRaceStartReverseKey = Key("racestartReverse");
const uint32_t kRaceFinishReverseKey = Key("racefinishReverse");
// Attribute keys of a marker collection.
const uint32_t kPositionKey = Key("Position");
const uint32_t kRotationKey = Key("Rotation");
// These two are given as ready key values rather than hashed from a name; ListMarker reads one
// float by each.
const uint32_t kLowSkillShortcutChanceKey = 0x4EFB950Au;
const uint32_t kHighSkillShortcutChanceKey = 0x16FABA11u;

// The stand-by rival: GetOpponentKey answers with it for a boss race outside the career, and
// ApplyOpponents fills the list with it when there is no listed rival to repeat.
const uint32_t kCharacterSmartKey = Key("character_smart");

// The race map box is measured on the free-roam city's track.
constexpr int kMapTrackNumber = 2000;
// Compared with the race's "TOD" attribute, whereas the two world times below are what
// SetupTimeOfDay hands to the world clock. A race at 0.85 counts as sunset and sets the clock to
// 0.9; one at 0.5 sets it to 0.0.
constexpr float kSunsetTOD = 0.8f;
constexpr float kSunsetWorldTime = 0.9f;
constexpr float kMiddayWorldTime = 0.0f;
constexpr float kReversedCheckpointTurn = 180.0f; // degrees

struct NamedValue
{
    const char *mName;
    int mValue;
};
// Matched exactly, in this order.
const NamedValue kRaceTypeNames[] = {
    {"circuit", GRace::kRaceType_Circuit},
    {"p2p", GRace::kRaceType_P2P},
    {"drag", GRace::kRaceType_Drag},
    {"knockout", GRace::kRaceType_Knockout},
    {"tollbooth", GRace::kRaceType_Tollbooth},
    {"speedtrap", GRace::kRaceType_SpeedTrap},
    {"cashgrab", GRace::kRaceType_CashGrab},
    {"checkpointrace", GRace::kRaceType_Checkpoint},
    {"challenge", GRace::kRaceType_Challenge},
    {"speedtrapjump", GRace::kRaceType_JumpToSpeedTrap},
    {"milestonejump", GRace::kRaceType_JumpToMilestone},
};
// The numbers are stored in one byte of the index, where 0xFF is kept for an unknown region, so no
// region may use 255.
const NamedValue kRegionNames[] = {{"college", 0}, {"coastal", 1}, {"city", 2}};

// Gives -1 for a null text and for a text that matches no row; the comparison is case-sensitive.
// Callers pass the -1 on as the "unknown" race type or region.
template <size_t N>
int LookUpName(const NamedValue (&table)[N], const char *text)
{
    if (text == nullptr)
        return -1;
    for (const NamedValue &row : table)
    {
        if (strcmp(row.mName, text) == 0)
            return row.mValue;
    }
    return -1;
}

// A text attribute (or list element) that points into a loaded gameplay vault's data, else null.
const char *VaultText(const Attrib::Instance &record, uint32_t key, unsigned int index = 0)
{
    return GManager::Exists() ? GManager::Get()->ReadVaultText(record, key, index) : nullptr;
}

// Stored data has its height in z, the simulation in y. A stored (10, 20, 3) becomes (-20, 3, 10);
// GetBoundingBox undoes the swap by taking (z, -x), which is (10, 20) again.
UMath::Vector3 StoredToSim(const UMath::Vector3 &p)
{
    return {-p.y, p.z, p.x};
}

// A map coordinate (0..1) in a byte; a point off the map reads as its edge instead of wrapping.
uint8_t MapByte(float coordinate)
{
    const float scaled = coordinate * 255.0f;
    // The test is negated so that a value that is not a number also gives 0 instead of reaching
    // the cast. The fraction is cut: 0.5 becomes 127.5 and is stored as 127.
    return !(scaled > 0.0f) ? 0 : scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

void ReportMissingRecord(const char *query)
{
    // Only reports, and only when a message hook is set. It does not stop the caller, which must
    // go on with a default answer of its own.
    if (UFoundation_AssertMessage)
        UFoundation_AssertMessage("GRaceParameters: %s asked while the race's vault is unloaded", query);
}
} // namespace

// --- packed numbers ---

namespace GRacePacking
{
// Packs a value as mantissa times a power of ten: the upper 5 bits hold the signed exponent, the
// lower 11 the signed mantissa. Digits that do not fit are cut, not rounded, so the packed value
// never lies further from zero than the input apart from float rounding.
int16_t PackDecimal(float value)
{
    const bool negative = value < 0.0f;
    float v = negative ? -value : value;
    // Not a number or no end to the digits: nothing to keep.
    if (!(v > 0.0f) || !std::isfinite(v))
        return 0;
    using Decimal = FloatingPoint<short, 10, 3, 5, 11>;
    const int lower = Decimal::GetNormalizedLower(), upper = Decimal::GetNormalizedUpper();
    int e = 0;
    // Small values are scaled up until the mantissa has its full number of digits, with the
    // exponent counting down to match. The test above has already sent zero away; it would never
    // reach the lower bound and the loop would not end.
    while (v < static_cast<float>(lower))
    {
        v *= 10.0f;
        --e;
    }
    // Large values stay in range of the mantissa's integer before the digits are cut.
    double big = static_cast<double>(v);
    // An int holds a little over 2.1e9, so larger values are brought below 1e9 before the cast.
    // For example 3e9 becomes 3e8 with the exponent raised by one.
    while (big >= 1.0e9)
    {
        big /= 10.0;
        ++e;
    }
    int m = static_cast<int>(big);
    while (m >= upper)
    {
        m /= 10;
        ++e;
    }
    // The sign goes back in only now, so that the loops above could compare plain magnitudes.
    if (negative)
        m = -m;
    // Both parts are masked as two's complement. Exponent 2 with mantissa 500 gives 4096 + 500 =
    // 4596, which reads back as 50000; a mantissa of -500 is stored as 1548, and an exponent of -1
    // as 0xF800.
    const unsigned int word =
        ((static_cast<unsigned int>(e) << 11) & 0xF800u) | (static_cast<unsigned int>(m) & 0x07FFu);
    return static_cast<int16_t>(static_cast<uint16_t>(word));
}

int DecimalExponent(int16_t word)
{
    // The word is signed, so the shift brings the exponent's sign down with it: 0xF800 gives -1,
    // not 31.
    return word >> 11;
}

int DecimalMantissa(int16_t word)
{
    // The sign of the 11-bit mantissa is restored by hand, because the mask has removed it: 1548
    // is at least 0x400, so it reads as 1548 - 2048 = -500.
    const int m = static_cast<uint16_t>(word) & 0x07FF;
    return m >= 0x400 ? m - 0x800 : m;
}

float UnpackDecimal(int16_t word)
{
    const int e = DecimalExponent(word);
    float v = static_cast<float>(DecimalMantissa(word));
    if (e >= 0)
    {
        for (int i = 0; i < e; ++i)
            v *= 10.0f;
        return v;
    }
    // A negative exponent builds the whole divisor first and divides once, so rounding happens in
    // one step rather than once per digit. Mantissa 125 with exponent -2 gives 125 / 100 = 1.25.
    float divisor = 1.0f;
    for (int i = 0; i < -e; ++i)
        divisor *= 10.0f;
    return v / divisor;
}

uint16_t PackHundredths(float value)
{
    // Negative values, zero and values that are not a number are stored as 0, and values too large
    // for 16 bits stay at 0xFFFF instead of wrapping to a small number. The fraction left after
    // scaling is cut.
    const float scaled = value * static_cast<float>(FixedPoint<unsigned short, 10, 2>::GetScale());
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 65535.0f ? 0xFFFF : static_cast<uint16_t>(scaled);
}

float UnpackHundredths(uint16_t word)
{
    return static_cast<float>(word) / static_cast<float>(FixedPoint<unsigned short, 10, 2>::GetScale());
}
} // namespace GRacePacking

// --- life ---

GRaceParameters::GRaceParameters(uint32_t collectionKey, GRaceIndexData *index)
    : mRaceRecord(new Attrib::Gen::gameplay(
          Attrib::FindCollectionWithDefault(Attrib::Gen::gameplay::ClassKey(), collectionKey))),
      mCollectionKey(collectionKey)
{
    mRaceRecord->SetDefaultLayout(Attrib::Gen::gameplay::GetLayoutSize());
    if (index)
    {
        // The index must be filled before it is attached. Once mIndex is set, the getters that
        // GenerateIndex calls would answer from the very record it has just cleared, and
        // everything indexed would come out as zero.
        GenerateIndex(index);
        mIndex = index;
    }
    if (GManager::Exists())
    {
        // The race may name a vault of its own in "gameplayvault"; the parent vault is the one
        // that holds the race's collection. Either may stay null, and EnsureLoaded and GetIsLoaded
        // then count it as loaded.
        if (const char *name = GManager::Get()->ReadVaultText(*mRaceRecord, kGameplayVaultKey))
            mChildVault = GManager::Get()->FindVault(name);
        mParentVault = GManager::Get()->FindVaultContaining(collectionKey);
    }
}

// A race made without a type is a drag race.
GRaceParameters::GRaceParameters() : GRaceParameters(GRace::kRaceType_Drag) {}

// A race made in code has no collection key and no index. Its type comes from mCodeRaceType, its
// shortcuts and barrier exemptions come from its own vectors, and NotifyParentVaultLoaded does not
// look up a collection for it.
GRaceParameters::GRaceParameters(GRace::Type type)
    : mRaceRecord(new Attrib::Gen::gameplay()), mMadeInCode(true), mCodeRaceType(type)
{
    mRaceRecord->SetDefaultLayout(Attrib::Gen::gameplay::GetLayoutSize());
}

GRaceParameters::~GRaceParameters()
{
    // The record belongs to the race and is deleted; the index is only forgotten, because the race
    // database owns that array.
    delete mRaceRecord;
    mRaceRecord = nullptr;
    mIndex = nullptr;
}

// Drops the record that refers to the vault's data. Queries backed by an index go on working, and
// mCollectionKey stays behind so that NotifyParentVaultLoaded can find the collection again.
void GRaceParameters::NotifyParentVaultUnloading()
{
    delete mRaceRecord;
    mRaceRecord = nullptr;
}

void GRaceParameters::NotifyParentVaultLoaded()
{
    // A repeated notice keeps the record that is already there, so nothing leaks.
    if (mRaceRecord || mMadeInCode)
        return;
    mRaceRecord =
        new Attrib::Gen::gameplay(Attrib::FindCollectionWithDefault(Attrib::Gen::gameplay::ClassKey(), mCollectionKey));
    mRaceRecord->SetDefaultLayout(Attrib::Gen::gameplay::GetLayoutSize());
}

// Tries both vaults even when the first one fails, so that each failure is printed, and returns
// false if either is still out. The readers below ignore the result and test mRaceRecord instead,
// which is why that test comes after this call.
bool GRaceParameters::EnsureLoaded() const
{
    bool loaded = true;
    for (GVault *vault : {mParentVault, mChildVault})
    {
        if (vault && !vault->IsLoaded() && !vault->LoadSyncTransient())
        {
            bReleasePrintf("GRaceParameters: vault \"%s\" of a race cannot be loaded\n", vault->GetName());
            loaded = false;
        }
    }
    return loaded;
}

bool GRaceParameters::GetIsLoaded() const
{
    // Only looks; unlike EnsureLoaded it never starts a load.
    return (mParentVault == nullptr || mParentVault->IsLoaded()) && (mChildVault == nullptr || mChildVault->IsLoaded());
}

GActivity *GRaceParameters::GetActivity() const
{
    if (!GManager::Exists())
        return nullptr;
    GRuntimeInstance *instance = GManager::Get()->FindInstance(GetCollectionKey());
    // The type is checked before the cast, since the manager finds instances of several kinds by
    // the same sort of key. Null means no manager, no instance, or an instance of another kind.
    return instance && instance->GetType() == kGameplayObjType_Activity ? static_cast<GActivity *>(instance) : nullptr;
}

// --- reading ---

const void *GRaceParameters::ReadRecord(uint32_t key, unsigned int index, unsigned int size) const
{
    if (mRaceRecord == nullptr)
    {
        ReportMissingRecord("an attribute");
        // Callers read through the returned pointer without a null test, so a missing record must
        // still give them an area of the requested size.
        return Attrib::DefaultDataArea(size);
    }
    return Attrib::Gen::ReadAttribute(*mRaceRecord, key, index, size);
}

const char *GRaceParameters::ReadText(uint32_t key, unsigned int index) const
{
    EnsureLoaded();
    if (mRaceRecord == nullptr)
    {
        ReportMissingRecord("a text");
        return nullptr;
    }
    return VaultText(*mRaceRecord, key, index);
}

unsigned int GRaceParameters::ListLength(uint32_t key) const
{
    EnsureLoaded();
    if (mRaceRecord == nullptr)
    {
        ReportMissingRecord("a list");
        return 0;
    }
    return mRaceRecord->Get(key).GetLength();
}

// Asks one yes-or-no question of either source. The flag and the attribute key must stand for the
// same fact, because GenerateIndexFlags fills the bit by calling the same getter while no index is
// attached.
bool GRaceParameters::IndexFlag(uint32_t flag, uint32_t attributeKey) const
{
    if (mIndex)
        return (mIndex->mFlags & flag) != 0;
    return ReadLoaded<uint32_t>(attributeKey) != 0;
}

// --- index-backed queries ---

uint32_t GRaceParameters::GetCollectionKey() const
{
    if (mIndex)
        return mIndex->mKey;
    // Without an index the record's own collection counts; for a race from the catalogue the
    // remembered key still answers after the record has been dropped.
    return mRaceRecord ? mRaceRecord->GetCollection() : mCollectionKey;
}

const char *GRaceParameters::GetEventID() const
{
    return mIndex ? mIndex->mEventID : ReadText(kEventIDKey);
}

uint32_t GRaceParameters::GetEventHash() const
{
    if (mIndex)
        return mIndex->mRaceHash;
    return Attrib::StringHash32(ReadText(kEventIDKey));
}

float GRaceParameters::GetRaceLengthMeters() const
{
    return mIndex ? mIndex->mLength : ReadLoaded<float>(kRaceLengthKey);
}

int GRaceParameters::GetNumLaps() const
{
    return mIndex ? mIndex->mNumLaps : ReadLoaded<int32_t>(kNumLapsKey);
}

int GRaceParameters::GetLocalizationTag() const
{
    return mIndex ? mIndex->mLocalizationTag : ReadLoaded<int32_t>(kLocalizationTagKey);
}

int GRaceParameters::GetReputation() const
{
    if (mIndex)
        return static_cast<int>(GRacePacking::UnpackDecimal(mIndex->mReputation));
    // The indexed answer can be less exact than this one, because a packed mantissa never exceeds
    // 1023: a reputation of 12345 cannot come back unchanged, while 500 can.
    return ReadLoaded<int32_t>(kReputationKey);
}

float GRaceParameters::GetCashValue() const
{
    return mIndex ? GRacePacking::UnpackDecimal(mIndex->mCash) : ReadLoaded<float>(kCashValueKey);
}

float GRaceParameters::GetRivalBestTime() const
{
    return mIndex ? GRacePacking::UnpackHundredths(mIndex->mRivalBest) : ReadLoaded<float>(kRivalBestTimeKey);
}

float GRaceParameters::GetChallengeGoal() const
{
    return mIndex ? GRacePacking::UnpackDecimal(mIndex->mChallengeGoal) : ReadLoaded<float>(kThreshholdValueKey);
}

uint32_t GRaceParameters::GetChallengeType() const
{
    if (mIndex)
        return mIndex->mChallengeType;
    // A missing or empty milestone name gives 0, so 0 stands for "no challenge type" and the empty
    // text is never hashed.
    const char *name = ReadText(kMilestoneNameKey);
    return name && *name ? Attrib::StringHash32(name) : 0;
}

GRace::Type GRaceParameters::GetRaceType() const
{
    // The made-in-code test comes first because such a race has no icon text to look up; without
    // it the type would come out as -1.
    if (mMadeInCode)
        return mCodeRaceType;
    if (mIndex)
        return static_cast<GRace::Type>(mIndex->mRaceType);
    return static_cast<GRace::Type>(LookUpName(kRaceTypeNames, ReadText(kEventIconTypeKey)));
}

int GRaceParameters::GetRegion() const
{
    // An unknown region is -1, which the index can only hold as 0xFF, so it is turned back here.
    // Both sources then give the same answer.
    if (mIndex)
        return mIndex->mRegion == 0xFF ? -1 : mIndex->mRegion;
    return LookUpName(kRegionNames, ReadText(kRegionKey));
}

int GRaceParameters::GetCopDensity() const
{
    if (mIndex)
        return mIndex->mCopDensity;
    // Turns the attribute into four steps: 0 for no police, then 1 below 34, 2 below 67 and 3 from
    // there on. A value of 0 gives step 0 only when cops are off; with cops on it still gives 1. A
    // value of 50 gives 2.
    const int c = ReadLoaded<int32_t>(kCopDensityKey);
    if (c == 0 && !GetCopsEnabled())
        return 0;
    return c < 34 ? 1 : c < 67 ? 2 : 3;
}

void GRaceParameters::GetBoundingBox(bVector2 &min, bVector2 &max) const
{
    if (mIndex)
    {
        // The bytes came from MapByte, so a corner is known to about 1/255 of the map: 0.5 was
        // stored as 127 and returns as about 0.498.
        min = bVector2(mIndex->mMapX1 / 255.0f, mIndex->mMapY1 / 255.0f);
        max = bVector2(mIndex->mMapX2 / 255.0f, mIndex->mMapY2 / 255.0f);
        return;
    }
    UMath::Vector3 p;
    GetStartPosition(p);
    // The box starts at the race start instead of at zero, so that the world's origin does not
    // become part of it. It then grows over the finish and each checkpoint.
    bVector2 lo(p.z, -p.x), hi = lo;
    auto take = [&lo, &hi](const UMath::Vector3 &q)
    {
        lo = bVector2(std::min(lo.x, q.z), std::min(lo.y, -q.x));
        hi = bVector2(std::max(hi.x, q.z), std::max(hi.y, -q.x));
    };
    // Without this test a race with no finish marker would add the zero position that
    // MarkerPosition gives for key 0, stretching the box to the origin.
    if (HasFinishLine())
    {
        GetFinishPosition(p);
        take(p);
    }
    for (unsigned int i = 0, n = GetNumCheckpoints(); i < n; ++i)
    {
        GetCheckpointPosition(i, p);
        take(p);
    }
    // Only here do the corners change from world units to map coordinates; the same 0..1 range is
    // what the indexed branch returns.
    const TrackInfo *track = TrackInfo::GetTrackInfo(kMapTrackNumber);
    Minimap::ConvertPos(lo, min, track);
    Minimap::ConvertPos(hi, max, track);
}

bool GRaceParameters::GetIsSunsetRace() const
{
    if (mIndex)
        return (mIndex->mFlags & GRaceIndexData::kFlag_SunsetRace) != 0;
    return ReadLoaded<float>(kTODKey) >= kSunsetTOD;
}

bool GRaceParameters::GetIsMiddayRace() const
{
    if (mIndex)
        return (mIndex->mFlags & GRaceIndexData::kFlag_MiddayRace) != 0;
    const float tod = ReadLoaded<float>(kTODKey);
    // A negative time is neither midday nor sunset, and SetupTimeOfDay then leaves the world clock
    // as it is. The bounds must match those in GenerateIndexFlags, or a race would change its
    // answer once indexed.
    return tod >= 0.0f && tod < kSunsetTOD;
}

bool GRaceParameters::GetCanBeReversed() const
{
    // Without an index no race is reversible, so index generation leaves the bit clear.
    return mIndex && (mIndex->mFlags & GRaceIndexData::kFlag_CanBeReversed) != 0;
}

bool GRaceParameters::GetInitiallyUnlockedQuickRace() const
{
    return IndexFlag(GRaceIndexData::kFlag_AvailQuickRace, kAvailableQRKey);
}
bool GRaceParameters::GetInitiallyUnlockedOnline() const
{
    return IndexFlag(GRaceIndexData::kFlag_AvailOnline, kAvailableOnlineKey);
}
bool GRaceParameters::GetInitiallyUnlockedChallenge() const
{
    return IndexFlag(GRaceIndexData::kFlag_AvailChallenge, kInitiallyUnlockedKey);
}
bool GRaceParameters::GetIsDDayRace() const
{
    return IndexFlag(GRaceIndexData::kFlag_IsDDayRace, kDDayRaceKey);
}
bool GRaceParameters::GetIsBossRace() const
{
    return IndexFlag(GRaceIndexData::kFlag_IsBossRace, kBossRaceKey);
}
bool GRaceParameters::GetIsMarkerRace() const
{
    return IndexFlag(GRaceIndexData::kFlag_IsMarkerRace, kIsMarkerRaceKey);
}
bool GRaceParameters::GetIsPursuitRace() const
{
    return IndexFlag(GRaceIndexData::kFlag_IsPursuitRace, kPursuitRaceKey);
}
bool GRaceParameters::GetIsLoopingRace() const
{
    return IndexFlag(GRaceIndexData::kFlag_IsLoopingRace, kIsLoopingRaceKey);
}
bool GRaceParameters::GetRankPlayersByPoints() const
{
    return IndexFlag(GRaceIndexData::kFlag_RankByPoints, kRankByPointsKey);
}
bool GRaceParameters::GetRankPlayersByDistance() const
{
    return IndexFlag(GRaceIndexData::kFlag_RankByDistance, kRankByDistanceKey);
}
bool GRaceParameters::GetCopsEnabled() const
{
    return IndexFlag(GRaceIndexData::kFlag_CopsInRace, kCopsInRaceKey);
}
bool GRaceParameters::GetScriptedCopsInRace() const
{
    return IndexFlag(GRaceIndexData::kFlag_ScriptedCops, kScriptedCopsKey);
}
bool GRaceParameters::GetNeverInQuickRace() const
{
    return IndexFlag(GRaceIndexData::kFlag_NeverQuickRace, kNeverInQuickRaceKey);
}
bool GRaceParameters::GetIsChallengeSeriesRace() const
{
    return IndexFlag(GRaceIndexData::kFlag_ChallengeRace, kChallengeSeriesKey);
}
bool GRaceParameters::GetIsCollectorsEditionRace() const
{
    return IndexFlag(GRaceIndexData::kFlag_CollectorsRace, kCollectorsKey);
}

// --- attribute-only queries ---

float GRaceParameters::GetTimeLimit() const
{
    // From here on the answers are not in the index, so they need the race's vaults and may cause
    // a load even when an index is attached.
    return ReadLoaded<float>(kTimeLimitKey);
}
float GRaceParameters::GetMaxHeatLevel() const
{
    return ReadLoaded<float>(kMaxHeatLevelKey);
}
float GRaceParameters::GetMaxRaceHeatLevel() const
{
    return ReadLoaded<float>(kMaxHeatLevelKey);
}
float GRaceParameters::GetForceHeatLevel() const
{
    // The attribute is stored as an integer and converted afterwards; reading it directly as a
    // float would misread its bits. SetForceHeatLevel writes the same integer type.
    return static_cast<float>(ReadLoaded<int32_t>(kForceHeatLevelKey));
}
bool GRaceParameters::GetUseWorldHeatInRace() const
{
    return ReadLoaded<uint32_t>(kUseWorldHeatKey) != 0;
}
bool GRaceParameters::GetNoPostRaceScreen() const
{
    return ReadLoaded<uint32_t>(kNoPostRaceScreenKey) != 0;
}
float GRaceParameters::GetInitialPlayerSpeed() const
{
    return ReadLoaded<float>(kInitialPlayerSpeedKey);
}
bool GRaceParameters::GetIsRollingStart() const
{
    return ReadLoaded<uint32_t>(kRollingStartKey) != 0;
}
bool GRaceParameters::GetIsEpicPursuitRace() const
{
    return ReadLoaded<uint32_t>(kEpicPursuitKey) != 0;
}
const char *GRaceParameters::GetPlayerCarType() const
{
    return ReadText(kPlayerCarTypeKey);
}
const char *GRaceParameters::GetIntroNIS() const
{
    return ReadText(kIntroNISKey);
}
float GRaceParameters::GetPlayerCarPerformance() const
{
    return ReadLoaded<float>(kPlayerCarPerformanceKey);
}
int GRaceParameters::GetKnockoutsPerLap() const
{
    return ReadLoaded<int32_t>(kKnockoutsPerLapKey);
}
bool GRaceParameters::GetCatchUp() const
{
    return ReadLoaded<uint32_t>(kCatchUpKey) != 0;
}
bool GRaceParameters::GetCatchUpOverride() const
{
    return ReadLoaded<uint32_t>(kCatchUpOverrideKey) != 0;
}
const char *GRaceParameters::GetCatchUpSkill() const
{
    return ReadText(kCatchUpSkillKey);
}
const char *GRaceParameters::GetCatchUpSpread() const
{
    return ReadText(kCatchUpSpreadKey);
}
float GRaceParameters::GetCatchUpIntegral() const
{
    return ReadLoaded<float>(kCatchUpIntegralKey);
}
float GRaceParameters::GetCatchUpDerivative() const
{
    return ReadLoaded<float>(kCatchUpDerivativeKey);
}
float GRaceParameters::GetOvertimePenaltyPerSec() const
{
    return ReadLoaded<float>(kOvertimePenaltyPerSecKey);
}
bool GRaceParameters::GetCheckpointsVisible() const
{
    return ReadLoaded<uint32_t>(kCheckpointsVisibleKey) != 0;
}
const char *GRaceParameters::GetTrafficPattern() const
{
    return ReadText(kTrafficPatternKey);
}
int GRaceParameters::GetTrafficDensity() const
{
    return ReadLoaded<int32_t>(kTrafficLevelKey);
}
GRace::Difficulty GRaceParameters::GetDifficulty() const
{
    const int level = ReadLoaded<int32_t>(kDifficultyLevelKey);
    // The bounds fit the levels that DifficultyLevelOf writes: 33 reads as easy, 66 as medium and
    // 100 as hard.
    return level < 34   ? GRace::kRaceDifficulty_Easy
           : level < 67 ? GRace::kRaceDifficulty_Medium
                        : GRace::kRaceDifficulty_Hard;
}
const char *GRaceParameters::GetPhotoFinishCamera() const
{
    return ReadText(kFinishCameraKey);
}
const char *GRaceParameters::GetPhotoFinishTexture() const
{
    return ReadText(kPostRaceScreenTextureKey);
}
float GRaceParameters::GetTimeOfDay() const
{
    return ReadLoaded<float>(kTODKey);
}
float GRaceParameters::GetStartTime() const
{
    return ReadLoaded<float>(kStartTimeKey);
}
float GRaceParameters::GetStartPercent() const
{
    return ReadLoaded<float>(kStartPercentKey);
}
unsigned int GRaceParameters::GetNumCheckpoints() const
{
    return ListLength(kCheckpointKey);
}
unsigned int GRaceParameters::GetNumShortcuts() const
{
    // A race made in code keeps its list in memory, so neither the vaults nor the record are
    // asked. GetShortcut makes the same choice, which keeps count and entries in agreement.
    return mMadeInCode ? static_cast<unsigned int>(mShortcuts.size()) : ListLength(kShortcutsKey);
}
unsigned int GRaceParameters::GetNumBarrierExemptions() const
{
    return mMadeInCode ? static_cast<unsigned int>(mBarrierExemptions.size()) : ListLength(kBarrierExemptionsKey);
}
unsigned int GRaceParameters::GetBarrierCount() const
{
    return ListLength(kBarriersKey);
}
unsigned int GRaceParameters::GetNumOpponents() const
{
    return ListLength(kOpponentsKey);
}

// --- markers and lists ---

void GRaceParameters::MarkerPosition(uint32_t markerKey, UMath::Vector3 &position) const
{
    // The output is cleared first, so key 0, meaning no marker, leaves a zero position rather than
    // whatever the caller had in it.
    position = UMath::Vector3{};
    if (markerKey == 0)
        return;
    // Reads the marker's collection directly, so no runtime marker instance is needed. ListMarker
    // differs: it asks the manager for the instance and gives null when there is none.
    const Attrib::Gen::gameplay marker(markerKey);
    position = StoredToSim(*static_cast<const UMath::Vector3 *>(
        Attrib::Gen::ReadAttribute(marker, kPositionKey, 0, sizeof(UMath::Vector3))));
}

void GRaceParameters::MarkerDirection(uint32_t markerKey, float extraDegrees, UMath::Vector3 &direction) const
{
    direction = UMath::Vector3{};
    if (markerKey == 0)
        return;
    const Attrib::Gen::gameplay marker(markerKey);
    const float rotation = *static_cast<const float *>(Attrib::Gen::ReadAttribute(marker, kRotationKey, 0, 4));
    // The extra turn is added to the stored rotation before it becomes a vector: with 180 extra, a
    // marker at 90 degrees is handled as 270 and so points the opposite way.
    direction = GTriggerMath::DirectionFromRotation(rotation + extraDegrees);
}

void GRaceParameters::GetStartPosition(UMath::Vector3 &position) const
{
    MarkerPosition(ReadLoaded<uint32_t>(kRaceStartKey), position);
}
void GRaceParameters::GetStartDirection(UMath::Vector3 &direction) const
{
    MarkerDirection(ReadLoaded<uint32_t>(kRaceStartKey), 0.0f, direction);
}
void GRaceParameters::GetFinishPosition(UMath::Vector3 &position) const
{
    MarkerPosition(ReadLoaded<uint32_t>(kRaceFinishKey), position);
}
void GRaceParameters::GetFinishDirection(UMath::Vector3 &direction) const
{
    MarkerDirection(ReadLoaded<uint32_t>(kRaceFinishKey), 0.0f, direction);
}
bool GRaceParameters::HasFinishLine() const
{
    return ReadLoaded<uint32_t>(kRaceFinishKey) != 0;
}

void GRaceParameters::GetCheckpointPosition(unsigned int index, UMath::Vector3 &position) const
{
    EnsureLoaded();
    MarkerPosition(Read<uint32_t>(kCheckpointKey, index), position);
}

void GRaceParameters::GetCheckpointDirection(unsigned int index, UMath::Vector3 &direction) const
{
    EnsureLoaded();
    MarkerDirection(Read<uint32_t>(kCheckpointKey, index), 0.0f, direction);
}

// Copies one marker of a list into the cache and returns a pointer into that cache. The caller
// does not own it: a later call for the same index overwrites it, and a change in the list's
// length may move it.
const GRaceParameters::Marker *GRaceParameters::ListMarker(uint32_t listKey, unsigned int index,
                                                           std::vector<Marker> &cache) const
{
    const unsigned int count = ListLength(listKey);
    if (index >= count || !GManager::Exists())
        return nullptr;
    GRuntimeInstance *instance = GManager::Get()->FindInstance(Read<uint32_t>(listKey, index));
    // The key may belong to an instance of another kind, so the type is checked before the cast.
    if (instance == nullptr || instance->GetType() != kGameplayObjType_Marker)
        return nullptr;
    const GMarker *marker = static_cast<const GMarker *>(instance);
    // The cache takes the full length of the list at once. Sizing it entry by entry could move the
    // vector and break pointers handed out for other indices.
    if (cache.size() != count)
        cache.resize(count);
    Marker &out = cache[index];
    out.mPosition = marker->GetPosition();
    out.mDirection = marker->GetDirection();
    out.mLowSkillShortcutChance =
        *static_cast<const float *>(Attrib::Gen::ReadAttribute(*marker, kLowSkillShortcutChanceKey, 0, 4));
    out.mHighSkillShortcutChance =
        *static_cast<const float *>(Attrib::Gen::ReadAttribute(*marker, kHighSkillShortcutChanceKey, 0, 4));
    return &out;
}

const GRaceParameters::Marker *GRaceParameters::GetShortcut(unsigned int index) const
{
    if (mMadeInCode)
        return index < mShortcuts.size() ? &mShortcuts[index] : nullptr;
    return ListMarker(kShortcutsKey, index, mShortcutCache);
}

const GRaceParameters::Marker *GRaceParameters::GetBarrierExemption(unsigned int index) const
{
    if (mMadeInCode)
        return index < mBarrierExemptions.size() ? &mBarrierExemptions[index] : nullptr;
    return ListMarker(kBarrierExemptionsKey, index, mExemptionCache);
}

const char *GRaceParameters::GetBarrierName(unsigned int index) const
{
    if (index >= GetBarrierCount())
        return nullptr;
    const char *name = ReadText(kBarriersKey, index);
    // A leading "*" is a mark and not part of the name: "*GATE" gives "GATE" here and true from
    // GetBarrierIsFlipped, while "GATE" gives itself and false.
    return name && *name == '*' ? name + 1 : name;
}

bool GRaceParameters::GetBarrierIsFlipped(unsigned int index) const
{
    if (index >= GetBarrierCount())
        return false;
    const char *name = ReadText(kBarriersKey, index);
    return name && *name == '*';
}

uint32_t GRaceParameters::GetOpponentKey(unsigned int index) const
{
    const GRaceStatus *status = GRaceStatus::Get();
    // No race status counts as "not in the career", so a boss race then gives the stand-by rival
    // for each index. ApplyOpponents applies the same rule when it builds a list; the two must
    // change together.
    const bool career = status && status->GetRaceContext() == GRace::kRaceContext_Career;
    if (GetIsBossRace() && !career)
        return kCharacterSmartKey;
    EnsureLoaded();
    return Read<uint32_t>(kOpponentsKey, index);
}

GCharacter *GRaceParameters::GetOpponentChar(unsigned int index) const
{
    if (!GManager::Exists())
        return nullptr;
    GRuntimeInstance *instance = GManager::Get()->FindInstance(GetOpponentKey(index));
    return instance && instance->GetType() == kGameplayObjType_Character ? static_cast<GCharacter *>(instance)
                                                                         : nullptr;
}

// --- other operations ---

bool GRaceParameters::GetIsAvailable(GRace::Context context) const
{
    // This switch is tested before the database, so it opens each race in each context, even with
    // no database made yet.
    if (UnlockAllThings)
        return true;
    GRaceDatabase *db = GRaceDatabase::mObj;
    if (db == nullptr)
        return false;
    const uint32_t hash = GetEventHash();
    switch (context)
    {
        case GRace::kRaceContext_QuickRace:
            return !GetNeverInQuickRace() && db->CheckRaceScoreFlags(hash, GRaceDatabase::kUnlocked_QuickRace);
        case GRace::kRaceContext_Online:
            return db->CheckRaceScoreFlags(hash, GRaceDatabase::kUnlocked_Online);
        case GRace::kRaceContext_Career:
            // A career race is offered only between being unlocked and being completed in the
            // career. The quick race and online cases do not look at completion.
            return db->CheckRaceScoreFlags(hash, GRaceDatabase::kUnlocked_Career) &&
                   !db->CheckRaceScoreFlags(hash, GRaceDatabase::kCompleted_ContextCareer);
        default:
            return false;
    }
}

void GRaceParameters::SetupTimeOfDay() const
{
    // Sunset is asked first and midday second; a race that is neither sets nothing.
    if (GetIsSunsetRace())
        SetCurrentTimeOfDay(kSunsetWorldTime);
    else if (GetIsMiddayRace())
        SetCurrentTimeOfDay(kMiddayWorldTime);
}

uint32_t GRaceParameters::GenerateIndexFlags() const
{
    struct FlagSource
    {
        uint32_t mFlag;
        bool (GRaceParameters::*mQuery)() const;
    };
    // One row ties a flag bit to the getter that answers it. A new indexed flag needs its row here
    // as well as an IndexFlag getter, otherwise the bit stays clear and the indexed race answers
    // no.
    static const FlagSource kSources[] = {
        {GRaceIndexData::kFlag_AvailQuickRace, &GRaceParameters::GetInitiallyUnlockedQuickRace},
        {GRaceIndexData::kFlag_AvailOnline, &GRaceParameters::GetInitiallyUnlockedOnline},
        {GRaceIndexData::kFlag_AvailChallenge, &GRaceParameters::GetInitiallyUnlockedChallenge},
        {GRaceIndexData::kFlag_CanBeReversed, &GRaceParameters::GetCanBeReversed},
        {GRaceIndexData::kFlag_IsDDayRace, &GRaceParameters::GetIsDDayRace},
        {GRaceIndexData::kFlag_IsBossRace, &GRaceParameters::GetIsBossRace},
        {GRaceIndexData::kFlag_IsMarkerRace, &GRaceParameters::GetIsMarkerRace},
        {GRaceIndexData::kFlag_IsPursuitRace, &GRaceParameters::GetIsPursuitRace},
        {GRaceIndexData::kFlag_IsLoopingRace, &GRaceParameters::GetIsLoopingRace},
        {GRaceIndexData::kFlag_RankByPoints, &GRaceParameters::GetRankPlayersByPoints},
        {GRaceIndexData::kFlag_RankByDistance, &GRaceParameters::GetRankPlayersByDistance},
        {GRaceIndexData::kFlag_CopsInRace, &GRaceParameters::GetCopsEnabled},
        {GRaceIndexData::kFlag_ScriptedCops, &GRaceParameters::GetScriptedCopsInRace},
        {GRaceIndexData::kFlag_NeverQuickRace, &GRaceParameters::GetNeverInQuickRace},
        {GRaceIndexData::kFlag_ChallengeRace, &GRaceParameters::GetIsChallengeSeriesRace},
        {GRaceIndexData::kFlag_CollectorsRace, &GRaceParameters::GetIsCollectorsEditionRace},
    };
    uint32_t flags = 0;
    for (const FlagSource &source : kSources)
    {
        if ((this->*source.mQuery)())
            flags |= source.mFlag;
    }
    // The two time-of-day bits come from one number and exclude each other: 0.8 sets only sunset,
    // 0.0 only midday, and a negative time neither.
    const float tod = GetTimeOfDay();
    if (tod >= kSunsetTOD)
        flags |= GRaceIndexData::kFlag_SunsetRace;
    else if (tod >= 0.0f)
        flags |= GRaceIndexData::kFlag_MiddayRace;
    return flags;
}

void GRaceParameters::GenerateIndex(GRaceIndexData *index) const
{
    if (index == nullptr)
        return;
    // Every query below reads attributes: no index is attached yet.
    *index = GRaceIndexData{};
    index->mKey = GetCollectionKey();
    // Hashed from the full event ID. The copy in mEventID further down may be cut to fit its
    // field, so the hash is not to be recomputed from that copy.
    index->mRaceHash = GetEventHash();
    // The tag must fit a signed 16-bit number, as the narrowing keeps only the low bits. In the
    // same way the lap count below must lie within 0..255.
    index->mLocalizationTag = static_cast<int16_t>(GetLocalizationTag());
    index->mLength = GetRaceLengthMeters();
    index->mRivalBest = GRacePacking::PackHundredths(GetRivalBestTime());
    index->mReputation = GRacePacking::PackDecimal(static_cast<float>(GetReputation()));
    index->mCash = GRacePacking::PackDecimal(GetCashValue());
    index->mChallengeGoal = GRacePacking::PackDecimal(GetChallengeGoal());
    index->mChallengeType = GetChallengeType();
    index->mNumLaps = static_cast<uint8_t>(GetNumLaps());
    index->mCopDensity = static_cast<int8_t>(GetCopDensity());
    index->mRaceType = static_cast<int8_t>(GetRaceType());
    // An unknown region of -1 becomes 0xFF, the value that GetRegion turns back into -1.
    index->mRegion = static_cast<uint8_t>(GetRegion());
    index->mFlags = GenerateIndexFlags();
    if (const char *id = GetEventID())
        memcpy(index->mEventID, id, strnlen(id, GRaceIndexData::kEventIDSize - 1)); // zeroed above: stays terminated
    bVector2 min, max;
    GetBoundingBox(min, max);
    index->mMapX1 = MapByte(min.x);
    index->mMapY1 = MapByte(min.y);
    index->mMapX2 = MapByte(max.x);
    index->mMapY2 = MapByte(max.y);
}

// --- custom races ---

namespace
{
// Room in the custom collection for every attribute a custom race may write.
constexpr unsigned int kCustomAttributeRoom = 12;
constexpr int kMaxTrafficDensity = 100;

// Picks a level inside the band that GetDifficulty maps back to the same difficulty: 33 lies below
// 34, 66 below 67, and 100 above both. Any other value gives 0, which reads as easy.
int DifficultyLevelOf(GRace::Difficulty difficulty)
{
    switch (difficulty)
    {
        case GRace::kRaceDifficulty_Easy:
            return 33;
        case GRace::kRaceDifficulty_Medium:
            return 66;
        case GRace::kRaceDifficulty_Hard:
            return 100;
        default:
            return 0;
    }
}

// The base race's key, its vaults loaded first so that the copy hangs under the real collection.
uint32_t LoadedKey(const GRaceParameters &base)
{
    base.BlockUntilLoaded();
    return base.GetCollectionKey();
}
} // namespace

// No index is passed on purpose: an index would answer before the attributes, and a lap count set
// here would never show in GetNumLaps.
GRaceCustom::GRaceCustom(const GRaceParameters &base) : GRaceParameters(LoadedKey(base), nullptr)
{
    const uint32_t key = mRaceRecord->GenerateUniqueKey("GRaceCustom", false);
    // The copy gets a key of its own, so writes do not touch the base race. The setters and Apply
    // steps below write nine attributes: laps, traffic, difficulty, catch-up, cops, heat, start,
    // finish and opponents. Keep the reserved room above that number when adding more.
    mRaceRecord->Modify(key, kCustomAttributeRoom);
    // Starting from the list's own length lets ApplyOpponents tell an untouched count from a
    // changed one.
    mNumOpponents = GetNumOpponents();
}

GRaceCustom::~GRaceCustom()
{
    // The activity goes first; the base destructor, which deletes the record behind the race's
    // collection, runs after this body.
    delete mRaceActivity;
    mRaceActivity = nullptr;
}

void *GRaceCustom::operator new(size_t bytes)
{
    return gFastMem.Alloc(static_cast<unsigned>(bytes), "GRaceCustom");
}

void GRaceCustom::operator delete(void *pointer, size_t bytes)
{
    // The pool wants the size back when freeing, hence the sized form of delete; it must be the
    // size that was passed to Alloc.
    gFastMem.Free(pointer, static_cast<unsigned>(bytes), "GRaceCustom");
}

// Writes one attribute of the custom copy. T must be the type the matching getter reads, since the
// size is taken from it. Nothing is written, and no error is reported, when the record is gone or
// no writable attribute can be had.
template <typename T>
void GRaceCustom::Write(uint32_t key, const T &value)
{
    if (mRaceRecord == nullptr)
        return;
    if (T *p = static_cast<T *>(Attrib::Gen::WritableAttribute(*mRaceRecord, key, 0, sizeof(T), false)))
        *p = value;
}

void GRaceCustom::SetNumLaps(int laps)
{
    Write<int32_t>(kNumLapsKey, laps);
}

void GRaceCustom::SetTrafficDensity(int density)
{
    // Limits the density to 0..100: -5 is written as 0 and 150 as 100.
    Write<int32_t>(kTrafficLevelKey, std::clamp(density, 0, kMaxTrafficDensity));
}

void GRaceCustom::SetDifficulty(GRace::Difficulty difficulty)
{
    Write<int32_t>(kDifficultyLevelKey, DifficultyLevelOf(difficulty));
}

void GRaceCustom::SetCatchUp(bool on)
{
    Write<uint32_t>(kCatchUpKey, on ? 1u : 0u);
}

void GRaceCustom::SetCopsEnabled(bool on)
{
    Write<uint32_t>(kCopsInRaceKey, on ? 1u : 0u);
}

void GRaceCustom::SetForceHeatLevel(int level)
{
    Write<int32_t>(kForceHeatLevelKey, level);
}

void GRaceCustom::GetCheckpointPosition(unsigned int index, UMath::Vector3 &position) const
{
    if (!mReversed)
    {
        GRaceParameters::GetCheckpointPosition(index, position);
        return;
    }
    // Reversed races count the list from its end: with 5 checkpoints, index 0 reads entry 4 and
    // index 4 reads entry 0. The range test also keeps an empty list from making the unsigned
    // subtraction wrap; an index out of range leaves the position at zero.
    const unsigned int count = GetNumCheckpoints();
    position = UMath::Vector3{};
    if (index < count)
        MarkerPosition(Read<uint32_t>(kCheckpointKey, count - 1 - index), position);
}

void GRaceCustom::GetCheckpointDirection(unsigned int index, UMath::Vector3 &direction) const
{
    if (!mReversed)
    {
        GRaceParameters::GetCheckpointDirection(index, direction);
        return;
    }
    // Uses the same mirrored index as GetCheckpointPosition, so position and direction belong to
    // one marker, and turns the direction by 180 degrees because the marker is passed from the
    // other side.
    const unsigned int count = GetNumCheckpoints();
    direction = UMath::Vector3{};
    if (index < count)
        MarkerDirection(Read<uint32_t>(kCheckpointKey, count - 1 - index), kReversedCheckpointTurn, direction);
}

void GRaceCustom::ApplyReversed()
{
    if (!mReversed)
        return;
    if (!GetCanBeReversed())
    {
        // A race that cannot be reversed loses the request altogether, so that the checkpoint
        // getters return to the forward order and agree with the unchanged start and finish.
        mReversed = false;
        return;
    }
    // The reverse markers are copied over the normal start and finish, so the getters for those
    // need no knowledge of the direction. The reverse attributes stay as they are, and a second
    // run gives the same result.
    const uint32_t start = ReadLoaded<uint32_t>(kRaceStartReverseKey);
    const uint32_t finish = ReadLoaded<uint32_t>(kRaceFinishReverseKey);
    Write<uint32_t>(kRaceStartKey, start);
    Write<uint32_t>(kRaceFinishKey, finish);
}

void GRaceCustom::ApplyOpponents()
{
    const GRaceStatus *status = GRaceStatus::Get();
    const bool career = status && status->GetRaceContext() == GRace::kRaceContext_Career;
    // A boss race outside the career ignores its listed rivals.
    const unsigned int listed = (!career && GetIsBossRace()) ? 0u : GetNumOpponents();
    // When the count already matches, the list is left as the copy has it. A boss race outside the
    // career counts as having no listed rivals, so any wanted number above 0 builds a new list.
    if (listed == mNumOpponents || mRaceRecord == nullptr)
        return;
    // Requests above kMaxOpponents are cut to it, which also keeps the loops inside the keys
    // array.
    const unsigned int wanted = std::min(mNumOpponents, kMaxOpponents);
    uint32_t keys[kMaxOpponents];
    const unsigned int gathered = std::min(listed, kMaxOpponents);
    for (unsigned int i = 0; i < gathered; ++i)
        keys[i] = Read<uint32_t>(kOpponentsKey, i);
    // Missing rivals repeat the listed ones in turn: with A and B listed and 5 wanted, the list
    // becomes A, B, A, B, A. With none listed each place gets the stand-by rival, and the test
    // also avoids a remainder by zero. If fewer are wanted than listed, this loop does nothing and
    // the first ones are kept.
    for (unsigned int i = gathered; i < wanted; ++i)
        keys[i] = gathered ? keys[i % gathered] : kCharacterSmartKey;
    // The list is removed and added again to give it its new length. The old keys therefore have
    // to be in the local array before this line.
    mRaceRecord->Remove(kOpponentsKey);
    if (!mRaceRecord->Add(kOpponentsKey, wanted))
        return;
    for (unsigned int i = 0; i < wanted; ++i)
    {
        if (auto *p = static_cast<uint32_t *>(mRaceRecord->GetAttributePointer(kOpponentsKey, i)))
            *p = keys[i];
    }
}

void GRaceCustom::ApplyHeat()
{
    // -1 means that no heat was chosen and leaves the base race's settings alone; 0 turns the cops
    // off. Other levels are forced as they are, without turning cops on in a race that has none.
    if (mHeatLevel == -1)
        return;
    if (mHeatLevel == 0)
        SetCopsEnabled(false);
    else
        SetForceHeatLevel(mHeatLevel);
}

void GRaceCustom::CreateRaceActivity()
{
    // The activity is made once. Later calls return here, so choices changed after the first call
    // are not applied by calling again.
    if (mRaceActivity)
        return;
    // These three steps must come before the activity is made: they change the collection whose
    // key it is given, and its connections are counted from that same key.
    ApplyReversed();
    ApplyOpponents();
    ApplyHeat();
    const uint32_t key = GetCollectionKey();
    mRaceActivity = new GActivity(key);
    // A buffer is set up only when there is at least one connection to hold.
    const unsigned int connections = GObjectBlock::CalcNumConnections(key);
    if (connections)
        mRaceActivity->AllocateConnectionBuffer(connections);
}
