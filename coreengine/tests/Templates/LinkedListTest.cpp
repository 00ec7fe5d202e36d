/*
 * Checks a doubly linked list that takes its nodes from blocks and reuses removed ones. Walking
 * the list from both ends lets the tests confirm that the two link directions agree, while block
 * counts and node addresses show when memory is allocated, reused or released.
 */
#include "coreengine/Templates/LinkedList.h"

#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using List = CLinkedList<int*>;

std::vector<int*> Forward(const List& list)
{
    std::vector<int*> values;
    for (const auto* pNode = list.GetHead(); pNode; pNode = pNode->pNext)
        values.push_back(pNode->value);
    return values;
}
// Inserting at the front turns the tail-to-head walk back into list order, so the result equals
// Forward when the pPrev links mirror the pNext links.
std::vector<int*> Backward(const List& list)
{
    std::vector<int*> values;
    for (const auto* pNode = list.GetTail(); pNode; pNode = pNode->pPrev)
        values.insert(values.begin(), pNode->value);
    return values;
}
} // namespace

TEST(LinkedList, NodeBlocksGrowByTheBlockSize)
{
    int values[25];
    List list;
    EXPECT_EQ(0, list.GetBlockCount());
    std::vector<List::Node*> nodes;
    for (int i = 0; i < 25; ++i)
    {
        nodes.push_back(list.AddTail(&values[i]));
        // The default block holds 10 nodes: i = 9 still gives 1, and i = 10 gives 2.
        EXPECT_EQ(i / 10 + 1, list.GetBlockCount()) << "after node " << i + 1;
    }
    EXPECT_EQ(25, list.GetCount());
    // Within a block, nodes are handed out from its first node on.
    EXPECT_EQ(nodes[0] + 1, nodes[1]);
    EXPECT_EQ(nodes[10] + 9, nodes[19]);
    // Values are full pointers, not 32-bit words.
    EXPECT_EQ(&values[24], list.GetTail()->value);
}

TEST(LinkedList, RemovedNodesAreReused)
{
    int a = 0, b = 0, c = 0, d = 0;
    List list(4);
    List::Node* na = list.AddTail(&a);
    List::Node* nb = list.AddTail(&b);
    List::Node* nc = list.AddTail(&c);
    list.RemoveAt(nb);
    EXPECT_EQ((std::vector<int*>{&a, &c}), Forward(list));
    EXPECT_EQ(Forward(list), Backward(list));
    // The block of four still has an untouched node, yet the removed one is handed out first.
    EXPECT_EQ(nb, list.AddTail(&d));
    EXPECT_EQ((std::vector<int*>{&a, &c, &d}), Forward(list));
    list.RemoveAt(na);
    list.RemoveAt(list.GetTail());
    EXPECT_EQ(nc, list.GetHead());
    EXPECT_EQ(nc, list.GetTail());
    EXPECT_EQ(Forward(list), Backward(list));
    list.RemoveAt(nc);
    EXPECT_EQ(nullptr, list.GetHead());
    EXPECT_EQ(nullptr, list.GetTail());
    EXPECT_EQ(0, list.GetCount());
    // Removing nodes one at a time keeps their block for reuse, unlike RemoveAll.
    EXPECT_EQ(1, list.GetBlockCount());
}

TEST(LinkedList, RemoveAllFreesBlocksAndTheListStaysUsable)
{
    int v = 0;
    List list;
    // Seven nodes in blocks of three need three blocks, the last one partly filled.
    list.SetBlockSize(3);
    for (int i = 0; i < 7; ++i)
        list.AddTail(&v);
    EXPECT_EQ(3, list.GetBlockCount());
    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(0, list.GetBlockCount());
    EXPECT_EQ(nullptr, list.GetHead());
    list.AddTail(&v);
    EXPECT_EQ(1, list.GetCount());
}

TEST(LinkedList, MisuseIsReported)
{
    int v = 0;
    // The constructor accepts a block size of zero; the report comes with the first node request,
    // and the count must not rise.
    List zeroBlocks(0);
    EXPECT_RUNTIME_ASSERT(zeroBlocks.AddTail(&v), "nMax > 0 && cbElement > 0");
    EXPECT_EQ(0, zeroBlocks.GetCount());
    List list;
    EXPECT_RUNTIME_ASSERT(list.RemoveAt(nullptr), "pNode");
    EXPECT_EQ(0, list.GetCount());
}
