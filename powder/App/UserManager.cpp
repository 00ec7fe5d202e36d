#include "powder/App/UserManager.h"
#include "coreengine/Diagnostics/AbsentHook.h"

namespace
{
IUserManager* gUserManager = nullptr;
} // namespace

IUserManager* SetUserManager(IUserManager* pManager)
{
    IUserManager* previous = gUserManager;
    gUserManager = pManager;
    return previous;
}

IUserManager* GetUserManager()
{
    return InstalledOrReported(gUserManager, "IUserManager");
}

void DestroyUserManager()
{
    gUserManager = nullptr;
}

LBInfo FindLeaderboardInfo(int nPart, int nStage, int nEvent)
{
    if (gUserManager)
        return gUserManager->FindLeaderboardInfo(nPart, nStage, nEvent);
    return EventBoardRow(nPart, nStage, nEvent);
}
