/*
 * Checks how FEPackageReader turns package bytes into an FEPackage, and that it gives null and
 * keeps nothing when the bytes are malformed. Descriptions are written to bytes, copied to a
 * buffer of exactly their size and read with a fake game, which serves libraries and resource
 * handles, and a recording engine, which holds the loaded libraries. The first tests inspect the
 * objects, scripts, lists and responses that come out. The later ones break a single field or
 * count, often at an offset the writer recorded, and compare memory and pool counts around the
 * load.
 */
#include "ui/fe_package_reader.h"

#include "base/memory_pool.h"
#include "support/fe_engine_fake.h"
#include "support/fng_writer.h"
#include "ui/fe_code_list_box.h"
#include "ui/fe_hash.h"
#include "ui/fe_list_box.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/fe_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace fe_package_reader_test
{
using namespace testsupport;

// The id under which the tests store the script named "INIT", the one that becomes current and is
// evaluated at time 0 during a load that is not a library's.
constexpr uint32_t kInit = 0x001744B3;

// The package bytes in a buffer of exactly their size, so the sanitizer sees a read past the end.
class ExactBytes
{
  public:
    // An empty input still allocates one byte, so Data gives a real pointer while Size says 0. The
    // copy is left out then, because an empty vector may have a null data pointer.
    explicit ExactBytes(const std::vector<uint8_t> &bytes, size_t size = SIZE_MAX)
        : mSize(size == SIZE_MAX ? bytes.size() : size), mBytes(static_cast<unsigned char *>(malloc(mSize ? mSize : 1)))
    {
        if (mSize)
            memcpy(mBytes, bytes.data(), mSize);
    }
    ~ExactBytes() { free(mBytes); }
    ExactBytes(const ExactBytes &) = delete;
    ExactBytes &operator=(const ExactBytes &) = delete;
    unsigned char *Data() { return mBytes; }
    uint32_t Size() const { return static_cast<uint32_t>(mSize); }

  private:
    size_t mSize;
    unsigned char *mBytes;
};

class PackageReader : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine.pInterface = &game;
        // The fakes' records stay put while a test measures the pools.
        game.loaded.reserve(16);
        game.cellFills.reserve(64);
        game.notifications.reserve(64);
    }
    // The packages go while game and engine, which are members, still exist.
    void TearDown() override
    {
        for (FEPackage *package : mPackages)
            delete package;
    }
    // The buffer is freed when this returns, so a package that still pointed into it would be
    // caught by the checks that follow in a sanitizer build. The first two true flags keep the
    // names of objects and scripts. A package that was read belongs to the fixture from here on; a
    // refused one is null and is not stored.
    FEPackage *Load(const std::vector<uint8_t> &bytes, bool isLibrary = false)
    {
        ExactBytes exact(bytes);
        FEPackage *package = FEPackageReader().Load(exact.Data(), exact.Size(), &game, &engine, true, true, isLibrary);
        if (package)
            mPackages.push_back(package);
        return package;
    }
    FEPackage *Load(FngPackage &description, bool isLibrary = false) { return Load(description.Write(), isLibrary); }

    FngGameInterface game;
    FngRecordingEngine engine;

  private:
    std::vector<FEPackage *> mPackages;
};

FEObject *FindObject(FEPackage *package, uint32_t guid)
{
    return package->FindObjectByGUID(guid);
}

// Without scripts of its own the image gets an "INIT" of length 0 with no tracks, enough to have
// something that becomes current. The last number of Header is the track count.
FngObject Image(uint32_t guid, std::vector<FngScript> scripts = {FngScript().Name("INIT").Header(kInit, 0, 0, 0)})
{
    FngObject object;
    object.type = FE_Image;
    object.guid = guid;
    object.scripts = std::move(scripts);
    return object;
}

