// The disc's front-end dialog box fits its text: each size message moves its buttons' row and its
// panel's foot, and leaves the screen's start (the first button's focus, the pads) as it was; the
// body font the dialog measures its text in is named for the hash the dialog asks for.
#include "support/dialog_disc_writer.h"

#include "support/fe_rig.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fengine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialog_disc_writer_test
{
using namespace testsupport::dialogdisc;

constexpr uint32_t kInitComplete = 0x35F8620B;

// The dialog's screen sends its size as it is built, while the package loads: before the package's
// first frame.
struct SizedRig : testsupport::FERig
{
    uint32_t size = 0;
    void PackageWasLoaded(FEPackage *package) override
    {
        FERig::PackageWasLoaded(package);
        engine.QueueMessage(size, nullptr, package, FEMsgTargetObject(FE_MSG_TARGET_PACKAGE), 0);
    }
};

TEST(DialogDisc, TheBodyFontIsNamedForTheHashTheDialogMeasuresIn)
{
    EXPECT_EQ(FEHashUpper(kDialogBodyFontName), 0x545570C6u);
}

TEST(DialogDisc, EachSizeMovesTheButtonsRowAndThePanelsFootButNotTheStart)
{
    const std::vector<uint8_t> chunk = testsupport::DialogPackageChunk("Dialog.fng", "FE_TITLE");
    for (int size = 0; size < kNumDialogSizes; ++size)
    {
        SizedRig rig;
        rig.size = FEHashUpper(kDialogSizeNames[size]);
        rig.AddPackage("Dialog.fng", std::vector<uint8_t>(chunk.begin() + 8, chunk.end())); // past its chunk header
        ASSERT_NE(rig.Push("Dialog.fng", 0x1), nullptr);
        rig.Step(3, 1, false);
        const FEObject *row = rig.FindObject("BUTTON_ROW");
        const FEObject *panel = rig.FindObject("BACKGROUND_ICON");
        ASSERT_NE(row, nullptr);
        ASSERT_NE(panel, nullptr);
        const float h = static_cast<float>(SizedPanelH(static_cast<DialogSize>(size)));
        EXPECT_EQ(row->GetObjData()->Pos.y, static_cast<float>(kSizedButtonY[size] - 240)) << kDialogSizeNames[size];
        EXPECT_EQ(panel->GetObjData()->Size.y, h) << kDialogSizeNames[size];
        EXPECT_EQ(panel->GetObjData()->Pos.y, kPanelTop + h / 2 - 240) << "the top stays";
        bool started = false;
        for (const testsupport::FERig::Recorded &r : rig.notifications)
            started = started || r.msgID == kInitComplete;
        EXPECT_TRUE(started) << kDialogSizeNames[size] << ": the screen still hears that it is up";
    }
}
} // namespace dialog_disc_writer_test
