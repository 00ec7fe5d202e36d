/*
 * Renumbers by copying: files are sorted into numbered rounds and others, both kinds are copied
 * into a sibling folder, and renames then put that folder in the old one's place. Building comes
 * strictly before swapping, so a failed copy leaves the original folder untouched. The helpers
 * return false and put the reason in the shared `error` string, which ends the chain at the first
 * failure.
 */
#include "editors/RoundFolderSwap.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
// A round file's number, or 0 for any other name (case-insensitive, as the game looks files up).
int RoundNumberOfName(const std::string& name)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Prefix and extension take 9 characters, so a longer name has at least one character between
    // them: "Round12.XML" has 11, which leaves "12".
    if (lower.rfind("round", 0) != 0 || lower.size() <= 9 || lower.substr(lower.size() - 4) != ".xml")
        return 0;
    const std::string digits = lower.substr(5, lower.size() - 9);
    // Six digits at most keep stoi from overflowing and bound the table indexed by this number. A
    // name like "Round07.XML" counts as an ordinary file and keeps its name.
    if (digits.empty() || digits.size() > 6 || digits[0] == '0')
        return 0;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
    return std::stoi(digits);
}

bool Step(const TSwapFault& fail, const std::string& name, std::string& error)
{
    // An empty `fail` tests false, so without an injected fault each step goes ahead.
    if (fail && fail(name))
    {
        error = "cannot " + name + " (injected failure)";
        return false;
    }
    return true;
}

bool CopyInto(const fs::path& from, const fs::path& to, const TSwapFault& fail, std::string& error)
{
    if (!Step(fail, "copy " + from.filename().string(), error))
        return false;
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
    {
        error = "cannot copy " + from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool BuildNewFolder(const fs::path& folder, const fs::path& fresh, const std::vector<int>& oldNumbers,
                    const TSwapFault& fail, std::string& error)
{
    std::error_code ec;
    if (!Step(fail, "make the new folder", error))
        return false;
    if (!fs::create_directory(fresh, ec))
    {
        error = "cannot make " + fresh.string() + ": " + (ec ? ec.message() : "it exists");
        return false;
    }
    // The old folder's round files by number.
    std::vector<fs::path> rounds;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    {
        const std::string name = entry.path().filename().string();
        const int nNumber = RoundNumberOfName(name);
        if (nNumber > 0)
        {
            // Listing order is unspecified, so the table grows as higher numbers turn up; numbers
            // without a file stay as empty paths.
            if (rounds.size() < static_cast<std::size_t>(nNumber))
                rounds.resize(static_cast<std::size_t>(nNumber));
            rounds[static_cast<std::size_t>(nNumber - 1)] = entry.path();
        }
        else if (!CopyInto(entry.path(), fresh / name, fail, error))
            return false;
    }
    // A folder that cannot be opened yields an end iterator, so the loop is skipped and the error
    // is seen here.
    if (ec)
    {
        error = "cannot list " + folder.string() + ": " + ec.message();
        return false;
    }
    // With oldNumbers {1, 0, 2}, Round1 comes from old 1, Round2 gets no file and Round3 comes
    // from old 2. Old rounds not listed are dropped.
    for (std::size_t k = 0; k < oldNumbers.size(); ++k)
    {
        const int nOld = oldNumbers[k];
        if (nOld <= 0 || static_cast<std::size_t>(nOld) > rounds.size() || rounds[nOld - 1].empty())
            continue;
        if (!CopyInto(rounds[nOld - 1], fresh / RoundFileName(static_cast<int>(k) + 1), fail, error))
            return false;
    }
    return true;
}

// Exchanges the two folders in one rename where the system can; else old aside, new in, old gone.
bool SwapIn(const fs::path& folder, const fs::path& fresh, const TSwapFault& fail, std::string& error)
{
    if (!Step(fail, "swap the folders", error))
        return false;
#ifdef RENAME_EXCHANGE
    // On success the old set lies under the fresh name; on failure the plain renames below take
    // over.
    if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0)
        return true;
#endif
    const fs::path aside = folder.string() + ".old";
    std::error_code ec;
    fs::rename(folder, aside, ec);
    if (ec)
    {
        error = "cannot move " + folder.string() + " aside: " + ec.message();
        return false;
    }
    fs::rename(fresh, folder, ec);
    if (ec)
    {
        std::error_code back;
        // Puts the old set back under its own name, since the folder is missing at this point.
        fs::rename(aside, folder, back);
        error = "cannot move the renumbered rounds into place: " + ec.message();
        return false;
    }
    // Leaves the old set where the exchange would, so the caller's one cleanup serves both ways.
    // The new set is already in place, so the result stays true.
    fs::rename(folder.string() + ".old", fresh, ec);
    return true;
}
} // namespace

std::string RoundFileName(int nNumber)
{
    return "Round" + std::to_string(nNumber) + ".XML";
}

bool RenumberRoundFiles(const fs::path& folder, const std::vector<int>& oldNumbers, std::string& error,
                        const TSwapFault& fail)
{
    const fs::path fresh = folder.string() + ".renumbering";
    std::error_code ec;
    // A leftover folder from an interrupted run would make create_directory return false.
    fs::remove_all(fresh, ec);
    const bool bDone =
        BuildNewFolder(folder, fresh, oldNumbers, fail, error) && SwapIn(folder, fresh, fail, error);
    // After a swap the old set is what lies at the new folder's name.
    fs::remove_all(fresh, ec);
    return bDone;
}