// Loads one package with many kinds of object and walks it from the first object along the sibling
// links. The dynamic casts check the type that was created as well as the order.
TEST_F(PackageReader, ReadsTheSamplePackageWithParentsChainsAndEveryObjectKind)
{
    FngPackage description = FngSamplePackage();
    FEPackage *package = Load(description);
    ASSERT_NE(package, nullptr);
    EXPECT_STREQ(package->GetName(), "SAMPLE");
    EXPECT_EQ(package->GetNameHash(), FEHashUpper("SAMPLE"));
    EXPECT_STREQ(package->pFilename, "C:SAMPLE.FNG");
    EXPECT_FALSE(package->bIsLibrary);

    // Top level: the group, the string, the two list boxes; the images are the group's children.
    auto *group = dynamic_cast<FEGroup *>(package->GetFirstObject());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(package->Objects.GetNumElements(), 4u);
    ASSERT_EQ(group->Children.GetNumElements(), 2u);
    auto *image = dynamic_cast<FEImage *>(group->GetFirstChild());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GUID, 11u);
    EXPECT_EQ(image->ImageFlags, 3u);
    auto *multi = dynamic_cast<FEMultiImage *>(image->GetNext());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->hTexture[2], 0x333u);
    EXPECT_EQ(multi->TextureFlags[1], 4u);

    // Chains are resolved to the object's own script; "INIT" is current and was evaluated at 0.
    FEScript *init = image->FindScript(kInit);
    FEScript *flash = image->FindScript(0x12345678);
    ASSERT_NE(init, nullptr);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(init->pChainTo, flash);
    EXPECT_EQ(image->pCurrentScript, init);
    EXPECT_EQ(init->CurTime, 0);
    EXPECT_STREQ(init->pName, "INIT");
    EXPECT_EQ(flash->Length, 120);
    EXPECT_EQ(init->Events.Count, 2);
    EXPECT_EQ(init->Events.pEvent[1].EventID, 0x35F8620Bu);
    // The keys' first record replaced the base key the base-key tag wrote.
    EXPECT_EQ(init->pTracks[0].BaseKey.tTime, 200);
    EXPECT_EQ(init->pTracks[0].DeltaKeys.GetNumElements(), 1u);
    ASSERT_EQ(init->TrackCount, 3u); // two described, one added by index
    EXPECT_EQ(init->pTracks[1].InterpAction, AT_Loop);
    EXPECT_EQ(group->GetObjData()->Pos.x, 5.0f); // a track added by index, evaluated at 0

    // The string's text was stored little-endian; names and layout as written.
    auto *text = dynamic_cast<FEString *>(group->GetNext());
    ASSERT_NE(text, nullptr);
    const std::u16string expected = u"Caf\u00e9 \u263A";
    ASSERT_EQ(GetStringLength(text->GetString()), expected.size());
    EXPECT_EQ(memcmp(text->GetString(), expected.data(), expected.size() * 2), 0);
    EXPECT_STREQ(text->GetLabel(), "TITLE_LABEL");
    EXPECT_EQ(text->GetLabelHash(), 0xBEEFu); // the hash tag came after the label
    EXPECT_EQ(text->string.mulBufferLength, 32u);
    EXPECT_EQ(text->Format, 0x11u);
    EXPECT_EQ(text->Leading, -2);
    EXPECT_EQ(text->MaxWidth, 200u);
    EXPECT_STREQ(text->pName, "TITLE");

    auto *list = dynamic_cast<FEListBox *>(text->GetNext());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetColumnData(1)->fCummulativeValue, 20.0f);
    EXPECT_EQ(list->GetRowData(1)->fCummulativeValue, 10.0f);
    EXPECT_EQ(list->GetPCellData(1, 1)->ulColor, 0xFFFFFFFFu);
    EXPECT_FALSE(list->mulFlags & FELB_NO_AUTO_WRAP);
    // The fake game answers request n with handle n + 1 and user parameter n + 100, so request 1
    // gives 2 and 101.
    EXPECT_EQ(list->GetPCellData(1, 0)->stResource.Handle, 2u); // request 1, connected at start-up
    EXPECT_EQ(list->GetPCellData(1, 0)->stResource.UserParam, 101u);
    EXPECT_EQ(list->GetPCellData(0, 0)->stResource.Handle, 1u); // index 0 of a cell without a tag
    EXPECT_EQ(list->GetPCellData(0, 0)->u.string.psString[1], u'1');

    auto *code = dynamic_cast<FECodeListBox *>(list->GetNext());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->mulNumStrings, 8u);
    EXPECT_EQ(code->GetCell(1, 2)->ulColor, 0xFF808080u);
    EXPECT_EQ(code->GetCell(1, 2)->stScale.v, 2.0f);
    EXPECT_EQ(code->mpobRenderer, &game);
    EXPECT_EQ(game.cellFills.size(), 6u); // every visible cell asked for once

    // Requests point into the package's copy of the names; the game filled the handles.
    ASSERT_EQ(package->NumRequests, 3u);
    EXPECT_STREQ(package->pRequests[1].pFilename, "FONT");
    EXPECT_EQ(package->pRequests[1].Flags, 0x40000000u);
    EXPECT_EQ(image->Handle, 1u); // request 0

    EXPECT_EQ(package->ButtonMap.GetCount(), 2u);
    EXPECT_EQ(package->ButtonMap.GetButton(0), image);
    EXPECT_EQ(package->ButtonMap.GetButton(1), multi);

    ASSERT_NE(image->FindResponse(0x0C407210), nullptr);
    EXPECT_EQ(image->FindResponse(0x0C407210)->Count, 6u);
    EXPECT_STREQ(image->FindResponse(0x0C407210)->GetResponse(5)->GetParamString(), "OTHER.FNG");
    EXPECT_EQ(package->Responses.GetNumElements(), 2u);
    ASSERT_EQ(package->NumMsgTargets, 2u);
    FEMsgTargetList *targets = package->GetMessageTargets(0x911AB364);
    ASSERT_NE(targets, nullptr);
    // A target whose GUID matches no object keeps its place as a null entry, so the count stays as
    // written and code that walks the list has to expect null.
    ASSERT_EQ(targets->Count, 2u);
    EXPECT_EQ(targets->pTargets[0], text);
    EXPECT_EQ(targets->pTargets[1], nullptr); // no object has GUID 999
}

struct VersionCase
{
    uint32_t version;
    bool read;
};

