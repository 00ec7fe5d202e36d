#pragma once

#include <cstring>
#include <string>
#include <vector>

// Command-line defaults of the physics benchmarks: a flag ("--name=value") joins the arguments unless
// the command line gives that flag already. Storage keeps the added text alive.
inline void AddDefaultFlag(std::vector<char*>& args, std::vector<std::string>& storage, const char* pszFlag)
{
    const std::size_t nName = std::strcspn(pszFlag, "=");
    for (const char* pArg : args)
    {
        if (std::strncmp(pArg, pszFlag, nName) == 0)
            return;
    }
    storage.emplace_back(pszFlag);
}

// The arguments with the defaults added; storage must outlive the returned pointers.
inline std::vector<char*> WithDefaultFlags(int argc, char** argv, std::vector<std::string>& storage,
                                           const std::vector<const char*>& defaults)
{
    std::vector<char*> args(argv, argv + argc);
    storage.reserve(defaults.size());
    for (const char* pszFlag : defaults)
        AddDefaultFlag(args, storage, pszFlag);
    for (std::string& flag : storage)
        args.push_back(flag.data());
    return args;
}
