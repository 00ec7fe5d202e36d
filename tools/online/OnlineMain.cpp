// re-online: looks at and edits what the local online service keeps under its root: accounts,
// friends, achievements, presence, cloud files, leaderboards and shared files. The root is the one the game
// uses (RE_ONLINE_ROOT, else the user's data folder), or --root.

#include "coreengine/FileIO/ZipCompress.h"
#include "coreengine/Templates/MemoryStream.h"
#include "platform/steam/LocalServiceConfig.h"
#include "platform/steam/OnlineStore.h"
#include "platform/steam/SteamTypes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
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

// A row of the command table: main matches name, checks the count of the words after it against
// nArguments and nMostArguments, and returns what run returns as the exit code.
struct TCommand
{
    const char* name;
    int nArguments;
    // Options and optional words may follow: at most this many arguments in all.
    int nMostArguments;
    const char* usage;
    std::function<int(COnlineStore&, const Arguments&)> run;
};

// Prints the reason and returns 1, so a command can end with return Fail(...) and pass the failing
// exit code on to main.
int Fail(const std::string& reason)
{
    std::fprintf(stderr, "re-online: %s\n", reason.c_str());
    return 1;
}

// The account the game logs on with (RE_ONLINE_USER, else the first account): the game makes it at its
// first log-on, so a fresh root may not hold it yet.
std::string gLogOnUser;

// The account of a name, or an error on stderr; the game's log-on account is made when missing.
bool FindUser(COnlineStore& store, const std::string& name, TOnlineUser& out)
{
    std::optional<TOnlineUser> user = store.FindUser(name);
    if (!user && name == gLogOnUser && (user = store.AddUser(name)))
        std::printf("made \"%s\", the account the game logs on with\n", name.c_str());
    // AddUser can fail too, so user may still be empty here. Then out stays untouched and the
    // message is already printed, which is why callers just return 1.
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

// Also the last step of the user add form, which passes one or two words. The country is handed to
// the store as given; US stands in when it is left out.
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
        // A friend id without an account is listed as ? rather than dropped or ending the list.
        const std::optional<TOnlineUser> other = store.FindUser(id);
        std::printf("%u %s\n", id, other ? other->name.c_str() : "?");
    }
    return 0;
}

// Serves befriend, friend and unfriend; the command table binds bAdd. Both names must resolve
// before the friendship is touched.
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
        // An achievement without an unlock time, 0 or below, keeps the dash in the time column.
        char when[32] = "-";
        if (achievement.unlockTime > 0)
        {
            const std::time_t time = static_cast<std::time_t>(achievement.unlockTime);
            // Times are printed in UTC, so the output does not depend on the machine's time zone.
            std::tm utc{};
            gmtime_r(&time, &utc);
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
        }
        std::printf("%s %s %s\n", achievement.apiName.c_str(), achievement.achieved ? "unlocked" : "locked",
                    when);
    }
    return 0;
}

// Serves unlock and lock; the table binds bUnlock. The store gets a list of one name and state
// pair, with the current time.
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

// The words are the account, the cloud name and the local file. The local file is read whole, in
// binary, before the cloud file is written.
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

