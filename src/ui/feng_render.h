#pragma once
// The front end's rendering back end as the game interface of the UI engine calls it: the package
// about to be drawn, the objects handed over for drawing, the render contexts of groups.
// TODO: the rendering back end completes this (polygons per object, cached renders, textures by
// name hash, the context matrices); until then it keeps the objects handed over since the last
// PrepForPackage and the package they came with, knows no context, and caches nothing.
// Main thread only.
#include <cstdint>

struct FEObject;
struct FEPackage;
struct FEMatrix4;

class cFEngRender
{
  public:
    static constexpr int kMaxListed = 4096;

    static cFEngRender *Get(); // the one back end, made at first use and never destroyed

    void PrepForPackage(FEPackage *pPackage);
    void PackageFinished(FEPackage *pPackage);
    void AddToRenderList(FEObject *pObject);
    void GenerateRenderContext(uint16_t uContext, FEObject *pObject);
    // The context's 4x4 matrix; false for a context the back end does not have.
    bool GetContextMatrix(uint16_t uContext, FEMatrix4 &Matrix) const;
    void RemoveCachedRender(FEObject *pObject);

    // What was handed over since the last PrepForPackage.
    FEPackage *GetCurrentPackage() const { return mCurrentPackage; }
    int GetNumListed() const { return mNumListed; }
    FEObject *GetListed(int i) const { return i >= 0 && i < mNumListed ? mListed[i] : nullptr; }
    // Objects handed over since the count was last cleared, over every package.
    int GetNumAddedSinceClear() const { return mNumAdded; }
    void ClearAddedCount() { mNumAdded = 0; }

  private:
    FEPackage *mCurrentPackage = nullptr;
    FEObject *mListed[kMaxListed] = {};
    int mNumListed = 0;
    int mNumAdded = 0;
};
