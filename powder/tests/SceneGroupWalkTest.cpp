#include "powder/Scene/GameScene.h"
#include "powder/tests/SceneFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A group without rules of its own that notes its measures ("+name") and its rules ("name") in a shared
// journal and, at its first rules, does what the case asks of the scene's list.
class ListChangingGroup : public CPowderGroup
{
public:
    ListChangingGroup(std::string name, std::vector<std::string>& journal)
        : m_Name(std::move(name)), m_Journal(journal)
    {
    }
    void UpdateMeasures() override { m_Journal.push_back("+" + m_Name); }
    void UpdateRules() override
    {
        m_Journal.push_back(m_Name);
        if (!m_OnUpdate)
            return;
        const std::function<void()> change = std::move(m_OnUpdate);
        m_OnUpdate = nullptr;
        change();
    }

    const std::string& Name() const { return m_Name; }

    std::function<void()> m_OnUpdate;

private:
    std::string m_Name;
    std::vector<std::string>& m_Journal;
};

// Four groups a, b, c, d in the scene's list, stepped without balls: only the groups' updates have
// anything to do.
class SceneGroupWalkTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene->m_bContactPasses = 0;
    }
    void TearDown() override
    {
        // The groups are the test's, not the pool's.
        Unlist();
        SceneTest::TearDown();
    }
    void ListFourGroups()
    {
        Unlist();
        journal.clear();
        for (ListChangingGroup& group : groups)
            scene->m_Groups.Add(&group);
    }
    void Unlist()
    {
        scene->m_Groups.Resize(0);
        scene->m_RemovedGroups.Resize(0);
    }
    ListChangingGroup& Group(char name)
    {
        return name == 'e' ? added : groups[static_cast<std::size_t>(name - 'a')];
    }
    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (const CPowderGroup* pGroup : scene->m_Groups)
            names.push_back(static_cast<const ListChangingGroup*>(pGroup)->Name());
        return names;
    }

    std::vector<std::string> journal;
    std::array<ListChangingGroup, 4> groups{ListChangingGroup("a", journal), ListChangingGroup("b", journal),
                                            ListChangingGroup("c", journal), ListChangingGroup("d", journal)};
    ListChangingGroup added{"e", journal};
};

// Every group listed when the step began has its measures taken before any group's rules run. A group's
// rules may take groups out of the scene or add one: every group listed when the walk began and still
// listed at its turn runs its rules once, in list order; a group added waits for the next step.
TEST_F(SceneGroupWalkTest, EachGroupListedAtTheStartAndStillThereAtItsTurnIsUpdatedOnce)
{
    struct Case
    {
        const char* pszChange;
        char changer;
        std::vector<char> removed;
        bool bAdds;
        std::vector<std::string> updated;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"removes itself", 'b', {'b'}, false, {"a", "b", "c", "d"}, {"a", "c", "d"}},
        {"removes the last group, itself", 'd', {'d'}, false, {"a", "b", "c", "d"}, {"a", "b", "c"}},
        {"removes a group already updated", 'c', {'a'}, false, {"a", "b", "c", "d"}, {"b", "c", "d"}},
        {"removes a group not yet updated", 'b', {'c'}, false, {"a", "b", "d"}, {"a", "b", "d"}},
        {"removes itself and the group after it", 'b', {'b', 'c'}, false, {"a", "b", "d"}, {"a", "d"}},
        {"adds a group", 'b', {}, true, {"a", "b", "c", "d"}, {"a", "b", "c", "d", "e"}},
        {"adds a group and removes itself", 'a', {'a'}, true, {"a", "b", "c", "d"}, {"b", "c", "d", "e"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszChange);
        ListFourGroups();
        Group(c.changer).m_OnUpdate = [&]
        {
            if (c.bAdds)
                scene->AddPowderGroup(&added);
            for (char name : c.removed)
                scene->RemovePowderGroup(&Group(name));
        };
        scene->StepPhysics(nullptr);
        std::vector<std::string> expected = {"+a", "+b", "+c", "+d"};
        expected.insert(expected.end(), c.updated.begin(), c.updated.end());
        EXPECT_EQ(expected, journal);
        EXPECT_EQ(c.left, ListedNames());
    }
}

} // namespace