class PackageReaderVersion : public PackageReader, public ::testing::WithParamInterface<VersionCase>
{
};

// 0x1FFFF and 0x20000 sit on either side of the limit; 0x30001 shows that a higher version is not
// refused.
TEST_P(PackageReaderVersion, ReadsFromVersion0x20000On)
{
    FngPackage description;
    description.version = GetParam().version;
    EXPECT_EQ(Load(description) != nullptr, GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Versions, PackageReaderVersion,
                         ::testing::Values(VersionCase{0x1FFFF, false}, VersionCase{0x20000, true},
                                           VersionCase{0x30001, true}, VersionCase{0, false}));

TEST_F(PackageReader, RefusesAHeaderThatIsNotTheFirstChunk)
{
    FngPackage description;
    description.headerFirst = false;
    EXPECT_EQ(Load(description), nullptr);
    description.headerFirst = true;
    EXPECT_NE(Load(description), nullptr);
}

// More buttons than objects is allowed while the number is small: the map gets its three places
// and the first, at least, is null. The huge count among the hostile cases is refused.
TEST_F(PackageReader, AButtonCountAloneGivesNoObjectsAndASizedButtonMap)
{
    FngPackage description;
    description.buttonCount = 3;
    FEPackage *package = Load(description);
    ASSERT_NE(package, nullptr);
    EXPECT_TRUE(package->Objects.IsListEmpty());
    EXPECT_EQ(package->ButtonMap.GetCount(), 3u);
    EXPECT_EQ(package->ButtonMap.GetButton(0), nullptr);
}

// A count of zero leaves both pointers null, so code that reads the requests has to go by
// NumRequests first.
TEST_F(PackageReader, RequestCountZeroLeavesTheRequestsUnset)
{
    FngPackage description;
    FEPackage *package = Load(description);
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->NumRequests, 0u);
    EXPECT_EQ(package->pRequests, nullptr);
    EXPECT_EQ(package->pResourceNames, nullptr);
}

TEST_F(PackageReader, LibraryReferencesMustBeWholeRecords)
{
    FngPackage description;
    // A record is three words, 12 bytes: the object's GUID, the hash of the library's name and the
    // GUID inside the library. One more byte makes 13, which no number of records fills.
    description.libraryRefs = {{1, 2, 3}};
    description.libraryRefPadding = 1; // 13 bytes
    EXPECT_EQ(Load(description), nullptr);
    description.libraryRefPadding = 0;
    FEPackage *package = Load(description);
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(package->NumLibRefs, 1u);
    EXPECT_EQ(package->pLibRefs[0].LibGUID, 3u);
}

// A library "LIB.FNG" whose object 7 is an image of request 2, with a looping "INIT" script
// whose track chains nothing, served by the game interface.
FngPackage Library(const std::string &name)
{
    FngPackage library;
    library.name = name;
    library.fileName = "C:" + name + ".FNG";
    // Request 2 gets handle 3, a value that a package with two requests of its own does not get,
    // so a test can tell whose resource was used.
    library.resources = {{1, "A", 1, 0}, {2, "B", 1, 0}, {3, "C", 1, 0}};
    // The base key starts the colour at 1. A Col.b of 1 therefore means that "INIT" was evaluated,
    // and 0 that it was not.
    FngObject object = Image(
        7, {FngScript().Name("INIT").Header(kInit, 10, 0, 1).TrackInfo(6, 16, 1, 0, 10).BaseKey(0, {1, 2, 3, 4})});
    object.resourceIndex = 2;
    object.flags = 0x20;
    library.objects.push_back(object);
    return library;
}

// Priority works as the count of packages that use the library: 1 after the first user, 2 after
// the second. The game is asked for data just when the engine does not hold the library yet, hence
// one request for LIB and then one more for OTHER.
TEST_F(PackageReader, LoadsALibraryOnceAndCountsTheOtherReference)
{
    game.packages["LIB.FNG"] = Library("LIB").Write();
    game.packages["OTHER.FNG"] = Library("OTHER").Write();
    FngPackage first;
    first.libraries = {"LIB.FNG"};
    ASSERT_NE(Load(first), nullptr);
    FEPackage *lib = engine.FindLibraryPackage(FEHashUpper("LIB.FNG"));
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(lib->bIsLibrary);
    EXPECT_EQ(lib->Priority, 1);
    EXPECT_EQ(game.dataRequests, 1);

    FngPackage second;
    second.libraries = {"LIB.FNG", "OTHER.FNG"};
    ASSERT_NE(Load(second), nullptr);
    EXPECT_EQ(game.dataRequests, 2); // OTHER only
    EXPECT_EQ(lib->Priority, 2);
    ASSERT_EQ(game.loaded.size(), 2u);
    EXPECT_EQ(game.loaded[1], engine.FindLibraryPackage(FEHashUpper("OTHER.FNG")));
    EXPECT_EQ(engine.LibraryList.GetNumElements(), 2u);
}

