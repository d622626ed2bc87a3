/*
 * Loads packages through a reader and keeps three small stores for the engine: the list of
 * libraries, a ring of last-used buttons keyed by package hash, and a stack of package names. The
 * response interpreter records into the ring and the stack and recalls from them later. A button
 * recall leaves its record in place, while a marker recall pops it.
 */
#include "ui/fe_game_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_memory.h"
#include "ui/fe_package.h"
#include "ui/fe_package_reader.h"
#include "ui/fengine.h"

FEPackage *FEngine::LoadPackage(const void *pPackageData, uint32_t size, bool bLoadAsLibrary)
{
    FEPackageReader reader;
    return reader.Load(static_cast<const unsigned char *>(pPackageData), size, pInterface, this, bLoadObjectNames,
                       bLoadScriptNames, bLoadAsLibrary);
}

void FEngine::AddToLibraryList(FEPackage *pLibrary)
{
    LibraryList.AddTail(pLibrary);
}

FEPackage *FEngine::FindLibraryPackage(uint32_t NameHash) const
{
    for (auto *library = static_cast<FEPackage *>(LibraryList.GetHead()); library; library = library->GetNext())
    {
        const char *name = library->pFilename;
        // The first two characters are not part of the key, so "xxMenu" is found by the hash of
        // "MENU"; the length test keeps name + 2 inside the string.
        if (name && FEngStrLen(name) >= 2 && FEHashUpper(name + 2) == NameHash)
            return library;
    }
    return nullptr;
}

FEPackage *FEngine::GetFirstLibrary() const
{
    return static_cast<FEPackage *>(LibraryList.GetHead());
}

void FEngine::RecordLastPackageButton(uint32_t PackageHash, uint32_t ButtonGUID)
{
    // Older records of the package are blanked before the new one is written, so one record
    // answers for it; in the other order the new record would be erased too. Once the ring is
    // full, the next write replaces the slot at the index.
    for (FEPackageButtonRec &record : RecordedPackageButtons)
        if (record.PackageHash == PackageHash)
            record.PackageHash = 0;
    RecordedPackageButtons[NextButtonRecordIndex] = {PackageHash, ButtonGUID};
    NextButtonRecordIndex = (NextButtonRecordIndex + 1) % kNumButtonRecords;
}

uint32_t FEngine::RecallLastPackageButton(uint32_t PackageHash) const
{
    for (const FEPackageButtonRec &record : RecordedPackageButtons)
        if (record.PackageHash == PackageHash)
            return record.ButtonGUID;
    return 0;
}

bool FEngine::RecordPackageMarker(const char *pPackageName)
{
    if (!pPackageName || CurrentPackageRecordIndex >= kMaxPackageMarkers ||
        FEngStrLen(pPackageName) >= static_cast<unsigned int>(kMaxPackageMarkerLength))
    {
        if (pInterface)
            pInterface->OutputWarning("package marker refused: the stack is full or the name too long",
                                      FEng_SoftWarning);
        return false;
    }
    FEngStrCpy(RecordedPackageNames[CurrentPackageRecordIndex++], pPackageName);
    return true;
}

const char *FEngine::RecallPackageMarker()
{
    if (CurrentPackageRecordIndex == 0)
        return nullptr;
    // The result points into the popped slot, which the next recorded marker overwrites.
    return RecordedPackageNames[--CurrentPackageRecordIndex];
}
