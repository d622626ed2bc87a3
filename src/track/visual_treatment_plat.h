#pragma once
// The platform visual treatment: the treatment's current values turned into the three combiner
// colours of the screen-contrast pass, drawn over a screen quadrant, and the contrast ramp
// texture rebuilt from the curves. The one object is made by OpenVisualTreatment and held in
// pVisualTreatmentPlat (null while closed). Main thread only.
#include "host/gx_state.h"
#include "track/visual_treatment.h"

class eView;

class IVisualTreatmentPlat : public IVisualTreatment
{
  public:
    // The combiner colours, then the screen-contrast quad over the view's target.
    void RenderZEPHVisualLook(eView *view);
    // The 64 x 64 ramp: rows carry the black-bloom curve, columns the colour-bloom curve.
    void UpdateIndirectTexture();
};

extern IVisualTreatmentPlat *pVisualTreatmentPlat;

// Tweakables: the pulse brightness sent (its first byte), and the ramp's channel scales.
extern GXColor TestZEPHPulseBrightness;
extern float black_bloom_color_scale;
extern float colour_bloom_color_scale;