// Objects 30 and 31 both stand for the library's object 7. The first names no resource and takes
// the library's handle 3; the second names its own request 1 and gets handle 2.
TEST_F(PackageReader, ALibraryObjectIsCopiedWithTheLibrarysResourceOnlyForIndexNone)
{
    game.packages["LIB.FNG"] = Library("LIB").Write();
    FngPackage user;
    user.libraries = {"LIB.FNG"};
    user.libraryRefs = {{30, FEHashUpper("LIB.FNG"), 7}, {31, FEHashUpper("LIB.FNG"), 7}};
    user.resources = {{1, "X", 1, 0}, {2, "Y", 1, 0}};
    FngObject none;
    none.guid = 30;
    none.flags = FF_UsesLibraryObject;
    none.writeParams = true;
    none.scripts.clear();
    FngObject own = none;
    own.guid = 31;
    own.resourceIndex = 1;
    user.objects = {none, own};
    FEPackage *package = Load(user);
    ASSERT_NE(package, nullptr);
    FEObject *copyNone = FindObject(package, 30);
    FEObject *copyOwn = FindObject(package, 31);
    ASSERT_NE(copyNone, nullptr);
    ASSERT_NE(copyOwn, nullptr);
    EXPECT_EQ(copyNone->Handle, 3u); // the library's request 2
    EXPECT_EQ(copyNone->UserParam, 102u);
    EXPECT_EQ(copyOwn->Handle, 2u); // its own request 1
    EXPECT_EQ(copyNone->Flags & 0x20, 0x20u);
    EXPECT_EQ(copyNone->Type, FE_Image);
    // The copy's "INIT" came from the library and was evaluated into its data.
    ASSERT_NE(copyNone->pCurrentScript, nullptr);
    EXPECT_EQ(copyNone->pCurrentScript->ID, kInit);
    EXPECT_EQ(copyNone->GetObjData()->Col.b, 1);
}

// The list of references has 99 but not 30, so the object's flag points at nothing and the whole
// load is given up.
TEST_F(PackageReader, ALibraryObjectWithoutAReferenceFailsTheLoad)
{
    game.packages["LIB.FNG"] = Library("LIB").Write();
    FngPackage user;
    user.libraries = {"LIB.FNG"};
    user.libraryRefs = {{99, FEHashUpper("LIB.FNG"), 7}};
    FngObject object = Image(30, {});
    object.flags = FF_UsesLibraryObject;
    user.objects = {object};
    EXPECT_EQ(Load(user), nullptr);
    // The library loaded for it went with it.
    EXPECT_TRUE(engine.LibraryList.IsListEmpty());
}

// A record is 4 bytes of time and 8 of value, so three take 36. The first becomes the base key;
// the others are stored as they are, not as differences from it: the last delta still holds 5.
TEST_F(PackageReader, KeysOfThreeRecordsOnAVector2TrackAreABaseAndTwoDeltas)
{
    FngPackage description;
    FngObject image = Image(1, {FngScript().Name("INIT").Header(kInit, 10, 0, 1).TrackInfo(3, 8, 1, 0, 10)});
    image.scripts[0].Keys({{0, {1, 2}}, {5, {3, 4}}, {10, {5, 6}}}); // 36 bytes
    description.objects = {image};
    std::vector<uint8_t> bytes = description.Write();
    EXPECT_EQ(bytes[description.Offset("Scrp#0.0.tag#3.size")], 36u);
    FEPackage *package = Load(bytes);
    ASSERT_NE(package, nullptr);
    FEKeyTrack &track = FindObject(package, 1)->GetFirstScript()->pTracks[0];
    EXPECT_EQ(track.BaseKey.Val.i, 1);
    EXPECT_EQ(track.BaseKey.tTime, 0);
    EXPECT_EQ(track.DeltaKeys.GetNumElements(), 2u);
    EXPECT_EQ(track.GetFirstDeltaKey()->tTime, 5);
    EXPECT_EQ(track.GetLastDeltaKey()->Val.i, 5);
}

// Tracks stay sorted by word offset, so the new one lands in the middle and the track at 14 moves
// from index 1 to 2. BaseKey comes after TrackIndex and goes to the added track, wherever that one
// landed.
TEST_F(PackageReader, AMissingTrackIndexIsInsertedInWordOffsetOrder)
{
    FngPackage description;
    // Colour (word 0) and size (word 14) described; the position (word 7) is added by index.
    FngScript script;
    script.Name("INIT").Header(kInit, 60, 0, 2).TrackInfo(6, 16, 1, 0, 60).TrackInfo(4, 12, 1, 0, 60);
    script.TrackOffset(14).TrackIndex(2).BaseKey(0, {FngFloatBits(3.0f), 0, 0});
    description.objects = {Image(1, {script})};
    FEPackage *package = Load(description);
    ASSERT_NE(package, nullptr);
    FEScript *init = FindObject(package, 1)->GetFirstScript();
    ASSERT_EQ(init->TrackCount, 3u);
    EXPECT_EQ(init->pTracks[0].LongOffset, 0);
    EXPECT_EQ(init->pTracks[1].LongOffset, 7);
    EXPECT_EQ(init->pTracks[2].LongOffset, 14);
    EXPECT_EQ(init->pTracks[1].InterpType, IT_Linear);
    EXPECT_EQ(init->pTracks[1].Length, 60);
    EXPECT_EQ(init->pTracks[1].ParamType, PT_Vector3);
    EXPECT_EQ(FindObject(package, 1)->GetObjData()->Pos.x, 3.0f);
}

