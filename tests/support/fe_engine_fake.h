/*
 * Each class stands in for one side of the UI engine, so a test can run package code and then read
 * what it asked for. The two share no state: a test fills the package map and sets the failure
 * switch beforehand, runs the code, then inspects the public vectors, which hold entries in call
 * order. Nothing here empties those vectors, so a test that reuses an instance sees earlier
 * entries too. Rendering, input and sound calls get fixed answers and leave no trace.
 */
#pragma once
// A UI engine and a game interface for tests of packages: the engine records the messages and
// package commands that responses queue; the game interface serves library packages from memory
// by name, answers resource loads (each request's Handle becomes its index + 1), and records
// notifications, cell fills and the packages it was told about. Header-only, so the fuzz targets
// can use it too.
#include "ui/fe_game_interface.h"
#include "ui/fe_package.h"
#include "ui/fengine.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testsupport
{
// Every override appends a record and returns without calling FEngine's own version, so a queued
// message reaches no object and a queued push loads no package.
class FngRecordingEngine : public FEngine
{
  public:
    // The pointers are kept as given and not owned. They may be compared at any time, but
    // dereferenced only while the package is alive.
    struct Message
    {
        uint32_t msgID;
        FEObject *from;
        FEPackage *package;
        FEObject *to;
        uint32_t controlMask;
    };
    // The name is filled for a push or switch and empty for a pop or transfer; toChild carries
    // information for a transfer alone.
    struct Command
    {
        std::string kind; // "push", "switch", "pop", "transfer"
        std::string name;
        uint32_t mask;
        bool toChild;
    };

    void QueueMessage(uint32_t MsgID, FEObject *pFrom, FEPackage *pFromPackage, FEObject *pTo,
                      uint32_t ControlMask) override
    {
        messages.push_back({MsgID, pFrom, pFromPackage, pTo, ControlMask});
    }
    void SendMessageToGame(uint32_t MsgID, FEObject *pFrom, FEPackage *pFromPackage, uint32_t ControlMask) override
    {
        // A message to the game has no target object, so its "to" is null.
        gameMessages.push_back({MsgID, pFrom, pFromPackage, nullptr, ControlMask});
    }
    void QueuePackagePush(const char *pPackageName, uint32_t ControlMask) override
    {
        // A null name is recorded as "", because building a std::string from a null pointer is
        // undefined.
        commands.push_back({"push", pPackageName ? pPackageName : "", ControlMask, false});
    }
    void QueuePackageSwitch(const char *pPackageName, uint32_t ControlMask) override
    {
        commands.push_back({"switch", pPackageName ? pPackageName : "", ControlMask, false});
    }
    void QueuePackagePop() override { commands.push_back({"pop", "", 0, false}); }
    void QueuePackageUserTransfer(FEPackage *, bool bToChild, uint32_t ControlMask) override
    {
        commands.push_back({"transfer", "", ControlMask, bToChild});
    }

    std::vector<Message> messages;
    std::vector<Message> gameMessages;
    std::vector<Command> commands;
};

class FngGameInterface : public FEGameInterface
{
  public:
    struct Notification
    {
        uint32_t msgID;
        FEObject *object;
        uint32_t param1;
        uintptr_t param2;
    };
    struct CellFill
    {
        FECodeListBox *box;
        uint32_t column;
        uint32_t row;
    };

    // Packages served by name, and whether the engine must delete the copy it gets.
    std::map<std::string, std::vector<uint8_t>> packages;
    bool deleteAfter = true;
    // When set, LoadResources reports failure but still fills in every handle first.
    bool failResources = false;
    // Counts requests for unknown names as well as served ones. GetPackageData goes through the
    // sized version, so either call adds exactly one.
    int dataRequests = 0;
    std::vector<FEPackage *> loaded;
    std::vector<Notification> notifications;
    std::vector<CellFill> cellFills;

    unsigned char *GetPackageData(const char *pPackageName, unsigned char **ppData, bool &mustFree) override
    {
        uint32_t size = 0;
        return GetPackageDataWithSize(pPackageName, ppData, mustFree, size);
    }
    unsigned char *GetPackageDataWithSize(const char *pPackageName, unsigned char **ppData, bool &mustFree,
                                          uint32_t &size) override
    {
        ++dataRequests;
        *ppData = nullptr;
        mustFree = false;
        size = 0;
        auto it = packages.find(pPackageName ? pPackageName : "");
        if (it == packages.end())
            return nullptr;
        // new[]: the engine frees the copy with delete[] when told to.
        auto *copy = new unsigned char[it->second.size() ? it->second.size() : 1];
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes. An empty package still returns a non-null one-byte buffer with size 0, which sets
        // it apart from an unknown name's null.
        if (!it->second.empty())
            memcpy(copy, it->second.data(), it->second.size());
        *ppData = copy;
        mustFree = true;
        size = static_cast<uint32_t>(it->second.size());
        return copy;
    }
    bool LoadResources(FEPackage *, long Count, FEResourceRequest *pList) override
    {
        for (long i = 0; i < Count; ++i)
        {
            // Three requests get handles 1, 2, 3 and user parameters 100, 101, 102, so the two
            // fields can't be mistaken for each other and no handle is zero.
            pList[i].Handle = static_cast<uintptr_t>(i + 1);
            pList[i].UserParam = static_cast<uintptr_t>(100 + i);
        }
        return !failResources;
    }
    bool UnloadResources(FEPackage *, long, FEResourceRequest *) override { return true; }
    void PackageWasLoaded(FEPackage *pPackage) override { loaded.push_back(pPackage); }
    bool PackageWillUnload(FEPackage *) override { return true; }
    void NotificationMessage(uint32_t MsgID, FEObject *pObj, uint32_t Param1, uintptr_t Param2) override
    {
        notifications.push_back({MsgID, pObj, Param1, Param2});
    }
    void NotifySoundMessage(uint32_t, FEObject *, uint32_t, uintptr_t) override {}
    void BeginPackageRendering(FEPackage *) override {}
    void EndPackageRendering(FEPackage *) override {}
    void GenerateRenderContext(uint16_t, FEObject *) override {}
    bool GetContextTransform(uint16_t, FEMatrix4 &) override { return false; }
    void RenderObject(FEObject *) override {}
    void GetViewTransformation(FEMatrix4 *) override {}
    uint32_t GetJoyPadMask(unsigned char) override { return 0; }
    void GetMouseInfo(FEMouseInfo &) override {}
    bool DoesPointTouchObject(float, float, FEObject *) override { return false; }
    bool SetCellData(FECodeListBox *box, uint32_t column, uint32_t row) override
    {
        cellFills.push_back({box, column, row});
        return true;
    }
};
} // namespace testsupport
