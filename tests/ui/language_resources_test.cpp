// A language's files on a disc: the resource file with its string table, the text-only file in
// auxiliary memory, and the font textures streamed from the language texture pack by group.
#include "ui/language.h"

#include "base/bprintf.h"
#include "base/string_hash.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "data/vm_file.h"
#include "host/dvd.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "support/car_pack_writer.h"
#include "support/chunk_writer.h"
#include "support/language_pool.h"
#include "support/language_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace language_resources_test
{
using namespace testsupport;

constexpr uint32_t kHello = 0x1234u;
const char *const kPack = "LANGUAGES\\LANGUAGETEXTURES.BIN";

class LanguageResources : public FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        InitResourceLoader();
        eInitTextures();
        InitStreamingPacks();
        mOldDatabase = FEDatabase;
        FEDatabase = &mDatabase;
        TheGameFlowManager = GameFlowManager{};
        // The streaming waits look at the drive: a busy one (the memory device serves the files)
        // is no disc error.
        HostDVDSetDriveStatus(DVD_STATE_BUSY);
        // No language chosen yet, as at start-up: a choice an earlier case left would make the
        // case's own choice of it do nothing. Its resources went with that case's files.
        mOldLanguage = CurrentLanguage;
        CurrentLanguage = eLANGUAGE_NONE;
    }
    void TearDown() override
    {
        SetCurrentLanguage(eLANGUAGE_NONE);
        CurrentLanguage = mOldLanguage;
        bPrintfSetLocaleInfo('.', ',', 3);
        eUnloadStreamingTexturePack(kPack);
        for (int i = 0; i < 4; ++i)
            Service();
        CloseLanguagePool();
        FEDatabase = mOldDatabase;
        NumDelayedResourceCallbacks = 0;
        HostDVDSetDriveStatus(DVD_STATE_END);
        FileLayerTest::TearDown();
    }
    static void Service()
    {
        BlockWhileQueuedFileBusy();
        ServiceResourceLoading();
    }
    // The English files and, when asked, the texture pack with the first global font.
    void PutDisc(bool texturePack)
    {
        LanguageChunkWriter text;
        text.Add(kHello, "Hello");
        ChunkWriter file;
        file.Align(16).Data(LanguageChunkWriter::kLanguageChunkId, text.Data());
        mem.Put("LANGUAGES/ENGLISH.BIN", file.Bytes());
        mem.Put("LANGUAGES/ENGLISH_TEXTONLY.BIN", file.Bytes());
        if (!texturePack)
            return;
        TexturePackDesc pack;
        pack.name = "LANGUAGETEXTURES";
        pack.filename = kPack;
        pack.textures = {SolidTexture("FONT_ZEPH_BODY", 16, 200, 200, 200)};
        mem.Put("LANGUAGES/LANGUAGETEXTURES.BIN", StreamingTexturePackFile(pack));
        InitLocalization();
        for (int i = 0; i < 50 && !eIsStreamingTexturePackLoaded(kPack); ++i)
            Service();
        ASSERT_TRUE(eIsStreamingTexturePackLoaded(kPack));
    }
    static bool FontTextureLoaded()
    {
        const TextureInfo *texture = GetTextureInfo(bStringHash("FONT_ZEPH_BODY"), 0, 0);
        return texture && texture->ImageData.Get() != nullptr;
    }
    static const VMFile *TextOnlyFile()
    {
        for (const VMFile &file : queued_vm_files)
            if (file.mInit && strcmp(file.mFilename, "LANGUAGES\\ENGLISH_TEXTONLY.BIN") == 0)
                return &file;
        return nullptr;
    }

    cFrontendDatabase mDatabase;
    cFrontendDatabase *mOldDatabase = nullptr;
    eLanguages mOldLanguage = eLANGUAGE_NONE;
};

TEST_F(LanguageResources, TextAndGlobalFontsLoadWithTheLanguageAndGoWithIt)
{
    PutDisc(true);
    FontNameInfo &fonts = *GetLanguageInfo(eLANGUAGE_ENGLISH)->pFontNameInfo;
    SetCurrentLanguage(eLANGUAGE_ENGLISH);
    for (int i = 0; i < 20 && !FontTextureLoaded(); ++i)
        Service();
    ASSERT_NE(SearchForString(kHello), nullptr);
    EXPECT_STREQ(SearchForString(kHello), "Hello");
    EXPECT_NE(pLanguageResourceFile_VM, nullptr);
    EXPECT_NE(TextOnlyFile(), nullptr) << "the text-only file is held in auxiliary memory";
    EXPECT_EQ(fonts.GlobalFontsLoaded, 1);
    EXPECT_TRUE(FontTextureLoaded());
    // Neither in the front end nor racing: those groups stay out.
    EXPECT_EQ(fonts.FrontendFontsLoaded, 0);
    EXPECT_EQ(fonts.InGameFontsLoaded, 0);

    LoadLanguageResources(true, true, false, true);
    EXPECT_EQ(fonts.FrontendFontsLoaded, 1);
    LoadLanguageResources(true, false, false, true);
    EXPECT_EQ(fonts.FrontendFontsLoaded, 0);

    SetCurrentLanguage(eLANGUAGE_NONE);
    for (int i = 0; i < 4; ++i)
        Service();
    EXPECT_EQ(fonts.GlobalFontsLoaded, 0);
    EXPECT_FALSE(FontTextureLoaded());
    EXPECT_EQ(pLanguageResourceFile, nullptr);
    EXPECT_EQ(pLanguageResourceFile_VM, nullptr);
    EXPECT_EQ(TextOnlyFile(), nullptr);
    EXPECT_EQ(RecordTable, nullptr);
}

TEST_F(LanguageResources, WithoutTheTexturePackTheTextLoadsAndNoFontIsAwaited)
{
    PutDisc(false);
    InitLocalization();
    SetCurrentLanguage(eLANGUAGE_ENGLISH);
    EXPECT_STREQ(SearchForString(kHello), "Hello");
    EXPECT_EQ(GetLanguageInfo(eLANGUAGE_ENGLISH)->pFontNameInfo->GlobalFontsLoaded, 0);
}
// The case that made the language's pool leaves its number free and its block back in the main pool.
TEST(LanguagePoolOrder, ACaseThatLoadedTheFontsLeavesThePoolNumbersAsItFoundThem)
{
    struct Case : LanguageResources
    {
        void Run()
        {
            SetUp();
            PutDisc(true);
            TearDown();
        }
        void TestBody() override {}
    };
    const int before = bGetFreeMemoryPoolNum();
    Case().Run();
    EXPECT_EQ(LanguageMemoryPoolNumber, -1);
    EXPECT_EQ(pLanguageMemoryPoolMemory, nullptr);
    EXPECT_EQ(bGetFreeMemoryPoolNum(), before);
}
} // namespace language_resources_test
