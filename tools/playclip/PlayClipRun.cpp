/*
 * Records or replays a clip for one TPlayClipCommand and prints the state hash of each update, so
 * that two runs can be compared as text. RunPlayClip starts the worker pool if asked, then hands
 * over to one of four runs: a named event leads to the round pair, otherwise the map path and the
 * pool go to the scripted pair. Recordings pass through a CMemoryStream that WriteWhole puts on
 * disk. Failed recordings return kPlayClipUsage, failed replays kPlayClipRefused.
 */
#include "tools/playclip/PlayClipRun.h"

#include "coreengine/Templates/MemoryStream.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "powder/scenes/ClipScenario.h"
#include "powder/scenes/RoundClipRecording.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
constexpr std::uint32_t kPoolSlots = 64;
// A round settles well within a minute of play.
constexpr int kLongestRoundUpdates = 60 * 60;

// The worker pool of the physics update for the run; none for 0 workers.
class CRunPool
{
public:
    // Leaves the pool null both for 0 workers and for a failed start; RunPlayClip tells the two
    // apart by looking at nWorkers.
    explicit CRunPool(int nWorkers)
    {
        if (nWorkers <= 0)
            return;
        m_pPool = std::make_unique<CThreadWorkManager>();
        // The override is one more than the workers asked for: 4 workers set a count of 5.
        m_pPool->OverrideProcessorCount(static_cast<std::uint32_t>(nWorkers) + 1);
        if (!m_pPool->Initialize(kPoolSlots))
            m_pPool.reset();
    }
    // The body runs before the member is destroyed, so the manager still exists when it is shut
    // down. A pool that failed to start was reset and gets no Shutdown.
    ~CRunPool()
    {
        if (m_pPool)
            m_pPool->Shutdown();
    }
    CRunPool(const CRunPool&) = delete;
    CRunPool& operator=(const CRunPool&) = delete;
    CThreadWorkManager* Get() const { return m_pPool.get(); }

private:
    std::unique_ptr<CThreadWorkManager> m_pPool;
};

void PrintHashes(const std::vector<std::uint64_t>& hashes, std::ostream& out)
{
    // The longest line needs 51 bytes: 7 for "update ", up to 20 digits, 6 for " hash ", 16 hex
    // digits, the newline and the terminating null.
    char line[64];
    for (std::size_t i = 0; i < hashes.size(); ++i)
    {
        std::snprintf(line, sizeof line, "update %zu hash %016llx\n", i,
                      static_cast<unsigned long long>(hashes[i]));
        out << line;
    }
}

void PrintPlay(const TClipPlayResult& result, std::ostream& out)
{
    PrintHashes(result.hashes, out);
    out << "draws " << result.nDrawCount << "\n";
}

bool WriteWhole(const std::string& path, const CMemoryStream& stream, std::ostream& err)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(stream.GetData()),
                   static_cast<std::streamsize>(stream.GetSize()));
        file.close();
        // The state is tested after close() because buffered bytes may be written only then; the
        // same test also catches a failed open or write.
        if (!file)
        {
            err << "re-playclip: cannot write " << temporary << "\n";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        err << "re-playclip: cannot rename " << temporary << " to " << path << "\n";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// An empty file counts as read and gives no bytes; judging the content is left to ReplayClipBytes.
bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes, std::ostream& err)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        err << "re-playclip: cannot open " << path << "\n";
        return false;
    }
    const std::vector<char> chars((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    bytes.assign(chars.begin(), chars.end());
    return true;
}

int Record(const TPlayClipCommand& command, CThreadWorkManager* pPool, std::ostream& out, std::ostream& err)
{
    TClipScenarioOptions options;
    options.mapPath = command.mapPath;
    options.pPool = pPool;
    TClipPlayResult result;
    std::string error;
    std::unique_ptr<CEventRecorder> pClip = RecordScriptedPlay(options, result, error);
    if (!pClip)
    {
        err << "re-playclip: " << error;
        return kPlayClipUsage;
    }
    PrintPlay(result, out);
    for (const std::string& note : result.notes)
        out << "# " << note << "\n";
    CMemoryStream stream;
    pClip->Serialize(stream);
    // An empty stream is treated as a failed recording, and the file at clipPath stays as it was.
    if (stream.GetSize() == 0 || !WriteWhole(command.clipPath, stream, err))
        return kPlayClipUsage;
    out << "events " << pClip->GetEventCount() << "\n";
    return kPlayClipOk;
}

// Carries over the event path only; the other options keep the defaults of THeadlessLevelOptions.
THeadlessLevelOptions RoundOptions(const TPlayClipCommand& command)
{
    THeadlessLevelOptions options;
    options.eventPath = command.event;
    return options;
}

int RecordRound(const TPlayClipCommand& command, std::ostream& out, std::ostream& err)
{
    TRoundClipRecording recording;
    std::string error;
    if (!RecordFirstRoundClip(RoundOptions(command), kLongestRoundUpdates, recording, error))
    {
        err << "re-playclip: " << error << "\n";
        return kPlayClipUsage;
    }
    PrintHashes(recording.hashes, out);
    CMemoryStream stream;
    // The stream needs its full size first, because std::copy writes straight into its buffer and
    // cannot grow it.
    if (!stream.SetSize(recording.bytes.size()))
        return kPlayClipUsage;
    std::copy(recording.bytes.begin(), recording.bytes.end(), stream.GetData());
    if (!WriteWhole(command.clipPath, stream, err))
        return kPlayClipUsage;
    out << "bytes " << recording.bytes.size() << "\n";
    return kPlayClipOk;
}

// A desync is reported in the output but still ends with kPlayClipOk, so a caller has to read the
// last line; kPlayClipRefused means that ReplayFirstRoundClip itself failed.
int ReplayRound(const TPlayClipCommand& command, std::ostream& out, std::ostream& err)
{
    TRoundClipReplay replay;
    std::string error;
    if (!ReplayFirstRoundClip(RoundOptions(command), command.nUpdates, replay, error))
    {
        err << "re-playclip: " << error << "\n";
        return kPlayClipRefused;
    }
    PrintHashes(replay.hashes, out);
    out << "desync " << replay.bDesync << "\n";
    return kPlayClipOk;
}

int Replay(const TPlayClipCommand& command, CThreadWorkManager* pPool, std::ostream& out, std::ostream& err)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWhole(command.clipPath, bytes, err))
        return kPlayClipRefused;
    TClipScenarioOptions options;
    options.mapPath = command.mapPath;
    options.pPool = pPool;
    TClipPlayResult result;
    std::string error;
    if (!ReplayClipBytes(options, bytes, result, error))
    {
        err << "re-playclip: " << command.clipPath << " refused: " << error << "\n";
        return kPlayClipRefused;
    }
    PrintPlay(result, out);
    out << "desync " << result.bDesync << "\n";
    return kPlayClipOk;
}
} // namespace

int RunPlayClip(const TPlayClipCommand& command, std::ostream& out, std::ostream& err)
{
    // Lives until RunPlayClip returns, so the pointer from Get() stays valid for the whole run and
    // the pool is shut down on each way out.
    CRunPool pool(command.nWorkers);
    if (command.nWorkers > 0 && !pool.Get())
    {
        err << "re-playclip: the worker pool does not start\n";
        return kPlayClipUsage;
    }
    if (!command.event.empty())
        return command.mode == TPlayClipCommand::kRecord ? RecordRound(command, out, err)
                                                         : ReplayRound(command, out, err);
    if (command.mode == TPlayClipCommand::kRecord)
        return Record(command, pool.Get(), out, err);
    return Replay(command, pool.Get(), out, err);
}
