#include "support/hud_disc_writer.h"
#include "support/hud_drag_disc_writer.h"
#include "support/render_writer.h"
#include "ui/fe_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <strings.h>
#include <vector>

namespace testsupport
{
namespace
{
struct HudOnDisc
{
    FngPackage package;
    std::vector<TexturePackDesc> packs; // what the HUD's resources load for its type
};

bool Holds(const std::vector<TexturePackDesc> &packs, const std::string &name)
{
    return std::any_of(packs.begin(), packs.end(),
                       [&name](const TexturePackDesc &pack)
                       {
                           return std::any_of(pack.textures.begin(), pack.textures.end(),
                                              [&name](const TextureDesc &t)
                                              { return strcasecmp(t.name.c_str(), name.c_str()) == 0; });
                       });
}

// Every image of each HUD package on the disc asks for one of its package's resources, and that
// texture is in the packs its HUD type loads: an image whose resource is missing is never drawn.
TEST(HudPackageTextures, EveryImageOfEachHudFindsItsTexture)
{
    const std::vector<HudOnDisc> huds = {
        {HudSingleRacePackage(), {HudRaceTexturePack(), HudCustomTexturePack(0)}},
        {HudDragRacePackage(), {HudDragTexturePack()}},
        {HudSplitScreenPackage(0), {HudSplitScreenTexturePack()}},
        {HudSplitScreenPackage(1), {HudSplitScreenTexturePack()}},
        {HudDragSplitScreenPackage(0), {HudDragSplitScreenTexturePack()}},
        {HudDragSplitScreenPackage(1), {HudDragSplitScreenTexturePack()}},
    };
    for (const HudOnDisc &hud : huds)
        for (const FngObject &object : hud.package.objects)
        {
            if (object.type != FE_Image && object.type != FE_MultiImage)
                continue;
            const std::string where = hud.package.name + " " + object.name;
            ASSERT_LT(object.resourceIndex, hud.package.resources.size()) << where;
            const FngResource &resource = hud.package.resources[object.resourceIndex];
            EXPECT_TRUE(Holds(hud.packs, resource.name)) << where << " takes " << resource.name;
        }
}

// The pause menu, its dialog box, its options list and the paused street's backdrop are the same
// screens in every race: each race HUD's pack holds what they draw from, or they draw nothing there.
TEST(HudPackageTextures, EveryRaceHudPackHoldsThePauseMenusTextures)
{
    const std::vector<TextureDesc> wanted = PauseMenuTextures();
    for (const TexturePackDesc &pack :
         {HudRaceTexturePack(), HudDragTexturePack(), HudSplitScreenTexturePack(), HudDragSplitScreenTexturePack()})
        for (const TextureDesc &texture : wanted)
            EXPECT_TRUE(std::any_of(pack.textures.begin(), pack.textures.end(),
                                    [&](const TextureDesc &t) { return TextureHashOf(t) == TextureHashOf(texture); }))
                << pack.name << " lacks " << texture.name << " " << std::hex << TextureHashOf(texture);
}
} // namespace
} // namespace testsupport
