#include "audio/sorq_manager.h"

#include "base/bprintf.h"
#include "base/fastmem.h"

#include <new>

stSndDataLoadParams g_SndAssetList[JVXSorqManager::kMaxAssets];
JVXSorqManager gSORQMgr;

void JVXSorqManager::Update()
{
    if (AreResourceLoadsPending() || m_ExternalLoadCallback == nullptr)
        return;
    SndLoadCallback callback = m_ExternalLoadCallback;
    m_ExternalLoadCallback = nullptr;
    callback(m_ExternalLoadCallbackParam);
}

bool JVXSorqManager::AreResourceLoadsPending() const
{
    return m_pCurLoadSDLP != nullptr || m_ItemsPendingAsyncResolve != 0 || m_IsWaitingForFileCB ||
           m_nCurLoadedBankIndex < m_nEndOfList - 1;
}

int JVXSorqManager::IsAssetInList(Attrib::StringKey filename) const
{
    for (int i = 0; i < m_nEndOfList && i < kMaxAssets; ++i)
        if (g_SndAssetList[i].FileName.GetHash64() == filename.GetHash64())
            return i;
    return -1;
}

void JVXSorqManager::ResetBankLoadParams()
{
    m_nCurLoadedBankIndex = -1;
    m_nEndOfList = 0;
    DestroySlots(true);
}

void JVXSorqManager::DestroySlots(bool)
{
    for (int &n : m_RequiredSlots)
        n = 0;
}

void JVXSorqManager::UnloadSndData(int index)
{
    if (index < 0 || index >= kMaxAssets || index >= m_nEndOfList)
        return;
    for (int i = index; i + 1 < kMaxAssets; ++i)
        g_SndAssetList[i] = g_SndAssetList[i + 1];
    g_SndAssetList[kMaxAssets - 1].Clear();
    --m_nCurLoadedBankIndex;
    --m_nEndOfList;
}

void JVXSorqManager::FailPendingLoads()
{
    for (int i = 0; i < m_nEndOfList && i < kMaxAssets; ++i)
    {
        stSndDataLoadParams &record = g_SndAssetList[i];
        if (record.bResolvedSync || (&record != m_pCurLoadSDLP && i <= m_nCurLoadedBankIndex))
            continue;
        record.LoadFailed = true;
        const char *name = record.FileName.GetString();
        bReleasePrintf("Sound load of \"%s\" never completed; given up\n", name ? name : "");
    }
    m_pCurLoadSDLP = nullptr;
    m_IsWaitingForFileCB = false;
    m_ItemsPendingAsyncResolve = 0;
    if (m_nCurLoadedBankIndex < m_nEndOfList - 1)
        m_nCurLoadedBankIndex = m_nEndOfList - 1;
}

void JVXSorqManager::ClearAssetList()
{
    for (stSndDataLoadParams &record : g_SndAssetList)
        record.Clear();
}

stSndAssetQueue *JVXSorqManager::QueueFileLoad(stSndAssetQueue &queueitem, eBANK_SLOT_TYPE)
{
    return mWaitForResolve.Append(queueitem);
}

stSndAssetQueue *SndAssetWaitList::Append(const stSndAssetQueue &item)
{
    void *mem = gFastMem.Alloc(sizeof(Node), "SndAssetWaitList node");
    if (mem == nullptr)
        return nullptr;
    Node *node = new (mem) Node{item, nullptr};
    if (mTail != nullptr)
        mTail->next = node;
    else
        mHead = node;
    mTail = node;
    ++mCount;
    return &node->item;
}

void SndAssetWaitList::RemoveOwnedBy(const SndBase *owner)
{
    if (owner == nullptr)
        return;
    Node **link = &mHead;
    mTail = nullptr;
    while (*link != nullptr)
    {
        Node *node = *link;
        if (node->item.pThis != owner)
        {
            mTail = node;
            link = &node->next;
            continue;
        }
        *link = node->next;
        --mCount;
        gFastMem.Free(node, sizeof(Node), "SndAssetWaitList node");
    }
}

void SndAssetWaitList::Clear()
{
    while (mHead != nullptr)
    {
        Node *next = mHead->next;
        gFastMem.Free(mHead, sizeof(Node), "SndAssetWaitList node");
        mHead = next;
    }
    mTail = nullptr;
    mCount = 0;
}

const stSndAssetQueue *SndAssetWaitList::Get(int i) const
{
    const Node *node = mHead;
    for (; node != nullptr && i > 0; --i)
        node = node->next;
    return i == 0 && node != nullptr ? &node->item : nullptr;
}