TEST_F(PackageReader, ColourAndIntegerValuesWrapAsTheConsolesDo)
{
    FngPackage description;
    FngScript script;
    script.Name("INIT").Header(kInit, 10, 0, 2).TrackInfo(6, 16, 1, 0, 10);
    // The second and third records are deltas on the first. At time 0 the delta of 1 takes Col.b
    // from 0x7FFFFFFF to 0x80000000, and Col.g becomes 0x7FFFFFFF + 0x80000000 = 0xFFFFFFFF. Such
    // sums must not be done as plain signed additions, whose overflow is undefined in C++.
    script.Keys({{0, {0x7FFFFFFF, 0x7FFFFFFF, 0, 0}}, {0, {1, 0x80000000, 0, 0}}, {10, {0x80000000, 1, 0, 0}}});
    // An integer track at the frame number of an animated image, moved to from the data block.
    script.TrackInfo(1, 4, IT_MoveToLinear, 0, 10).TrackOffset(21).Keys({{0, {0x80000000}}, {10, {5}}});
    FngObject image = Image(1, {script});
    image.type = FE_AnimImage;
    // Word 21 is the last of the 22 and the one the integer track is bound to. It starts at the
    // largest int while the base key is the smallest, so moving from one to the other spans the
    // widest difference there is.
    image.data.assign(22, 0);
    image.data[21] = 0x7FFFFFFF;
    description.objects = {image};
    FEPackage *package = Load(description);
    ASSERT_NE(package, nullptr);
    const auto *data = reinterpret_cast<const FEAnimImageData *>(FindObject(package, 1)->pData);
    EXPECT_EQ(data->Col.b, INT32_MIN); // 0x7FFFFFFF + 1
    EXPECT_EQ(data->Col.g, -1);        // 0x7FFFFFFF + 0x80000000
    package->Update(&engine, 5);       // blends across the whole int range
    package->Update(&engine, 10);
}

// The first colour goes to the cell the list starts on and each later one steps on before it
// writes: 0x11 at (0, 0), 0x22 at (1, 0), 0x33 at (0, 1). The fourth cell keeps its default.
TEST_F(PackageReader, TheFirstCellColourDoesNotAdvanceTheCell)
{
    FngPackage description;
    FngObject list;
    list.type = FE_List;
    list.guid = 1;
    list.tags = {fng::ListDimensions(2, 2), fng::CellColor(0x11), fng::CellColor(0x22), fng::CellColor(0x33)};
    description.objects = {list};
    FEPackage *package = Load(description);
    ASSERT_NE(package, nullptr);
    auto *box = dynamic_cast<FEListBox *>(FindObject(package, 1));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPCellData(0, 0)->ulColor, 0x11u);
    EXPECT_EQ(box->GetPCellData(1, 0)->ulColor, 0x22u);
    EXPECT_EQ(box->GetPCellData(0, 1)->ulColor, 0x33u);
    EXPECT_EQ(box->GetPCellData(1, 1)->ulColor, 0xFFFFFFFFu);
}

// The same description is read twice, once as a library and once as a plain package, so the
// different colours come from how it is loaded and not from the data.
TEST_F(PackageReader, ALibraryIsNotEvaluatedAndNamesAreKeptOnlyWhenAsked)
{
    FngPackage description = Library("LIB");
    description.objects[0].name = "PANEL";
    FEPackage *library = Load(description, true);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->bIsLibrary);
    EXPECT_EQ(FindObject(library, 7)->GetObjData()->Col.b, 0); // "INIT" not evaluated
    EXPECT_STREQ(FindObject(library, 7)->pName, "PANEL");

    ExactBytes exact(description.Write());
    // Load always asks for names, so the reader is called directly here, and the package has to be
    // deleted by hand at the end.
    FEPackage *unnamed = FEPackageReader().Load(exact.Data(), exact.Size(), &game, &engine, false, false, false);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(FindObject(unnamed, 7)->pName, nullptr);
    EXPECT_EQ(FindObject(unnamed, 7)->GetFirstScript()->pName, nullptr);
    EXPECT_EQ(FindObject(unnamed, 7)->GetObjData()->Col.b, 1);
    delete unnamed;
}

// ---- hostile packages ----

struct HostileCase
{
    const char *name;
    // Builds the package bytes; may serve libraries through the game interface.
    std::function<std::vector<uint8_t>(FngGameInterface &)> build;
};

// Write runs first: the description's Offset then gives the place of a named field in exactly
// these bytes, so a case can patch one field and leave the others as written.
std::vector<uint8_t> SampleWith(const std::function<void(FngPackage &, std::vector<uint8_t> &)> &corrupt)
{
    FngPackage description = FngSamplePackage();
    std::vector<uint8_t> bytes = description.Write();
    corrupt(description, bytes);
    return bytes;
}

