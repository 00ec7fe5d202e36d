#include "editors/EditorTextExchange.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/Overlays/TutorialElement.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern char** environ;

namespace
{
constexpr char kExchangeFile[] = "EditString.txt";
constexpr char kEditorVariable[] = "RE_TEXT_EDITOR";

// The length of the UTF-8 sequence that starts with the byte (1 for a stray byte).
int SequenceLength(unsigned char c)
{
    if (c >= 0xF0)
        return 4;
    if (c >= 0xE0)
        return 3;
    if (c >= 0xC0)
        return 2;
    return 1;
}

bool RunEditor(const char* pszProgram, const std::string& path)
{
    std::string program = pszProgram;
    std::string file = path;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, pszProgram, nullptr, nullptr, argv, environ) != 0)
    {
        DebugLog("level editor: the text editor '%s' could not be started\n", pszProgram);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
    {
    }
    return true;
}
} // namespace

String CutToUtf16Units(const String& text, int nUnits)
{
    const std::string bytes = text.c_str();
    std::size_t at = 0;
    int nUsed = 0;
    while (at < bytes.size())
    {
        const int nLength = SequenceLength(static_cast<unsigned char>(bytes[at]));
        // Four UTF-8 bytes are one character outside the basic plane: two UTF-16 units.
        const int nCost = nLength == 4 ? 2 : 1;
        if (nUsed + nCost > nUnits || at + static_cast<std::size_t>(nLength) > bytes.size())
            break;
        nUsed += nCost;
        at += static_cast<std::size_t>(nLength);
    }
    return String(bytes.substr(0, at).c_str());
}

String ExchangeTextWithEditor(const String& text)
{
    const char* pszProgram = std::getenv(kEditorVariable);
    const std::string& root = GetEditorDataRoot();
    if (!pszProgram || !*pszProgram || root.empty())
        return CutToUtf16Units(text, kMaxTutorialTextLength);
    const std::string path = root + kExchangeFile;
    std::error_code error;
    std::filesystem::create_directories(root, error);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text.c_str();
        if (!out)
        {
            DebugLog("level editor: %s could not be written\n", path.c_str());
            return CutToUtf16Units(text, kMaxTutorialTextLength);
        }
    }
    if (!RunEditor(pszProgram, path))
        return CutToUtf16Units(text, kMaxTutorialTextLength);
    std::ifstream in(path, std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CutToUtf16Units(String(back.c_str()), kMaxTutorialTextLength);
}
