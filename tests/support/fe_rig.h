#pragma once
// The front-end test rig: one UI engine run headless under scripted pads. It is the engine's game
// interface: packages come by name from bytes the package writer made, resources load at once
// (each request's Handle is its index + 1), pad masks come from a script of {frame, pad, bits}
// (a bit set stays until the script changes that pad), group transforms are kept per render
// context, and every notification, sound message, queued and delivered message and drawn object
// is recorded. Frames are stepped by a given number of ticks. Reports are tables of text lines,
// for tests to compare with expected tables. Main thread only.
#include "ui/fe_game_interface.h"
#include "ui/fe_types.h"
#include "ui/fengine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport
{
class FERig : public FEGameInterface
{
  public:
    struct PadStep
    {
        uint32_t frame; // the frame (from 0) from which the pad reads bits
        uint32_t pad;
        uint32_t bits;
    };
    struct Recorded
    {
        uint32_t msgID;
        FEObject *from;
        FEPackage *package;
        intptr_t target;
        uint32_t controlMask;
    };

    FERig();
    ~FERig() override;

    // A package the game can supply, by the name it is pushed with.
    void AddPackage(const std::string &name, std::vector<uint8_t> bytes) { packages[name] = std::move(bytes); }
    void SetPadScript(std::vector<PadStep> script) { padScript = std::move(script); }
    // Serves another engine (one a cFEng made on this rig) in place of its own: the tables and
    // the load hooks then read that one.
    void Serve(FEngine *other) { served = other; }
    FEngine &Served() const { return *served; }
    // Pushes through the engine's command queue and runs one update of zero ticks to carry it out.
    FEPackage *Push(const std::string &name, uint32_t mask);
    // frames updates of ticks each, each followed by a render.
    void Step(uint32_t frames, long ticks, bool render = true);

    // Tables: one line per row.
    // "name priority mask" from the lowest priority up.
    std::vector<std::string> StackTable() const;
    // "name visible script time x y colour" for each named object of the active packages.
    std::vector<std::string> ObjectTable(const std::vector<std::string> &names) const;
    // "object message" for every message an object's script issued, in order.
    std::vector<std::string> EventTable() const;
    // "message target" for every message delivered, in order; the target is an object name or
    // the target's number (0, -1 ... -6).
    std::vector<std::string> MessageTable() const;
    // Delivered messages with one ID, as "target mask".
    std::vector<std::string> Deliveries(uint32_t msgID) const;
    void ClearLogs();

    FEPackage *FindPackage(const std::string &name) const;
    FEObject *FindObject(const std::string &name) const;
    static std::string TargetName(intptr_t target);

    // ---- FEGameInterface ----
    unsigned char *GetPackageData(const char *pPackageName, unsigned char **ppData, bool &deleteAfter) override;
    unsigned char *GetPackageDataWithSize(const char *pPackageName, unsigned char **ppData, bool &deleteAfter,
                                          uint32_t &size) override;
    bool LoadResources(FEPackage *pPackage, long Count, FEResourceRequest *pList) override;
    bool UnloadResources(FEPackage *, long, FEResourceRequest *) override { return true; }
    void PackageWasLoaded(FEPackage *pPackage) override;
    bool PackageWillUnload(FEPackage *pPackage) override;
    bool UnloadUnreferencedLibrary(FEPackage *) override { return unloadLibraries; }
    void NotificationMessage(uint32_t MsgID, FEObject *pObj, uint32_t Param1, uintptr_t Param2) override;
    void NotifySoundMessage(uint32_t MsgID, FEObject *pObj, uint32_t ControlMask, uintptr_t pPackagePtr) override;
    void BeginPackageRendering(FEPackage *pPackage) override { rendering.push_back(pPackage); }
    void EndPackageRendering(FEPackage *) override {}
    void GenerateRenderContext(uint16_t Context, FEObject *pObj) override;
    bool GetContextTransform(uint16_t Context, FEMatrix4 &Matrix) override;
    void RenderObject(FEObject *pObj) override { drawn.push_back(pObj); }
    void GetViewTransformation(FEMatrix4 *pMatrix) override { pMatrix->Identify(); }
    uint32_t GetJoyPadMask(unsigned char PadIndex) override;
    void GetMouseInfo(FEMouseInfo &) override {}
    bool DoesPointTouchObject(float, float, FEObject *) override { return false; }
    void OutputWarning(const char *pString, FEng_WarningLevel) override { warnings.push_back(pString); }
    void DebugMessageQueued(uint32_t MsgID, FEObject *pFrom, FEPackage *pPackage, FEObject *pTo,
                            uint32_t ControlMask) override;
    void DebugMessageProcessed(uint32_t MsgID, FEObject *pTo, FEObject *pFrom, FEPackage *pPackage,
                               uint32_t ControlMask) override;

    FEngine engine;
    FEngine *served = &engine;
    std::map<std::string, std::vector<uint8_t>> packages;
    // The bytes of a package that was not added, by name; none when unset or empty.
    std::function<std::vector<uint8_t>(const std::string &name)> packageMaker;
    std::vector<PadStep> padScript;
    uint32_t frame = 0;
    bool unloadLibraries = false;
    // Loaded packages get their screens from the package manager's records, as in the game.
    bool makeScreens = false;
    // Called with each message that reaches the game, after it is recorded (a game's handler).
    std::function<void(uint32_t msgID, uint32_t param1)> onNotification;
    int dataRequests = 0;
    std::vector<std::string> loadLog; // "loaded NAME" / "unloaded NAME"
    // A movie resource's handle is the address of a name buffer, as the game's is; the rig owns them.
    std::vector<std::unique_ptr<char[]>> movieNames;
    std::vector<Recorded> queued;
    std::vector<Recorded> delivered;
    std::vector<Recorded> notifications;
    std::vector<Recorded> sounds;
    std::vector<FEPackage *> rendering;
    std::vector<FEObject *> drawn;
    std::vector<std::string> warnings;
    std::map<uint16_t, FEMatrix4> contexts;
    std::map<uint16_t, FEObject *> contextGroups;
};
} // namespace testsupport
