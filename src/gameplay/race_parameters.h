#pragma once
// GRaceParameters: the read-only view of one race, a race collection of the gameplay data with the
// vaults that hold it. Catalogued races carry a GRaceIndexData record, generated once before any
// vault is attached, that answers the frequent questions while the race's vault is unloaded; every
// other query reads the race's attributes and needs the parent vault loaded (asking one without it
// is a programmer error, reported through the assert hook, and reads zeros). A missing attribute
// reads as 0, false, null or the zero vector. GRaceCustom is a modifiable copy made before a race
// starts: it writes into a unique child collection of the race and creates the race's activity.
// The parameters own their attribute instance; a custom race owns its activity and lives in the
// small-object allocator. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/bvector.h"
#include "base/umath.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GActivity;
class GCharacter;
class GVault;

namespace GRace
{
enum Type
{
    kRaceType_None = -1,
    kRaceType_P2P = 0,
    kRaceType_Circuit = 1,
    kRaceType_Drag = 2,
    kRaceType_Knockout = 3,
    kRaceType_Tollbooth = 4,
    kRaceType_SpeedTrap = 5,
    kRaceType_Checkpoint = 6,
    kRaceType_CashGrab = 7,
    kRaceType_Challenge = 8,
    kRaceType_JumpToSpeedTrap = 9,
    kRaceType_JumpToMilestone = 10,
};

enum Context
{
    kRaceContext_QuickRace = 0,
    kRaceContext_Online = 1,
    kRaceContext_Career = 2,
    kRaceContext_Count = 3,
};

enum Difficulty
{
    kRaceDifficulty_Easy = 0,
    kRaceDifficulty_Medium = 1,
    kRaceDifficulty_Hard = 2,
};
} // namespace GRace

// The packed number formats of the index: a decimal with three significant digits (5-bit signed
// exponent over an 11-bit signed mantissa, FloatingPoint<short, 10, 3, 5, 11>) and hundredths
// (FixedPoint<unsigned short, 10, 2>), both truncating.
namespace GRacePacking
{
int16_t PackDecimal(float value);
float UnpackDecimal(int16_t word);
int DecimalMantissa(int16_t word);
int DecimalExponent(int16_t word);
uint16_t PackHundredths(float value);
float UnpackHundredths(uint16_t word);
} // namespace GRacePacking

// One catalogued race's compact record; lives in the race database's array.
struct GRaceIndexData
{
    enum Flags : uint32_t
    {
        kFlag_AvailQuickRace = 1u << 0,
        kFlag_AvailOnline = 1u << 1,
        kFlag_AvailChallenge = 1u << 2,
        kFlag_CanBeReversed = 1u << 3,
        kFlag_IsDDayRace = 1u << 4,
        kFlag_IsBossRace = 1u << 5,
        kFlag_IsMarkerRace = 1u << 6,
        kFlag_IsPursuitRace = 1u << 7,
        kFlag_IsLoopingRace = 1u << 8,
        kFlag_RankByPoints = 1u << 9,
        kFlag_RankByDistance = 1u << 10,
        kFlag_CopsInRace = 1u << 11,
        kFlag_ScriptedCops = 1u << 12,
        kFlag_SunsetRace = 1u << 13,
        kFlag_NeverQuickRace = 1u << 14,
        kFlag_ChallengeRace = 1u << 15,
        kFlag_CollectorsRace = 1u << 16,
        kFlag_MiddayRace = 1u << 17,
    };
    static constexpr unsigned int kEventIDSize = 10; // 9 characters and the terminator

    uint32_t mKey;
    char mEventID[kEventIDSize];
    int16_t mChallengeGoal; // packed decimal
    uint32_t mChallengeType;
    uint32_t mRaceHash;
    uint32_t mFlags;
    float mLength; // m
    int16_t mLocalizationTag;
    int16_t mCash;       // packed decimal
    int16_t mReputation; // packed decimal
    uint16_t mRivalBest; // s, hundredths
    uint8_t mNumLaps;
    uint8_t mRegion; // 255: none
    int8_t mCopDensity;
    int8_t mRaceType;
    uint8_t mMapX1, mMapY1, mMapX2, mMapY2; // map box, each coordinate times 255
};
static_assert(sizeof(GRaceIndexData) == 48, "GRaceIndexData is 48 bytes");

class GRaceParameters
{
  public:
    // The race of a gameplay collection (zero data when it does not exist); the index record, when
    // given, is filled from the attributes before the vaults are looked up.
    GRaceParameters(uint32_t collectionKey, GRaceIndexData *index);
    // A race made in code, of no collection: its type and its shortcut and exemption markers are
    // the creator's. The plain one is a drag race, as code-made races have always been.
    GRaceParameters();
    explicit GRaceParameters(GRace::Type type);
    GRaceParameters(const GRaceParameters &) = delete;
    GRaceParameters &operator=(const GRaceParameters &) = delete;

