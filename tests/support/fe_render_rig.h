#pragma once
// The UI engine run headless into the rendering back end: the front-end rig whose drawing goes
// through cFEngRender (package, group contexts, objects), whose resources are name hashes as the
// game's interface gives them, and whose packages free their cached renders as they unload. The
// batch recorder is a sink for the back end that keeps every batch and polygon it receives.
// Main thread only.
#include "render/view_render.h"
#include "support/fe_rig.h"
#include "ui/feng_render.h"

#include <vector>

namespace testsupport
{
class FEBatchRecorder : public FERenderBatchSink
{
  public:
    struct Drawn
    {
        ePoly poly;
        TextureInfo *texture;
        TextureInfo *mask;
    };

    void BeginBatch(int numPolys) override
    {
        ++open;
        declared.push_back(numPolys);
    }
    void Draw(ePoly *poly, TextureInfo *texture, TextureInfo *mask) override
    {
        if (open != 1)
            ++outsideBatch;
        drawn.push_back({*poly, texture, mask});
    }
    void EndBatch() override { --open; }
    void Clear()
    {
        declared.clear();
        drawn.clear();
    }

    std::vector<int> declared; // the polygon count each batch was opened with
    std::vector<Drawn> drawn;
    int open = 0;
    int outsideBatch = 0; // polygons drawn with no batch (or a nested one) open
};

// Installs a sink in the back end for its lifetime.
class FEBatchSinkScope
{
  public:
    explicit FEBatchSinkScope(FERenderBatchSink *sink) : mBefore(cFEngRender::Get()->SetBatchSink(sink)) {}
    ~FEBatchSinkScope() { cFEngRender::Get()->SetBatchSink(mBefore); }
    FEBatchSinkScope(const FEBatchSinkScope &) = delete;
    FEBatchSinkScope &operator=(const FEBatchSinkScope &) = delete;

  private:
    FERenderBatchSink *mBefore;
};

class FERenderRig : public FERig
{
  public:
    ~FERenderRig() override;

    bool LoadResources(FEPackage *pPackage, long Count, FEResourceRequest *pList) override;
    bool PackageWillUnload(FEPackage *pPackage) override;
    void BeginPackageRendering(FEPackage *pPackage) override;
    void EndPackageRendering(FEPackage *pPackage) override;
    void GenerateRenderContext(uint16_t Context, FEObject *pObj) override;
    bool GetContextTransform(uint16_t Context, FEMatrix4 &Matrix) override;
    void RenderObject(FEObject *pObj) override;

    // Every cached render of the package's objects freed.
    static void RemoveCachedRenders(FEPackage *pPackage);
};
} // namespace testsupport
