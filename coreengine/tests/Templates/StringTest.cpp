#include "coreengine/Templates/Templates.h"

#include <gtest/gtest.h>

TEST(StringTest, EmptyStringsShareOneBuffer)
{
    String a;
    String b("");
    EXPECT_EQ(a.m_pStr, b.m_pStr);
    DynArray<String> strings;
    strings.Add(String("x"));
    DynArray<DynArray<int>> nested;
    nested.AddNew()->Add(3);
    CBlockPool<int> pool;
    pool.Init(10, 0);
    pool.Free(pool.Allocate(3), 3);
    CLinkedList<int*> list;
    list.RemoveAt(list.AddTail(nullptr));
    CMemoryStream stream;
    stream.SetSize(4);
    EXPECT_EQ(4u, stream.Write("abcd", 4));
}
