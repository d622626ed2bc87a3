#pragma once
// The three export policies of the vault loader: the database record, class records and
// collection records become the database, classes and collections, and are released again when
// their vault is deinitialised. Records come from vault images: their sizes and the pointers they
// carry are checked against the vault's data before anything is made. Main thread only.
#include "attrib/vault.h"

namespace Attrib
{
// StringToTypeID of "Attrib::DatabaseLoadData", "Attrib::ClassLoadData",
// "Attrib::CollectionLoadData".
constexpr unsigned int kDatabaseLoadDataType = 0xCBBC628Fu;
constexpr unsigned int kClassLoadDataType = 0x5E970CBCu;
constexpr unsigned int kCollectionLoadDataType = 0x8E112EB7u;

class DatabaseExportPolicy : public IExportPolicy
{
  public:
    void Initialize(Vault *vault, const unsigned int &type, const unsigned int &id, const char *name, void *data,
                    unsigned int bytes) override;
    bool IsReferenced(Vault *vault, const unsigned int &type, const unsigned int &id) override;
    void Clean(Vault *vault, const unsigned int &type, const unsigned int &id) override;
    void Deinitialize(Vault *vault, const unsigned int &type, const unsigned int &id) override;
};

class ClassExportPolicy : public IExportPolicy
{
  public:
    void Initialize(Vault *vault, const unsigned int &type, const unsigned int &id, const char *name, void *data,
                    unsigned int bytes) override;
    bool IsReferenced(Vault *vault, const unsigned int &type, const unsigned int &id) override;
    void Clean(Vault *vault, const unsigned int &type, const unsigned int &id) override;
    void Deinitialize(Vault *vault, const unsigned int &type, const unsigned int &id) override;
};

class CollectionExportPolicy : public IExportPolicy
{
  public:
    void Initialize(Vault *vault, const unsigned int &type, const unsigned int &id, const char *name, void *data,
                    unsigned int bytes) override;
    bool IsReferenced(Vault *vault, const unsigned int &type, const unsigned int &id) override;
    void Clean(Vault *vault, const unsigned int &type, const unsigned int &id) override;
    void Deinitialize(Vault *vault, const unsigned int &type, const unsigned int &id) override;
};
} // namespace Attrib