// Copies a cloud file out. The output is opened only after the whole read succeeded, so a missing
// cloud file leaves an existing local file untouched.
int GetFile(COnlineStore& store, const Arguments& args)
{
    TOnlineUser user;
    if (!FindUser(store, args[0], user))
        return 1;
    const std::int64_t size = store.CloudFileSize(user.accountId, args[1]);
    // A negative size is treated as a missing file below; it is clamped here so that the vector is
    // not built with a huge length.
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

// The value after `option` in the arguments from `from` on, removing both; empty when absent.
std::string TakeOption(Arguments& args, const std::string& option)
{
    const auto found = std::find(args.begin(), args.end(), option);
    // An option as the last word has no value: it stays in args, so the caller's count check then
    // rejects the command.
    if (found == args.end() || found + 1 == args.end())
        return std::string();
    const std::string value = *(found + 1);
    args.erase(found, found + 2);
    return value;
}

std::string UpperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "user add NAME [--country CC]", the form the README's examples use.
int UserCommand(COnlineStore& store, const Arguments& given)
{
    Arguments args = given;
    const std::string country = TakeOption(args, "--country");
    if (args.size() != 2 || args[0] != "add")
        return Fail("usage: re-online user add NAME [--country CC]");
    // The country is upper-cased here, so --country fr becomes FR; without it AddUser gets one
    // word and applies its default.
    return AddUser(store, country.empty() ? Arguments{args[1]} : Arguments{args[1], UpperCase(country)});
}

std::string UserName(COnlineStore& store, std::uint32_t account)
{
    const std::optional<TOnlineUser> user = store.FindUser(account);
    return user ? user->name : "?";
}

// Unpacks two letters held low byte first: 0x5355 gives 0x55 U, then 0x53 S, so US. A zero low
// byte, as in 0, gives --. Seed packs them the same way.
std::string Country(std::int32_t packed)
{
    const char text[3] = {static_cast<char>(packed & 0xFF), static_cast<char>((packed >> 8) & 0xFF), 0};
    return text[0] ? std::string(text) : std::string("--");
}

void PrintEntry(COnlineStore& store, const TBoardEntry& entry)
{
    std::printf("%6d %-16s %10d", entry.rank, UserName(store, entry.accountId).c_str(), entry.score);
    std::printf(" details");
    for (std::int32_t detail : entry.details)
        std::printf(" %d", detail);
    // Five or more values are needed, since indices 3 and 4 are read.
    if (entry.details.size() > 4)
        std::printf(" country %s crc 0x%08X", Country(entry.details[3]).c_str(),
                    static_cast<unsigned>(entry.details[4]));
    // Both 0 and the invalid handle mean that no clip is attached.
    if (entry.ugc != 0 && entry.ugc != k_UGCHandleInvalid)
        std::printf(" clip %016llX", static_cast<unsigned long long>(entry.ugc));
    std::printf("\n");
}

// "board NAME [--around USER | --friends USER]": the first 100 rows, the ten around the user's, or
// the user's and the friends'.
int ShowBoard(COnlineStore& store, const Arguments& given)
{
    Arguments args = given;
    const std::string around = TakeOption(args, "--around");
    const std::string friends = TakeOption(args, "--friends");
    if (args.size() != 1)
        return Fail("usage: re-online board NAME [--around USER | --friends USER]");
    const std::optional<TOnlineBoard> board = store.FindBoard(args[0]);
    if (!board)
        return Fail("no board \"" + args[0] + "\"");
    std::vector<TBoardEntry> rows;
    TOnlineUser user;
    if (!around.empty() || !friends.empty())
    {
        // --around wins if both are set, though main's limit of three words leaves room for one
        // option with its value.
        if (!FindUser(store, around.empty() ? friends : around, user))
            return 1;
        // Offsets -4 to 5 span ten places: four above the user, the user's own and five below.
        rows = around.empty() ? store.ListFriendEntries(board->boardId, user.accountId)
                              : store.ListEntriesAround(board->boardId, user.accountId, -4, 5);
    }
    else
        rows = store.ListEntries(board->boardId, 1, 100);
    std::printf("%s: %lld entries\n", board->name.c_str(),
                static_cast<long long>(store.CountEntries(board->boardId)));
    for (const TBoardEntry& entry : rows)
        PrintEntry(store, entry);
    return 0;
}

// "seed BOARD COUNT [--clip FILE]": COUNT players "Seed1".. with scores from COUNT x 100 down, each
// entry with a date, a country and, with --clip, the clip file shared compressed as the game shares
// its clips.
int Seed(COnlineStore& store, const Arguments& given)
{
    Arguments args = given;
    const std::string clipFile = TakeOption(args, "--clip");
    // atoi gives 0 for text that is no number, so a wrong word count, a bad number and a negative
    // one all end in the usage line.
    const int count = args.size() == 2 ? std::atoi(args[1].c_str()) : 0;
    if (count <= 0)
        return Fail("usage: re-online seed BOARD COUNT [--clip FILE]");
    // Compressed once before the loop; the same bytes go to every player. Empty means no clip.
    std::string compressed;
    if (!clipFile.empty())
    {
        std::ifstream in(clipFile, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        CMemoryStream raw;
        CMemoryStream packed;
        // A file that cannot be opened also reads as no bytes, so this check covers both cases.
        if (bytes.empty() || !raw.SetSize(bytes.size()))
            return Fail("cannot read " + clipFile);
        std::memcpy(raw.GetData(), bytes.data(), bytes.size());
        if (!ZipCompress(packed, raw))
            return Fail("cannot compress " + clipFile);
        compressed.assign(reinterpret_cast<const char*>(packed.GetData()), packed.GetSize());
    }
    const std::optional<TOnlineBoard> board = store.FindOrCreateBoard(args[0], 2, 1);
    if (!board)
        return Fail("cannot make the board \"" + args[0] + "\"");
    const std::int64_t now = std::time(nullptr);
    for (int i = 1; i <= count; ++i)
    {
        const std::string name = "Seed" + std::to_string(i);
        std::optional<TOnlineUser> user = store.FindUser(name);
        // Players left from an earlier run are reused with the country they have; new ones
        // alternate, odd numbers US and even ones FR.
        if (!user)
            user = store.AddUser(name, i % 2 ? "US" : "FR");
        if (!user)
            return Fail("cannot make the player " + name);
        // Packed low byte first to suit Country: US becomes 0x55 | 0x53 << 8, which is 0x5355.
        const std::int32_t country = user->country[0] | user->country[1] << 8;
        // The country has to stay at index 3, where PrintEntry looks for it; the 0 after it is
        // printed as the crc.
        const std::vector<std::int32_t> details = {i,  i % 10, static_cast<std::int32_t>(now), country, 0, 0,
                                                   -1, -1};
        // With COUNT 3 the scores are 300, 200 and 100, so Seed1 has the highest.
        if (!store.UploadScore(board->boardId, user->accountId, (count - i + 1) * 100, details, true))
            return Fail("cannot post the score of " + name);
        if (compressed.empty())
            continue;
        const std::string cloudName = args[0] + " seed";
        std::optional<TSharedFile> shared;
        // Order matters: the file must exist before it can be shared, and sharing yields the
        // handle to attach. The || chain stops at the first failure, so shared is set whenever its
        // handle is read.
        if (!store.WriteCloudFile(user->accountId, cloudName, compressed.data(),
                                  static_cast<std::int64_t>(compressed.size())) ||
            !(shared = store.ShareCloudFile(user->accountId, cloudName, now)) ||
            !store.AttachFile(board->boardId, user->accountId, shared->handle))
            return Fail("cannot share the clip of " + name);
    }
    std::printf("%s: %d players seeded\n", board->name.c_str(), count);
    return 0;
}

// "clips": every shared file, oldest first.
int ListClips(COnlineStore& store, const Arguments&)
{
    // The handle has the same 16 hex digits as the clip column of board, so the two listings can
    // be matched.
    for (const TSharedFile& file : store.ListSharedFiles())
        std::printf("%016llX %-16s %10lld %s\n", static_cast<unsigned long long>(file.handle),
                    UserName(store, file.ownerId).c_str(), static_cast<long long>(file.size),
                    file.name.c_str());
    return 0;
}

// The table that main searches and PrintUsage lists. The word counts leave out the command name
// but include options and their values: user takes 2 words for add and a name, 4 with --country
// CC. std::bind fixes the flag of the shared functions, so those rows fit the two-argument run.
const std::vector<TCommand>& Commands()
{
    using namespace std::placeholders;
    static const std::vector<TCommand> commands = {
        {"users", 0, 0, "users", ListUsers},
        {"add-user", 1, 2, "add-user NAME [COUNTRY]", AddUser},
        {"user", 2, 4, "user add NAME [--country CC]", UserCommand},
        {"remove-user", 1, 1, "remove-user NAME", RemoveUser},
        {"country", 2, 2, "country NAME CC", SetCountry},
        {"friends", 1, 1, "friends NAME", ListFriends},
        {"befriend", 2, 2, "befriend NAME OTHER", std::bind(Befriend, _1, _2, true)},
        {"friend", 2, 2, "friend NAME OTHER (as befriend)", std::bind(Befriend, _1, _2, true)},
        {"unfriend", 2, 2, "unfriend NAME OTHER", std::bind(Befriend, _1, _2, false)},
        {"achievements", 1, 1, "achievements NAME", ListAchievements},
        {"unlock", 2, 2, "unlock NAME API_NAME", std::bind(ChangeAchievement, _1, _2, true)},
        {"lock", 2, 2, "lock NAME API_NAME", std::bind(ChangeAchievement, _1, _2, false)},
        {"presence", 1, 1, "presence NAME", ShowPresence},
        {"files", 1, 1, "files NAME", ListFiles},
        {"put", 3, 3, "put NAME CLOUD_FILE LOCAL_FILE", PutFile},
        {"get", 3, 3, "get NAME CLOUD_FILE LOCAL_FILE", GetFile},
        {"delete", 2, 2, "delete NAME CLOUD_FILE", DeleteFile},
        {"board", 1, 3, "board NAME [--around USER | --friends USER]", ShowBoard},
        {"seed", 2, 4, "seed BOARD COUNT [--clip FILE]", Seed},
        {"clips", 0, 0, "clips", ListClips},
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

// Settles the root, finds the command, checks its word count, opens the store and runs it. The
// exit code is 0 for success, 1 for a failure, and 2 when main itself prints a usage text for a
// wrong call.
int main(int argc, char** argv)
{
    Arguments args(argv + 1, argv + argc);
    TLocalServiceConfig config;
    std::string error;
    // --root counts only as the first word. The service configuration is then not read at all, so
    // config.user keeps its default.
    if (args.size() >= 2 && args[0] == "--root")
    {
        config.root = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    else if (!ReadLocalServiceConfig(config, error))
        return Fail(error);
    gLogOnUser = config.user;
    if (args.empty() || args[0] == "--help")
    {
        PrintUsage();
        // Help that was asked for is a success; a call without a command is a usage error.
        return args.empty() ? 2 : 0;
    }
    for (const TCommand& command : Commands())
    {
        if (args[0] != command.name)
            continue;
        const Arguments rest(args.begin() + 1, args.end());
        // Checked before the store is opened, so a call with a wrong word count does not touch the
        // data, and the functions can index args up to nArguments without a check.
        if (static_cast<int>(rest.size()) < command.nArguments ||
            static_cast<int>(rest.size()) > command.nMostArguments)
        {
            std::fprintf(stderr, "usage: re-online %s\n", command.usage);
            return 2;
        }
        COnlineStore store;
        if (!store.Open(config.root, false, error))
            return Fail(error);
        // A damaged database does not stop the command; the notice goes to stderr to keep it apart
        // from the listing on stdout.
        if (!store.GetDamagedDatabase().empty())
            std::fprintf(stderr, "re-online: the damaged database was moved aside to %s\n",
                         store.GetDamagedDatabase().c_str());
        return command.run(store, rest);
    }
    PrintUsage();
    return 2;
}
