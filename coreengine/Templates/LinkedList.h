#pragma once

#include "coreengine/Templates/AlignedMemory.h"
#include "coreengine/Templates/TemplatesCheck.h"

#include <climits>
#include <cstddef>
#include <new>
#include <type_traits>

template <typename T> struct TListNode
{
    TListNode* pNext;
    TListNode* pPrev;
    T value;
};

// A doubly linked list whose nodes come from blocks of nodes kept on a free list, so adding and
// removing values in the physics step never touches the general heap once the blocks exist. Values
// are small trivially copyable things (in use, pointers).
template <typename T> class CLinkedList
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "list values are copied as plain bytes");

public:
    using Node = TListNode<T>;

    explicit CLinkedList(int nBlockSize = 10) : m_nBlockSize(nBlockSize) {}
    ~CLinkedList()
    {
        RemoveAll();
        RUNTIME_ASSERT_AT(m_nCount == 0, "m_nCount == 0", "coreengine/Templates");
    }
    CLinkedList(const CLinkedList&) = delete;
    CLinkedList& operator=(const CLinkedList&) = delete;

    // Nodes per block for blocks allocated from now on.
    void SetBlockSize(int nBlockSize) { m_nBlockSize = nBlockSize; }
    int GetBlockSize() const { return m_nBlockSize; }

    Node* GetHead() const { return m_pHead; }
    Node* GetTail() const { return m_pTail; }
    int GetCount() const { return m_nCount; }
    int GetBlockCount() const
    {
        int n = 0;
        for (const TBlock* pBlock = m_pBlocks; pBlock; pBlock = pBlock->pPrevBlock)
            ++n;
        return n;
    }

    // Appends a value; returns its node, or null when no node could be had.
    Node* AddTail(T value)
    {
        Node* pNode = NewNode(m_pTail, nullptr, value);
        if (!pNode)
            return nullptr;
        if (m_pTail)
            m_pTail->pNext = pNode;
        else
            m_pHead = pNode;
        m_pTail = pNode;
        return pNode;
    }

    // Unlinks a node of this list and keeps it for reuse.
    void RemoveAt(Node* pNode)
    {
        if (!TEMPLATES_CHECK(pNode, "pNode") || !TEMPLATES_CHECK(m_nCount > 0, "m_nCount > 0"))
            return;
        if (pNode->pPrev)
            pNode->pPrev->pNext = pNode->pNext;
        else
            m_pHead = pNode->pNext;
        if (pNode->pNext)
            pNode->pNext->pPrev = pNode->pPrev;
        else
            m_pTail = pNode->pPrev;
        --m_nCount;
        pNode->pPrev = nullptr;
        pNode->pNext = m_pNodeFree;
        m_pNodeFree = pNode;
    }

    // Empties the list and frees every node block.
    void RemoveAll()
    {
        while (m_pBlocks)
        {
            TBlock* pPrevBlock = m_pBlocks->pPrevBlock;
            AlignedFree(m_pBlocks);
            m_pBlocks = pPrevBlock;
        }
        m_pHead = nullptr;
        m_pTail = nullptr;
        m_pNodeFree = nullptr;
        m_nCount = 0;
    }

    // Takes a node from the free list (allocating a block when it is empty) and counts it; linking it
    // into the list is the caller's business.
    Node* NewNode(Node* pPrev, Node* pNext, T value)
    {
        if (!m_pNodeFree && !AddBlock())
            return nullptr;
        if (!TEMPLATES_CHECK(m_nCount < INT_MAX, "m_nCount > 0"))
            return nullptr;
        Node* pNode = m_pNodeFree;
        m_pNodeFree = pNode->pNext;
        pNode->pNext = pNext;
        pNode->pPrev = pPrev;
        pNode->value = value;
        ++m_nCount;
        return pNode;
    }

private:
    struct TBlock
    {
        TBlock* pPrevBlock;
    };
    static constexpr std::size_t kNodesOffset =
        (sizeof(TBlock) + alignof(Node) - 1) / alignof(Node) * alignof(Node);

    bool AddBlock()
    {
        if (!TEMPLATES_CHECK(m_nBlockSize > 0, "nMax > 0 && cbElement > 0"))
            return false;
        void* pMemory = AlignedAlloc(kNodesOffset + sizeof(Node) * static_cast<std::size_t>(m_nBlockSize));
        if (!TEMPLATES_CHECK(pMemory, "m_pNodeFree != NULL"))
            return false;
        TBlock* pBlock = new (pMemory) TBlock{m_pBlocks};
        m_pBlocks = pBlock;
        Node* pNodes = reinterpret_cast<Node*>(static_cast<unsigned char*>(pMemory) + kNodesOffset);
        // Pushed last to first, so the block's first node is handed out first.
        for (int i = m_nBlockSize - 1; i >= 0; --i)
        {
            Node* pNode = new (pNodes + i) Node{m_pNodeFree, nullptr, T()};
            m_pNodeFree = pNode;
        }
        return true;
    }

    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    int m_nCount = 0;
    Node* m_pNodeFree = nullptr;
    TBlock* m_pBlocks = nullptr;
    int m_nBlockSize = 10;
};
