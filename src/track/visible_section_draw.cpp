// Debug drawing of section boundaries, and the section-viewer tool's link.
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "main/timer.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/models.h"
#include "track/track_topology.h"
#include "track/visible_section.h"

// Gates RenderVisibleZones only; a direct call of RenderVisibleSectionBoundary draws whatever this
// says.
bool ShowSectionBorder = false;
// While true, CloseVisibleZones sends messages 4, 5 and 6 to the tool, each carrying one zero int.
bool SightrixToolActive = false;

namespace
{
constexpr float kMarkerSpacing = 4.0f;    // world units between markers along the outline
constexpr float kMarkerSearchHeight = 9999.0f;
eModel *BoundaryMarkerModel = nullptr;

// Runs 0 to 4 four times a second.
float MarkerStartOffset()
{
    // One tick adds 65.536, so the modulo wraps after 1000 ticks; tick 500 gives about 32768, an
    // offset of 2. The range equals kMarkerSpacing, so at a wrap a marker lands where its
    // neighbour was and the crawl shows no jump.
    const int phase = static_cast<int>(static_cast<float>(WorldTimer.GetPackedTime()) * 0.00025f * 262144.0f) % 65536;
    return static_cast<float>(phase) * (1.0f / 16384.0f);
}

void DrawMarker(const bVector2 &at, eView *view)
{
    bVector3 position(at.x, at.y, kMarkerSearchHeight);
    TopologyCoordinate topology;
    bool onTopology = false;
    const float ground = topology.GetElevation(&position, nullptr, nullptr, &onTopology);
    if (onTopology)
        position.z = ground;
    // Measured at the final height, so the ground lookup has to come first. Without topology the
    // marker keeps the search height.
    if (view->GetPixelSize(&position, 1.0f) <= 0)
        return;
    bMatrix4 *matrix = static_cast<bMatrix4 *>(eFrameMalloc(sizeof(bMatrix4)));
    if (matrix == nullptr)
        return;
    bIdentity(matrix);
    matrix->v3 = bVector4(position.x, position.y, position.z, 1.0f);
    view->Render(BoundaryMarkerModel, matrix, nullptr, 0, nullptr);
}
} // namespace

void InitVisibleZones()
{
    if (BoundaryMarkerModel != nullptr)
        return;
    BoundaryMarkerModel = new eModel();
    if (BoundaryMarkerModel != nullptr)
        BoundaryMarkerModel->Init(bStringHash("MARKER_BOUNDARY"));
}

void CloseVisibleZones()
{
    if (BoundaryMarkerModel != nullptr)
    {
        BoundaryMarkerModel->UnInit();
        delete BoundaryMarkerModel;
        // Null lets InitVisibleZones build the model again and makes RenderVisibleSectionBoundary
        // return early.
        BoundaryMarkerModel = nullptr;
    }
    if (!SightrixToolActive)
        return;
    const int zero = 0;
    for (int message = 4; message <= 6; ++message)
        bTaborCallASync("Sightrix", message, &zero, sizeof(zero));
}

void RenderVisibleZones(eView *view)
{
    if (!ShowSectionBorder || view == nullptr || view->GetCamera() == nullptr)
        return;
    const bVector3 *camera = view->GetCamera()->GetPosition();
    const bVector2 point(camera->x, camera->y);
    DrivableScenerySection *section = TheVisibleSectionManager.FindDrivableSection(&point);
    if (section != nullptr && section->pBoundary != nullptr)
        RenderVisibleSectionBoundary(section->pBoundary, view);
}

void RenderVisibleSectionBoundary(VisibleSectionBoundary *boundary, eView *view)
{
    if (BoundaryMarkerModel == nullptr || boundary->NumPoints < 2)
        return;
    // Distance along the current edge to the next marker; what is left at an edge's end carries on.
    float next = MarkerStartOffset();
    for (int i = 0; i < boundary->NumPoints; ++i)
    {
        const bVector2 &a = boundary->Points[i];
        // The modulo closes the outline: the last edge runs from the last point back to point 0.
        const bVector2 &b = boundary->Points[(i + 1) % boundary->NumPoints];
        const bVector2 edge(b.x - a.x, b.y - a.y);
        const float length = bLength(&edge);
        // The length test keeps two equal points from causing 0 / 0 when next is 0.
        for (; next <= length && length > 0.0f; next += kMarkerSpacing)
            DrawMarker(bVector2(a.x + edge.x * (next / length), a.y + edge.y * (next / length)), view);
        // With next 1 on an edge of 10, markers stand at 1, 5 and 9, next reaches 13 and 3 is
        // left: 1 before the corner plus 3 after it keeps the spacing of 4.
        next -= length;
    }
}