std::vector<uint8_t> WithScript(uint32_t type, const FngScript &script)
{
    FngPackage description;
    FngObject object = Image(1, {script});
    object.type = type;
    description.objects = {object};
    return description.Write();
}

FngPackage Named(const std::string &name, std::vector<std::string> libraries)
{
    FngPackage description;
    description.name = name;
    description.fileName = "C:" + name + ".FNG";
    description.libraries = std::move(libraries);
    return description;
}

// An entry is built to fail for one reason. TheUnchangedHostileBasesLoad reads several of the
// bases without the damage, which ties the refusals here to it.
const HostileCase kHostileCases[] = {
    {"ChunkSizePastItsParent",
     [](FngGameInterface &)
     {
         return SampleWith([](FngPackage &d, std::vector<uint8_t> &b)
                           { FngPackage::Patch32(b, d.Offset("ObjD#1.size"), 0x4000); });
     }},
    {"TagSizePastItsChunk",
     [](FngGameInterface &)
     {
         return SampleWith([](FngPackage &d, std::vector<uint8_t> &b)
                           { FngPackage::Patch16(b, d.Offset("ObjD#3.tag#4.size"), 0x3000); });
     }},
    {"RootSizePastThePackage",
     [](FngGameInterface &)
     {
         // The root's size leaves out its own 8-byte header, so the full length is 8 too many.
         return SampleWith([](FngPackage &d, std::vector<uint8_t> &b)
                           { FngPackage::Patch32(b, d.Offset("root.size"), uint32_t(b.size())); });
     }},
    {"LibraryNameOffsetPastTheChunk",
     [](FngGameInterface &)
     {
         FngPackage d = Named("USER", {"LIB.FNG"});
         std::vector<uint8_t> b = d.Write();
         FngPackage::Patch32(b, d.Offset("LibL.offset#0"), 0x100);
         return b;
     }},
    {"LibraryCountPastTheChunk",
     [](FngGameInterface &)
     {
         FngPackage d = Named("USER", {"LIB.FNG"});
         std::vector<uint8_t> b = d.Write();
         // Four bytes for each of 0x40000000 offsets make 0x100000000, which is 0 in 32 bits. A
         // bound that multiplies in 32 bits first would let this pass.
         FngPackage::Patch32(b, d.Offset("LibL.count"), 0x40000000);
         return b;
     }},
    {"RequestCountPastTheRequests",
     [](FngGameInterface &)
     {
         // The sample has three requests, so the fourth would be read past them.
         return SampleWith([](FngPackage &d, std::vector<uint8_t> &b)
                           { FngPackage::Patch32(b, d.Offset("RsRq.count"), 4); });
     }},
    {"RequestNameOffsetPastTheNames",
     [](FngGameInterface &)
     {
         return SampleWith([](FngPackage &d, std::vector<uint8_t> &b)
                           { FngPackage::Patch32(b, d.Offset("RsRq.nameOffset#2"), 0x1000); });
     }},
    {"TargetListsPastTheTargetCount",
     [](FngGameInterface &)
     {
         // The sample lists targets for two messages, so the second list has no place under a
         // count of 1.
         return SampleWith([](FngPackage &d, std::vector<uint8_t> &b)
                           { FngPackage::Patch32(b, d.Offset("Targ.count"), 1); });
     }},
    {"TargetCountPastItsChunk",
     [](FngGameInterface &)
     {
         return SampleWith([](FngPackage &d, std::vector<uint8_t> &b)
                           { FngPackage::Patch32(b, d.Offset("Targ.count"), 0x10000000); });
     }},
    {"ButtonCountPastTheObjects",
     [](FngGameInterface &)
     {
         return SampleWith([](FngPackage &d, std::vector<uint8_t> &b)
                           { FngPackage::Patch32(b, d.Offset("Butn.count"), 0x7FFFFFFF); });
     }},
    {"TrackIndexEleven", [](FngGameInterface &)
     { return WithScript(FE_Image, FngScript().Name("INIT").Header(kInit, 1, 0, 0).TrackIndex(11)); }},
    {"TrackIndexWithoutAFieldOfTheType", [](FngGameInterface &)
     { return WithScript(FE_Image, FngScript().Name("INIT").Header(kInit, 1, 0, 0).TrackIndex(7)); }},
    {"LongOffset127OnA68ByteBlock",
     [](FngGameInterface &)
     {
         // The block is 68 bytes, words 0 to 16; word 127 would be at byte 508.
         return WithScript(FE_String,
                           FngScript().Name("INIT").Header(kInit, 1, 0, 1).TrackInfo(2, 4, 1, 0, 1).TrackOffset(127));
     }},
    {"TrackPastTheDataBlock",
     [](FngGameInterface &)
     {
         // Word 16 + 16 bytes on a 68-byte block.
         return WithScript(FE_String,
                           FngScript().Name("INIT").Header(kInit, 1, 0, 1).TrackInfo(6, 16, 1, 0, 1).TrackOffset(16));
     }},
    {"TrackOfATypeWithoutASize",
     [](FngGameInterface &)
     {
         FngPackage d;
         // Just the string type has a size here, so there is nothing to hold the image's track
         // against.
         d.typeSizes = {{FE_String, 68}};
         d.objects = {Image(1, {FngScript().Name("INIT").Header(kInit, 1, 0, 1).TrackInfo(2, 4, 1, 0, 1)})};
         return d.Write();
     }},
    {"TrackInfoPastTheTrackCount",
     [](FngGameInterface &)
     {
         // One track is announced and two follow; the second must not be written past the room
         // made for one.
         return WithScript(
             FE_Image,
             FngScript().Name("INIT").Header(kInit, 1, 0, 1).TrackInfo(6, 16, 1, 0, 1).TrackInfo(4, 12, 1, 0, 1));
     }},
    {"TrackCountPastTheScript",
     [](FngGameInterface &) { return WithScript(FE_Image, FngScript().Name("INIT").Header(kInit, 1, 0, 0x10000000)); }},
    {"KeysBeforeAnyTrack",
     [](FngGameInterface &) {
         // The header promises a track, but no TrackInfo has started one for the keys to go to.
         return WithScript(FE_Image, FngScript().Name("INIT").Header(kInit, 1, 0, 1).Keys({{0, {1, 2, 3, 4}}}));
     }},
    {"BaseKeyBeforeAnyScript",
     [](FngGameInterface &) {
         // Neither Name nor Header comes first, so there is no script to hold the key; the events
         // in the next case are in the same position.
         return WithScript(FE_Image, FngScript().BaseKey(0, {1, 2, 3, 4}));
     }},
    {"EventsBeforeAnyScript",
     [](FngGameInterface &) {
         return WithScript(FE_Image, FngScript().Events({{1, 2, 3}}));
     }},
    {"ResponseCountPastItsChunk",
     [](FngGameInterface &)
     {
         FngPackage d;
         FngObject o = Image(1);
         o.responses.push_back(FngMessage{0x10, 0x100000, {}}.Command(515));
         d.objects = {o};
         return d.Write();
     }},
    {"CommandPastTheResponseCount",
     [](FngGameInterface &)
     {
         FngPackage d;
         FngObject o = Image(1);
         // The reverse of the case above: the count says 1 and two commands come.
         o.responses.push_back(FngMessage{0x10, 1, {}}.Command(515).Command(515));
         d.objects = {o};
         return d.Write();
     }},
    {"TextParameterOfAValueCommand",
     [](FngGameInterface &)
     {
         FngPackage d;
         FngObject o = Image(1);
         o.responses.push_back(FngMessage{0x10, {}, {}}.Command(0).Text("NOT A SCRIPT"));
         d.objects = {o};
         return d.Write();
     }},
    {"ParentThatIsNotAGroup",
     [](FngGameInterface &)
     {
         FngPackage d;
         FngObject child = Image(2);
         // Object 1 exists but is an image, so it has no list of children to join.
         child.parent = 1;
         d.objects = {Image(1), child};
         return d.Write();
     }},
    {"UnterminatedPackageName",
     [](FngGameInterface &)
     {
         FngPackage d;
         std::vector<uint8_t> b = d.Write();
         FngPackage::Patch32(b, d.Offset("PkHd.fileNameAt"), 0x200);
         return b;
     }},
    {"ListGridLargerThanThePackageCanNeed",
     [](FngGameInterface &)
     {
         FngPackage d;
         FngObject list;
         list.type = FE_List;
         list.guid = 1;
         // 0x10000 times 0x10000 is 0 in 32 bits, so a cell count taken at that width would pass
         // for an empty grid.
         list.tags = {fng::ListDimensions(0x10000, 0x10000)};
         d.objects = {list};
         return d.Write();
     }},
    {"ColumnPastTheListsColumns",
     [](FngGameInterface &)
     {
         FngPackage d;
         FngObject list;
         list.type = FE_List;
         list.guid = 1;
         list.tags = {fng::ListDimensions(1, 1), fng::ListColumn(1.0f, 0), fng::ListColumn(1.0f, 0)};
         d.objects = {list};
         return d.Write();
     }},
    {"ObjectTypeOutOfRange",
     [](FngGameInterface &)
     {
         FngPackage d;
         FngObject o = Image(1);
         o.type = 0x02000000;
         d.objects = {o};
         return d.Write();
     }},
    {"SelfReferencingLibrary",
     [](FngGameInterface &game)
     {
         // The game would serve the very bytes being read, so without a check the load would go on
         // into itself without end.
         std::vector<uint8_t> b = Named("SELF", {"SELF.FNG"}).Write();
         game.packages["SELF.FNG"] = b;
         return b;
     }},
    {"LibrariesNamingEachOther",
     [](FngGameInterface &game)
     {
         game.packages["A.FNG"] = Named("A", {"B.FNG"}).Write();
         game.packages["B.FNG"] = Named("B", {"A.FNG"}).Write();
         return game.packages["A.FNG"];
     }},
    {"LibraryThatFailsToLoad",
     [](FngGameInterface &game)
     {
         // One byte is cut from the end, so the root claims more than there is. The user lists
         // OK.FNG ahead of this library, and the test demands that no library stays behind, that
         // one included.
         std::vector<uint8_t> broken = Named("LIB", {}).Write();
         broken.resize(broken.size() - 1);
         game.packages["LIB.FNG"] = broken;
         return Named("USER", {"OK.FNG", "LIB.FNG"}).Write();
     }},
};