    // Positions are simulation vectors (y up); directions are unit vectors.
    virtual void GetCheckpointPosition(unsigned int index, UMath::Vector3 &position) const;
    virtual void GetCheckpointDirection(unsigned int index, UMath::Vector3 &direction) const;
    virtual ~GRaceParameters();

    // Life with the parent vault.
    void NotifyParentVaultUnloading();
    void NotifyParentVaultLoaded();
    // Loads the race's vaults that are not loaded; false (reported) when one cannot be loaded.
    bool EnsureLoaded() const;
    bool BlockUntilLoaded() const { return EnsureLoaded(); }
    bool GetIsLoaded() const;
    Attrib::Gen::gameplay *GetGameplayObj() const { return mRaceRecord; }
    GVault *GetParentVault() const { return mParentVault; }
    GVault *GetChildVault() const { return mChildVault; }
    const GRaceIndexData *GetIndex() const { return mIndex; }
    GActivity *GetActivity() const;

    // Index-backed queries.
    uint32_t GetCollectionKey() const;
    const char *GetEventID() const;
    uint32_t GetEventHash() const;
    float GetRaceLengthMeters() const;
    int GetNumLaps() const;
    int GetLocalizationTag() const;
    int GetReputation() const;
    float GetCashValue() const;
    float GetRivalBestTime() const; // s
    float GetChallengeGoal() const;
    uint32_t GetChallengeType() const;
    GRace::Type GetRaceType() const;
    int GetRegion() const;
    int GetCopDensity() const;
    // The race's extent in normalised track-map coordinates.
    void GetBoundingBox(bVector2 &min, bVector2 &max) const;
    bool GetIsSunsetRace() const;
    bool GetIsMiddayRace() const;
    bool GetCanBeReversed() const;
    bool GetInitiallyUnlockedQuickRace() const;
    bool GetInitiallyUnlockedOnline() const;
    bool GetInitiallyUnlockedChallenge() const;
    bool GetIsDDayRace() const;
    bool GetIsBossRace() const;
    bool GetIsMarkerRace() const;
    bool GetIsPursuitRace() const;
    bool GetIsLoopingRace() const;
    bool GetRankPlayersByPoints() const;
    bool GetRankPlayersByDistance() const;
    bool GetCopsEnabled() const;
    bool GetScriptedCopsInRace() const;
    bool GetNeverInQuickRace() const;
    bool GetIsChallengeSeriesRace() const;
    bool GetIsCollectorsEditionRace() const;

    // Attribute-only queries.
    float GetTimeLimit() const; // s
    float GetMaxHeatLevel() const;
    float GetMaxRaceHeatLevel() const;
    float GetForceHeatLevel() const;
    bool GetUseWorldHeatInRace() const;
    bool GetNoPostRaceScreen() const;
    float GetInitialPlayerSpeed() const;
    bool GetIsRollingStart() const;
    bool GetIsEpicPursuitRace() const;
    const char *GetPlayerCarType() const;
    const char *GetIntroNIS() const; // the intro cut-scene's name, or null
    float GetPlayerCarPerformance() const;
    int GetKnockoutsPerLap() const;
    bool GetCatchUp() const;
    bool GetCatchUpOverride() const;
    const char *GetCatchUpSkill() const;
    const char *GetCatchUpSpread() const;
    float GetCatchUpIntegral() const;
    float GetCatchUpDerivative() const;
    float GetOvertimePenaltyPerSec() const; // points per second over the projected time
    bool GetCheckpointsVisible() const;
    const char *GetTrafficPattern() const;
    int GetTrafficDensity() const;
    GRace::Difficulty GetDifficulty() const;
    const char *GetPhotoFinishCamera() const;
    const char *GetPhotoFinishTexture() const;
    float GetTimeOfDay() const;
    float GetStartTime() const; // s
    float GetStartPercent() const;
    unsigned int GetNumCheckpoints() const;
    unsigned int GetNumShortcuts() const;
    unsigned int GetNumBarrierExemptions() const;
    unsigned int GetBarrierCount() const;
    unsigned int GetNumOpponents() const;

    // A shortcut or barrier exemption as the road network reads it: the marker's place and heading
    // (simulation axes) and, for a shortcut, its take-up chances (above 1 they are percentages).
    struct Marker
    {
        UMath::Vector3 mPosition;
        UMath::Vector3 mDirection;
        float mLowSkillShortcutChance = 0.0f;
        float mHighSkillShortcutChance = 0.0f;
    };

