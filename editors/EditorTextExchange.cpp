/*
 * Hands a text to an outside program through a temporary file and takes back what that program
 * left in it. ExchangeTextWithEditor makes and writes the file, blocks in RunEditor until the
 * child has ended, then reads, deletes and cuts. Each way out of it goes through CutToUtf16Units,
 * so the caller gets repaired and length-limited UTF-8 even when nothing was edited.
 * IsWellFormedUtf8 uses the same decode and re-encode step, but only tells whether the bytes come
 * through it unchanged.
 */
#include "editors/EditorTextExchange.h"

#include "coreengine/Diagnostics/DebugLog.h"
#include "coreengine/Graphics/Font/TextCodec.h"
#include "powder/EditorFiles/EditorDataPath.h"
#include "powder/Overlays/TutorialElement.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern char** environ;

namespace
{
// "EditString-XXXXXX.txt", the X's made unique.
constexpr char kExchangeFilePattern[] = "EditString-XXXXXX.txt";
// Length of ".txt": mkstemps has to be told how many characters follow the X's.
constexpr int kExchangeFileSuffixLength = 4;
constexpr int kReplacementCharacter = 0xFFFD;
constexpr char kEditorVariable[] = "RE_TEXT_EDITOR";

bool RunEditor(const char* pszProgram, const std::string& path)
{
    std::string program = pszProgram;
    std::string file = path;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = 0;
    // The name is looked up through PATH and is not split, so a value with arguments in it would
    // be taken as one file name.
    if (posix_spawnp(&pid, pszProgram, nullptr, nullptr, argv, environ) != 0)
    {
        DebugLog("level editor: the text editor '%s' could not be started\n", pszProgram);
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait; without the retry the file would be read while it is still
    // being edited.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}
} // namespace

String CutToUtf16Units(const String& text, int nUnits)
{
    const std::string bytes = text.c_str();
    const auto* pBytes = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::string cut;
    std::size_t at = 0;
    int nUsed = 0;
    while (at < bytes.size())
    {
        int nCodePoint = DecodeTextCharacter(kTextEncodingUTF8, pBytes, bytes.size(), &at);
        std::uint8_t aEncoded[4] = {};
        int nLength = nCodePoint == kInvalidCodePoint ? -1 : EncodeUTF8(nCodePoint, aEncoded);
        if (nLength < 0)
        {
            nCodePoint = kReplacementCharacter;
            nLength = EncodeUTF8(nCodePoint, aEncoded);
        }
        // A character outside the basic plane takes two UTF-16 units.
        const int nCost = nCodePoint > 0xFFFF ? 2 : 1;
        // Tested before the append, so a character that no longer fits is dropped whole: with
        // nUnits 3, two emoji cost 2 each and only the first is kept.
        if (nUsed + nCost > nUnits)
            break;
        nUsed += nCost;
        cut.append(reinterpret_cast<const char*>(aEncoded), static_cast<std::size_t>(nLength));
    }
    return String(cut.c_str());
}

bool IsWellFormedUtf8(const std::string& text)
{
    const auto* pBytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t start = at;
        const int nCodePoint = DecodeTextCharacter(kTextEncodingUTF8, pBytes, text.size(), &at);
        std::uint8_t aEncoded[4] = {};
        const int nLength = nCodePoint == kInvalidCodePoint ? -1 : EncodeUTF8(nCodePoint, aEncoded);
        // The length is compared first, which also keeps the byte comparison inside aEncoded.
        if (nLength != static_cast<int>(at - start) ||
            text.compare(start, at - start, reinterpret_cast<const char*>(aEncoded), at - start) != 0)
            return false;
    }
    return true;
}

String ExchangeTextWithEditor(const String& text)
{
    const char* pszProgram = std::getenv(kEditorVariable);
    const std::string& root = GetEditorDataRoot();
    if (!pszProgram || !*pszProgram || root.empty())
        return CutToUtf16Units(text, kMaxTutorialTextLength);
    std::error_code error;
    // The error is not looked at here: without the folder mkstemps fails next, and that is logged.
    std::filesystem::create_directories(root, error);
    // A file of this exchange's own: two games editing at once never trade texts.
    std::string path = root + kExchangeFilePattern;
    const int fd = mkstemps(path.data(), kExchangeFileSuffixLength);
    if (fd < 0)
    {
        DebugLog("level editor: no exchange file could be made in %s\n", root.c_str());
        return CutToUtf16Units(text, kMaxTutorialTextLength);
    }
    close(fd);
    {
        // The inner scope closes the stream, and so flushes it, before the program opens the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text.c_str();
        if (!out)
        {
            DebugLog("level editor: %s could not be written\n", path.c_str());
            std::filesystem::remove(path, error);
            return CutToUtf16Units(text, kMaxTutorialTextLength);
        }
    }
    // Starts as the original text, which stays the result when the program cannot be started.
    std::string back = text.c_str();
    if (RunEditor(pszProgram, path))
    {
        std::ifstream in(path, std::ios::binary);
        back.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path, error);
    return CutToUtf16Units(String(back.c_str()), kMaxTutorialTextLength);
}