// GoogleTest finds this by the argument's type and prints the case's name; otherwise it would dump
// the raw bytes of the struct.
void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

class PackageReaderHostile : public PackageReader, public ::testing::WithParamInterface<HostileCase>
{
};

// A refused load has to give back all it took. Free memory and the blocks of the three pools are
// compared with their values before the load and not with fixed numbers, since earlier tests may
// have grown the pools.
TEST_P(PackageReaderHostile, IsRefusedWithNothingLeftBehind)
{
    game.packages["OK.FNG"] = Named("OK", {}).Write();
    // Built before the counts are taken, because the case itself allocates and may add libraries
    // to the game.
    std::vector<uint8_t> bytes = GetParam().build(game);
    ExactBytes exact(bytes);
    const uint32_t keyBlocks = FEKeyNode::NodePool.Pools.GetNumElements();
    const uint32_t scriptBlocks = FEScript::NodePool.Pools.GetNumElements();
    const uint32_t responseBlocks = FEMessageResponse::NodePool.Pools.GetNumElements();
    const int freeBefore = bCountFreeMemory(0);
    FEPackage *package = FEPackageReader().Load(exact.Data(), exact.Size(), &game, &engine, true, true, false);
    const int freeAfter = bCountFreeMemory(0);
    EXPECT_EQ(package, nullptr);
    // Does nothing for the expected null; it frees the package if the load went through after all.
    delete package;
    EXPECT_EQ(freeAfter, freeBefore);
    EXPECT_EQ(FEKeyNode::NodePool.Pools.GetNumElements(), keyBlocks);
    EXPECT_EQ(FEScript::NodePool.Pools.GetNumElements(), scriptBlocks);
    EXPECT_EQ(FEMessageResponse::NodePool.Pools.GetNumElements(), responseBlocks);
    EXPECT_TRUE(engine.LibraryList.IsListEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageReaderHostile, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase> &info)
                         { return std::string(info.param.name); });

