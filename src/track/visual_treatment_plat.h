#pragma once
// The platform visual treatment: the per-view screen look updated once a frame and drawn over
// each screen quadrant.
// TODO: the visual-treatment work completes this (the looks, their blending, the indirect
// texture); until then it does nothing.
class eView;

class IVisualTreatmentPlat
{
  public:
    void Update(eView *) {}
    void UpdateIndirectTexture() {}
    void RenderZEPHVisualLook(eView *) {}
};

inline IVisualTreatmentPlat gVisualTreatmentPlat;
inline IVisualTreatmentPlat *pVisualTreatmentPlat = &gVisualTreatmentPlat;
