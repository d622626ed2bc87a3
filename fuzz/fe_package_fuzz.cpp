// UI packages as the engine reads them: a buffer of exactly the package's size given to the
// package reader, as a screen and again as a library without names. A package it returns must
// run: a second of updates, every object's and the package's responses delivered, list boxes
// scrolled and pulsed; then it is shut down and deleted, so nothing stays behind.
#include "base/bprintf.h"
#include "fuzz_check.h"
#include "support/fe_engine_fake.h"
#include "ui/fe_code_list_box.h"
#include "ui/fe_list_box.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_package_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr long kFuzzUiTicksPerStep = 120; // a tenth of a second
constexpr int kFuzzUiSteps = 10;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "fe_package", what);
}

class FuzzDeliverAll : public FEObjectCallback
{
  public:
    FuzzDeliverAll(FEngine &engine, FEPackage &package) : mEngine(engine), mPackage(package) {}
    bool Callback(FEObject *pObj) override
    {
        for (FEMessageResponse *r = pObj->GetFirstResponse(); r; r = r->GetNext())
            mEngine.ProcessObjectMessage(pObj, &mPackage, r->MsgID, 0x3);
        // The scroll messages a list box takes itself.
        for (uint32_t msg : {0x030471ACu, 0xE10814A6u, 0xE10C4AF9u, 0xFB814F13u})
            mEngine.ProcessObjectMessage(pObj, &mPackage, msg, 0x1);
        if (auto *list = dynamic_cast<FEListBox *>(pObj))
            list->Update(kFuzzUiTicksPerStep);
        if (auto *code = dynamic_cast<FECodeListBox *>(pObj))
            code->Update(kFuzzUiTicksPerStep);
        return true;
    }

  private:
    FEngine &mEngine;
    FEPackage &mPackage;
};

void FuzzRun(FEPackage *package, testsupport::FngRecordingEngine &engine)
{
    for (int i = 0; i < kFuzzUiSteps; ++i)
        package->Update(&engine, kFuzzUiTicksPerStep);
    FuzzDeliverAll deliver(engine, *package);
    package->ForAllObjects(deliver);
    for (FEMessageResponse *r = static_cast<FEMessageResponse *>(package->Responses.GetHead()); r; r = r->GetNext())
        engine.ProcessGlobalMessage(package, r->MsgID, 0xFF);
    for (uint32_t i = 0; i < package->NumMsgTargets; ++i)
        for (uint32_t t = 0; t < package->pMsgTargets[i].Count; ++t)
            if (FEObject *target = package->pMsgTargets[i].pTargets[t])
                engine.ProcessObjectMessage(target, package, package->pMsgTargets[i].MsgID, 0x1);
    package->InitializePackage();
    package->Update(&engine, kFuzzUiTicksPerStep);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    // malloc: exactly sized for the sanitizer; the reader keeps nothing of the bytes.
    auto *bytes = static_cast<unsigned char *>(malloc(size ? size : 1));
    memcpy(bytes, data, size);
    testsupport::FngGameInterface game;
    testsupport::FngRecordingEngine engine;
    engine.pInterface = &game;
    for (int pass = 0; pass < 2; ++pass)
    {
        engine.bLoadObjectNames = engine.bLoadScriptNames = pass == 0;
        FEPackageReader reader;
        FEPackage *package =
            reader.Load(bytes, static_cast<uint32_t>(size), &game, &engine, pass == 0, pass == 0, pass == 1);
        if (!package)
            continue;
        Check(package->bIsLibrary == (pass == 1), "the library switch was not kept");
        FuzzRun(package, engine);
        package->Shutdown(&game);
        delete package;
        engine.messages.clear();
        engine.commands.clear();
    }
    Check(engine.LibraryList.IsListEmpty(), "a library stayed without its package");
    free(bytes);
    return 0;
}