// The sample, a string track that ends exactly at byte 68 (word 16 and 4 bytes), an image with one
// described track and a user of OK.FNG all load. If one of them stopped loading, hostile cases
// built on it would pass for the wrong reason.
TEST_F(PackageReader, TheUnchangedHostileBasesLoad)
{
    EXPECT_NE(Load(FngSamplePackage().Write()), nullptr);
    EXPECT_NE(Load(WithScript(
                  FE_String, FngScript().Name("INIT").Header(kInit, 1, 0, 1).TrackInfo(2, 4, 1, 0, 1).TrackOffset(16))),
              nullptr);
    EXPECT_NE(Load(WithScript(FE_Image, FngScript().Name("INIT").Header(kInit, 1, 0, 1).TrackInfo(6, 16, 1, 0, 1))),
              nullptr);
    game.packages["OK.FNG"] = Named("OK", {}).Write();
    EXPECT_NE(Load(Named("USER", {"OK.FNG"}).Write()), nullptr);
}

// The request count runs on across both loads. SELF is already under way when it names itself, so
// nothing is asked for; loading A asks for B, and B's reference back to A is refused without a
// request.
TEST_F(PackageReader, ALibraryCycleIsRefusedWhereItCloses)
{
    std::vector<uint8_t> self = Named("SELF", {"SELF.FNG"}).Write();
    game.packages["SELF.FNG"] = self;
    EXPECT_EQ(Load(self), nullptr);
    EXPECT_EQ(game.dataRequests, 0); // the package itself is under way: nothing is asked for
    game.packages["A.FNG"] = Named("A", {"B.FNG"}).Write();
    game.packages["B.FNG"] = Named("B", {"A.FNG"}).Write();
    EXPECT_EQ(Load(game.packages["A.FNG"]), nullptr);
    EXPECT_EQ(game.dataRequests, 1); // B only
}

// Cuts the sample at every length from 0 up to and including the full size, so the last round is
// the whole package. A shorter cut may load too, since its root size is made to fit; it then has
// to get through an update and the delete, and no library may be left.
TEST_F(PackageReader, EveryTruncationIsRefusedOrLoadsCleanly)
{
    const std::vector<uint8_t> bytes = FngSamplePackage().Write();
    int loaded = 0;
    for (size_t length = 0; length <= bytes.size(); ++length)
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        // The root claims what is left, so the cut falls inside the chunks below it.
        if (length >= 8)
            FngPackage::Patch32(cut, 4, static_cast<uint32_t>(length - 8));
        ExactBytes exact(cut);
        FEPackage *package = FEPackageReader().Load(exact.Data(), exact.Size(), &game, &engine, true, true, false);
        if (!package)
            continue;
        ++loaded;
        package->Update(&engine, 600);
        delete package;
    }
    EXPECT_EQ(engine.LibraryList.GetNumElements(), 0u);
    EXPECT_GE(loaded, 1); // the whole package at least
}
} // namespace fe_package_reader_test
