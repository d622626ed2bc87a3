#include "track/visible_section.h"

#include "base/bmath.h"
#include "track/track_streamer.h"

int ScenerySectionLODOffset = 10;
VisibleSectionManager TheVisibleSectionManager;

bool VisibleSectionBoundary::IsPointInside(const bVector2 *point) const
{
    return bBoundingBoxIsInside(&BBoxMin, &BBoxMax, point, 0.0f) && bIsPointInPoly(point, Points, NumPoints);
}

float VisibleSectionBoundary::GetDistanceOutside(const bVector2 *point, float limit) const
{
    const bVector2 grownMin(BBoxMin.x - limit, BBoxMin.y - limit);
    const bVector2 grownMax(BBoxMax.x + limit, BBoxMax.y + limit);
    if (!bBoundingBoxIsInside(&grownMin, &grownMax, point, 0.0f))
        return limit;
    if (IsPointInside(point))
        return 0.0f;
    float distance = limit;
    for (int i = 0; i < NumPoints; ++i)
    {
        const bVector2 &a = Points[i];
        const bVector2 &b = Points[(i + 1) % NumPoints];
        const float d = bDistToLine(point, &a, &b);
        if (d < distance)
            distance = d;
    }
    return distance;
}

VisibleSectionBoundary *VisibleSectionManager::FindBoundary(int sectionNumber)
{
    for (int i = 0; i < mNumBoundaries; ++i)
        if (mBoundaries[i]->SectionNumber == sectionNumber)
            return mBoundaries[i];
    return nullptr;
}

DrivableScenerySection *VisibleSectionManager::FindDrivableSection(int sectionNumber)
{
    for (int i = 0; i < mNumDrivableSections; ++i)
        if (mDrivableSections[i]->SectionNumber == sectionNumber)
            return mDrivableSections[i];
    return nullptr;
}

DrivableScenerySection *VisibleSectionManager::FindDrivableSection(const bVector2 *point)
{
    for (int i = 0; i < mNumDrivableSections; ++i)
    {
        const VisibleSectionBoundary *boundary = mDrivableSections[i]->pBoundary;
        if (boundary != nullptr && boundary->IsPointInside(point))
            return mDrivableSections[i];
    }
    return nullptr;
}

LoadingSection *VisibleSectionManager::FindLoadingSection(int drivableSectionNumber)
{
    for (int i = 0; i < mNumLoadingSections; ++i)
    {
        LoadingSection *section = mLoadingSections[i];
        for (int j = 0; j < section->NumDrivableSections && j < LOADING_SECTION_MAX_DRIVABLE; ++j)
            if (section->DrivableSections[j] == drivableSectionNumber)
                return section;
    }
    return nullptr;
}

namespace
{
void AppendOnce(short number, short *out, int capacity, int *count)
{
    for (int i = 0; i < *count; ++i)
        if (out[i] == number)
            return;
    if (*count < capacity)
        out[(*count)++] = number;
}
} // namespace

int VisibleSectionManager::GetSectionsToLoad(LoadingSection *loadingSection, short *out, int capacity)
{
    int count = 0;
    for (int i = 0; i < loadingSection->NumDrivableSections && i < LOADING_SECTION_MAX_DRIVABLE; ++i)
    {
        const DrivableScenerySection *drivable = FindDrivableSection(loadingSection->DrivableSections[i]);
        if (drivable == nullptr)
            continue;
        for (int j = 0; j < drivable->NumVisibleSections; ++j)
            AppendOnce(drivable->VisibleSections[j], out, capacity, &count);
    }
    for (int i = 0; i < loadingSection->NumExtraSections && i < LOADING_SECTION_MAX_EXTRA; ++i)
    {
        const short number = loadingSection->ExtraSections[i];
        AppendOnce(number, out, capacity, &count);
        const int n = number % 100;
        if (IsScenerySectionLetter(number) && n > 0 && n < ScenerySectionLODOffset)
            AppendOnce(static_cast<short>(number + ScenerySectionLODOffset), out, capacity, &count);
    }
    return count;
}

bool VisibleSectionManager::AddBoundary(VisibleSectionBoundary *boundary)
{
    if (mNumBoundaries >= VISIBLE_SECTION_MAX_RECORDS)
        return false;
    mBoundaries[mNumBoundaries++] = boundary;
    return true;
}

bool VisibleSectionManager::AddDrivableSection(DrivableScenerySection *section)
{
    if (mNumDrivableSections >= VISIBLE_SECTION_MAX_RECORDS)
        return false;
    mDrivableSections[mNumDrivableSections++] = section;
    return true;
}

bool VisibleSectionManager::AddLoadingSection(LoadingSection *section)
{
    if (mNumLoadingSections >= VISIBLE_SECTION_MAX_RECORDS)
        return false;
    mLoadingSections[mNumLoadingSections++] = section;
    return true;
}

void VisibleSectionManager::Clear()
{
    mNumBoundaries = 0;
    mNumDrivableSections = 0;
    mNumLoadingSections = 0;
}

int Get2PlayerSectionNumber(int sectionNumber)
{
    if (GetSectionLetter(sectionNumber) == 'Y')
        return sectionNumber % 100 + 2300;
    if (GetSectionLetter(sectionNumber) == 'X')
        return sectionNumber % 100 + 2100;
    return sectionNumber;
}

int GetBoundarySectionNumber(int sectionNumber, const char *)
{
    const int n = sectionNumber % 100;
    if (n >= ScenerySectionLODOffset && n < 2 * ScenerySectionLODOffset)
        return sectionNumber - ScenerySectionLODOffset;
    return sectionNumber;
}