    // Markers and lists; a marker reference of 0 gives the zero vector.
    void GetStartPosition(UMath::Vector3 &position) const;
    void GetStartDirection(UMath::Vector3 &direction) const;
    void GetFinishPosition(UMath::Vector3 &position) const;
    void GetFinishDirection(UMath::Vector3 &direction) const;
    bool HasFinishLine() const;
    // Null when the entry has no runtime marker; the record stays valid until the list changes.
    const Marker *GetShortcut(unsigned int index) const;
    const Marker *GetBarrierExemption(unsigned int index) const;
    const char *GetBarrierName(unsigned int index) const;
    bool GetBarrierIsFlipped(unsigned int index) const;
    // Key of opponent i ("character_smart" for a boss race outside the career), and its runtime
    // character or null.
    uint32_t GetOpponentKey(unsigned int index) const;
    GCharacter *GetOpponentChar(unsigned int index) const;

    // From the race's score flags in the race database.
    bool GetIsAvailable(GRace::Context context) const;
    void SetupTimeOfDay() const;
    void GenerateIndex(GRaceIndexData *index) const;

    // The markers of a race made in code.
    std::vector<Marker> mShortcuts;
    std::vector<Marker> mBarrierExemptions;

  protected:
    // The attribute of the race record (zeros when absent); requires the record.
    const void *ReadRecord(uint32_t key, unsigned int index, unsigned int size) const;
    template <typename T>
    const T &Read(uint32_t key, unsigned int index = 0) const
    {
        return *static_cast<const T *>(ReadRecord(key, index, sizeof(T)));
    }
    // Loads first when the race has no index record.
    template <typename T>
    const T &ReadLoaded(uint32_t key) const
    {
        EnsureLoaded();
        return Read<T>(key);
    }
    const char *ReadText(uint32_t key, unsigned int index = 0) const;
    unsigned int ListLength(uint32_t key) const;
    bool IndexFlag(uint32_t flag, uint32_t attributeKey) const;
    // The marker collection named by a collection-key attribute, in simulation axes.
    void MarkerPosition(uint32_t markerKey, UMath::Vector3 &position) const;
    void MarkerDirection(uint32_t markerKey, float extraDegrees, UMath::Vector3 &direction) const;
    uint32_t GenerateIndexFlags() const;
    const Marker *ListMarker(uint32_t listKey, unsigned int index, std::vector<Marker> &cache) const;

    const GRaceIndexData *mIndex = nullptr;
    Attrib::Gen::gameplay *mRaceRecord = nullptr;
    GVault *mParentVault = nullptr;
    GVault *mChildVault = nullptr;

  private:
    uint32_t mCollectionKey = 0; // the record is made again on it when the parent vault returns
    bool mMadeInCode = false;
    GRace::Type mCodeRaceType = GRace::kRaceType_None;
    mutable std::vector<Marker> mShortcutCache;
    mutable std::vector<Marker> mExemptionCache;
};

class GRaceCustom : public GRaceParameters
{
  public:
    static constexpr unsigned int kMaxOpponents = 16;

    explicit GRaceCustom(const GRaceParameters &base);
    ~GRaceCustom() override;

    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    // Read backwards and turned round when the race runs reversed.
    void GetCheckpointPosition(unsigned int index, UMath::Vector3 &position) const override;
    void GetCheckpointDirection(unsigned int index, UMath::Vector3 &direction) const override;

    // Written into the custom collection at once.
    void SetNumLaps(int laps);
    void SetTrafficDensity(int density); // clamped to 0..100
    void SetDifficulty(GRace::Difficulty difficulty);
    void SetCatchUp(bool on);
    void SetCopsEnabled(bool on);
    void SetForceHeatLevel(int level);
    // Applied when the activity is created.
    void SetReversed(bool reversed) { mReversed = reversed; }
    bool GetReversed() const { return mReversed; }
    void SetNumOpponents(unsigned int count) { mNumOpponents = count; }
    void SetHeatLevel(int level) { mHeatLevel = level; } // -1: no override, 0: cops off
    int GetHeatLevel() const { return mHeatLevel; }
    void SetFreedByOwner(bool freed) { mFreedByOwner = freed; }
    bool GetFreedByOwner() const { return mFreedByOwner; }

    void CreateRaceActivity();
    GActivity *GetRaceActivity() const { return mRaceActivity; }

  private:
    template <typename T>
    void Write(uint32_t key, const T &value);
    void ApplyReversed();
    void ApplyOpponents();
    void ApplyHeat();

    GActivity *mRaceActivity = nullptr;
    unsigned int mNumOpponents = 0;
    bool mReversed = false;
    bool mFreedByOwner = false;
    int mHeatLevel = -1;
};
