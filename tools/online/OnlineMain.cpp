// re-online: looks at and edits what the local online service keeps under its root: accounts,
// friends, achievements, presence and cloud files. The root is the one the game uses (RE_ONLINE_ROOT,
// else the user's data folder), or --root.

#include "platform/steam/LocalServiceConfig.h"
#include "platform/steam/OnlineStore.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using Arguments = std::vector<std::string>;

struct TCommand
{
    const char* name;
    int nArguments;
    const char* usage;
    std::function<int(COnlineStore&, const Arguments&)> run;
};

int Fail(const std::string& reason)
{
    std::fprintf(stderr, "re-online: %s\n", reason.c_str());
    return 1;
}

// The account of a name, or an error on stderr.
bool FindUser(COnlineStore& store, const std::string& name, TOnlineUser& out)
{
    const std::optional<TOnlineUser> user = store.FindUser(name);
    if (!user)
    {
        Fail("no user \"" + name + "\"");
        return false;
    }
    out = *user;
    return true;
}

int ListUsers(COnlineStore& store, const Arguments&)
{
    for (const TOnlineUser& user : store.ListUsers())
        std::printf("%u %s %s friends %zu\n", user.accountId, user.name.c_str(), user.country.c_str(),
                    store.ListFriends(user.accountId).size());
    return 0;
}

int AddUser(COnlineStore& store, const Arguments& args)
{
    const std::string country = args.size() > 1 ? args[1] : "US";
    const std::optional<TOnlineUser> user = store.AddUser(args[0], country);
    if (!user)
        return Fail("cannot add \"" + args[0] + "\" (taken, or a bad name or country)");
    std::printf("%u %s %s\n", user->accountId, user->name.c_str(), user->country.c_str());
    return 0;
}

int RemoveUser(COnlineStore& store, const Arguments& args)
{
    TOnlineUser user;
    return FindUser(store, args[0], user) && store.RemoveUser(user.accountId) ? 0 : 1;
}

int SetCountry(COnlineStore& store, const Arguments& args)
{
    TOnlineUser user;
    if (!FindUser(store, args[0], user))
        return 1;
    return store.SetCountry(user.accountId, args[1]) ? 0 : Fail("a country is two upper-case letters");
}

int ListFriends(COnlineStore& store, const Arguments& args)
{
    TOnlineUser user;
    if (!FindUser(store, args[0], user))
        return 1;
    for (std::uint32_t id : store.ListFriends(user.accountId))
    {
        const std::optional<TOnlineUser> other = store.FindUser(id);
        std::printf("%u %s\n", id, other ? other->name.c_str() : "?");
    }
    return 0;
}

int Befriend(COnlineStore& store, const Arguments& args, bool bAdd)
{
    TOnlineUser a;
    TOnlineUser b;
    if (!FindUser(store, args[0], a) || !FindUser(store, args[1], b))
        return 1;
    const bool done =
        bAdd ? store.AddFriends(a.accountId, b.accountId) : store.RemoveFriends(a.accountId, b.accountId);
    return done ? 0 : Fail("the friendship cannot be changed");
}

int ListAchievements(COnlineStore& store, const Arguments& args)
{
    TOnlineUser user;
    if (!FindUser(store, args[0], user))
        return 1;
    for (const TOnlineAchievement& achievement : store.ListAchievements(user.accountId))
    {
        char when[32] = "-";
        if (achievement.unlockTime > 0)
        {
            const std::time_t time = static_cast<std::time_t>(achievement.unlockTime);
            std::tm utc{};
            gmtime_r(&time, &utc);
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
        }
        std::printf("%s %s %s\n", achievement.apiName.c_str(), achievement.achieved ? "unlocked" : "locked",
                    when);
    }
    return 0;
}

int ChangeAchievement(COnlineStore& store, const Arguments& args, bool bUnlock)
{
    TOnlineUser user;
    if (!FindUser(store, args[0], user))
        return 1;
    return store.StoreAchievements(user.accountId, {{args[1], bUnlock}}, std::time(nullptr))
               ? 0
               : Fail("not stored");
}

int ShowPresence(COnlineStore& store, const Arguments& args)
{
    TOnlineUser user;
    if (!FindUser(store, args[0], user))
        return 1;
    std::printf("status: %s\n", store.GetPresence(user.accountId, "status").c_str());
    return 0;
}

int ListFiles(COnlineStore& store, const Arguments& args)
{
    TOnlineUser user;
    if (!FindUser(store, args[0], user))
        return 1;
    std::printf("%s\n", store.CloudFolder(user.accountId).c_str());
    for (const TCloudFileInfo& file : store.ListCloudFiles(user.accountId))
        std::printf("%10lld %s\n", static_cast<long long>(file.size), file.name.c_str());
    return 0;
}

