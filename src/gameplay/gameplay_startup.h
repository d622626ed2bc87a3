#pragma once
// The gameplay manager, the race database and the infraction manager as start-up calls them.
// TODO: the gameplay work completes these (the gameplay vault and its records, races, race
// streaming, infractions); until then GManager::Init reads the gameplay pack and keeps it open.
class AttribVaultPackImage;

class GManager
{
  public:
    // Reads the pack file; false (with a report) when it is missing or refused.
    static bool Init(const char *vaultPackName);
    static GManager *Get() { return mObj; }
    void InitializeRaceStreaming();

    // The open pack and the file block it lives in.
    AttribVaultPackImage *mPack = nullptr;
    void *mPackData = nullptr;

  private:
    static GManager *mObj;
};

class GRaceDatabase
{
  public:
    static void Init();
};

class GInfractionManager
{
  public:
    static void Init();
};
