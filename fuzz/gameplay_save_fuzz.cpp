// The gameplay block of a profile save as the memory card hands it back. The digest is made right
// over the input first (a damaged digest is refused before any parsing), then the block is measured
// and loaded into a gameplay manager without a pack, with a profile whose mailbox takes the
// pending messages. The measure must keep every section inside the block; a loaded block must
// save again (unless its object-state blocks fill the save), and that save must load and write
// back the very same bytes.
#include "fuzz_check.h"
#include "game_buffer.h"
#include "gameplay/gameplay_save.h"
#include "gameplay/gmanager.h"
#include "profile/fe_database_entry.h"

#include <cstring>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "gameplay_save", what);
}

void CheckSpan(const GameplaySaveSections::Span &span, unsigned int bytes, unsigned int size, const char *what)
{
    Check(static_cast<uint64_t>(span.mAt) + static_cast<uint64_t>(span.mCount) * bytes <= size, what);
}

GManager *sManager = nullptr;
cFrontendDatabase *sDatabase = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    sDatabase = new cFrontendDatabase;
    FEDatabase = sDatabase;
    sManager = new GManager("GLOBAL\\GAMEPLAY.BIN");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 15)
        return 0;
    fuzz::GameBuffer block(data, size);
    const unsigned int length = static_cast<unsigned int>(block.Size());
    if (length >= SavedGameplayDataHeader::kDigestBytes)
        StampGameplayBlock(block.Data(), length);

    SavedGameplayDataHeader header;
    GameplaySaveSections sections;
    if (length >= SavedGameplayDataHeader::kDataStart)
    {
        header.Read(block.Data());
        if (MeasureGameplayBlock(block.Data(), length, header, sections))
        {
            using S = GameplaySaveSections;
            CheckSpan(sections.mTimers, S::kTimerBytes, length, "timers past the end");
            CheckSpan(sections.mTrackedValues, S::kTrackedValueBytes, length, "tracked values past the end");
            CheckSpan(sections.mMilestones, S::kMilestoneBytes, length, "milestones past the end");
            CheckSpan(sections.mSpeedTraps, S::kSpeedTrapBytes, length, "speed traps past the end");
            CheckSpan(sections.mBins, 1, length, "bins past the end");
            CheckSpan(sections.mPendingSMS, S::kSMSBytes, length, "messages past the end");
            Check(sections.mHidingSpots.mCount <= S::kHidingSpotBytes, "more flag bytes than the table");
            Check(sections.mEnd <= length, "the sections end past the block");
        }
    }

    if (!sManager->LoadGameplayData(block.Data(), length))
        return 0;
    Check(sManager->GetPendingSMS().size() <= CareerSettings::kNumSMSMessages, "more pending messages than records");
    std::vector<unsigned char> first(GManager::kSaveBlockSize);
    if (!sManager->SaveGameplayData(first.data(), GManager::kSaveBlockSize))
        return 0;
    Check(sManager->LoadGameplayData(first.data(), GManager::kSaveBlockSize), "its own save did not load");
    std::vector<unsigned char> second(GManager::kSaveBlockSize);
    Check(sManager->SaveGameplayData(second.data(), GManager::kSaveBlockSize), "its own save did not save again");
    Check(first == second, "a save loaded and saved again came out otherwise");
    return 0;
}
