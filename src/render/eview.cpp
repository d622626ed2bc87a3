#include "render/eview.h"

#include "render/engine_plat.h"
#include "render/render_target.h"
#include "track/scenery.h"

namespace
{
struct ViewTable
{
    ViewTable()
    {
        for (int i = 0; i < NUM_EVIEWS; ++i)
        {
            eViews[i].ID = EVIEW_ID(i);
            eViews[i].PlatInfo = &ViewPlatInfoTable[i];
        }
    }
};
} // namespace

eView eViews[NUM_EVIEWS];
static ViewTable sViewTable;

void SetupSceneryCullInfo(eView *view, SceneryCullInfo &info, int flags)
{
    SetupSceneryCullInfoPlat(view, info);
    // TODO: the views work derives the exclusion flags from the view, the view mode and the race.
    info.ExcludeFlags = flags | 0x10;
}