int PutFile(COnlineStore& store, const Arguments& args)
{
    TOnlineUser user;
    if (!FindUser(store, args[0], user))
        return 1;
    std::ifstream in(args[2], std::ios::binary);
    if (!in)
        return Fail("cannot read " + args[2]);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return store.WriteCloudFile(user.accountId, args[1], bytes.data(),
                                static_cast<std::int64_t>(bytes.size()))
               ? 0
               : Fail("cannot write the cloud file \"" + args[1] + "\"");
}

int GetFile(COnlineStore& store, const Arguments& args)
{
    TOnlineUser user;
    if (!FindUser(store, args[0], user))
        return 1;
    const std::int64_t size = store.CloudFileSize(user.accountId, args[1]);
    std::vector<char> bytes(static_cast<std::size_t>(size > 0 ? size : 0));
    if (size < 0 || store.ReadCloudFile(user.accountId, args[1], bytes.data(), size) != size)
        return Fail("no cloud file \"" + args[1] + "\"");
    std::ofstream out(args[2], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : Fail("cannot write " + args[2]);
}

int DeleteFile(COnlineStore& store, const Arguments& args)
{
    TOnlineUser user;
    if (!FindUser(store, args[0], user))
        return 1;
    return store.DeleteCloudFile(user.accountId, args[1]) ? 0 : Fail("no cloud file \"" + args[1] + "\"");
}

const std::vector<TCommand>& Commands()
{
    using namespace std::placeholders;
    static const std::vector<TCommand> commands = {
        {"users", 0, "users", ListUsers},
        {"add-user", 1, "add-user NAME [COUNTRY]", AddUser},
        {"remove-user", 1, "remove-user NAME", RemoveUser},
        {"country", 2, "country NAME CC", SetCountry},
        {"friends", 1, "friends NAME", ListFriends},
        {"befriend", 2, "befriend NAME OTHER", std::bind(Befriend, _1, _2, true)},
        {"unfriend", 2, "unfriend NAME OTHER", std::bind(Befriend, _1, _2, false)},
        {"achievements", 1, "achievements NAME", ListAchievements},
        {"unlock", 2, "unlock NAME API_NAME", std::bind(ChangeAchievement, _1, _2, true)},
        {"lock", 2, "lock NAME API_NAME", std::bind(ChangeAchievement, _1, _2, false)},
        {"presence", 1, "presence NAME", ShowPresence},
        {"files", 1, "files NAME", ListFiles},
        {"put", 3, "put NAME CLOUD_FILE LOCAL_FILE", PutFile},
        {"get", 3, "get NAME CLOUD_FILE LOCAL_FILE", GetFile},
        {"delete", 2, "delete NAME CLOUD_FILE", DeleteFile},
    };
    return commands;
}

void PrintUsage()
{
    std::printf("Usage: re-online [--root DIR] COMMAND ...\n\nCommands:\n");
    for (const TCommand& command : Commands())
        std::printf("  %s\n", command.usage);
    std::printf("\nThe root is RE_ONLINE_ROOT, else $XDG_DATA_HOME/RozarEzadeviz/online.\n");
}

} // namespace

int main(int argc, char** argv)
{
    Arguments args(argv + 1, argv + argc);
    TLocalServiceConfig config;
    std::string error;
    if (args.size() >= 2 && args[0] == "--root")
    {
        config.root = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    else if (!ReadLocalServiceConfig(config, error))
        return Fail(error);
    if (args.empty() || args[0] == "--help")
    {
        PrintUsage();
        return args.empty() ? 2 : 0;
    }
    for (const TCommand& command : Commands())
    {
        if (args[0] != command.name)
            continue;
        const Arguments rest(args.begin() + 1, args.end());
        const bool optional = std::strcmp(command.name, "add-user") == 0;
        if (static_cast<int>(rest.size()) != command.nArguments &&
            !(optional && static_cast<int>(rest.size()) == command.nArguments + 1))
        {
            std::fprintf(stderr, "usage: re-online %s\n", command.usage);
            return 2;
        }
        COnlineStore store;
        if (!store.Open(config.root, false, error))
            return Fail(error);
        if (!store.GetDamagedDatabase().empty())
            std::fprintf(stderr, "re-online: the damaged database was moved aside to %s\n",
                         store.GetDamagedDatabase().c_str());
        return command.run(store, rest);
    }
    PrintUsage();
    return 2;
}
