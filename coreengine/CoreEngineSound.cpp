#include "coreengine/CoreEngineSound.h"

#include "coreengine/Graphics/GraphicsDevice.h"

namespace
{
std::string WithGraphicsState(const char* step)
{
    return std::string(step) + (GetGraphicsDevice() ? " (graphics up)" : " (graphics down)");
}
} // namespace

int CSoundSystem::Initialize()
{
    m_bShuttingDown = false;
    Record("initialize");
    return 1;
}

void CSoundSystem::StopAllSounds(bool release)
{
    Record(release ? "stop and release" : "stop");
}

void CSoundSystem::BeginShutdown()
{
    m_bShuttingDown = true;
    Record("shutting down");
}

void CSoundSystem::CloseAudioEngine()
{
    Record("close audio engine");
}

void CSoundSystem::Record(const char* step)
{
    m_Steps.push_back(WithGraphicsState(step));
}

void CSoundBank::Unload()
{
    if (m_pSystem)
        m_pSystem->Record("unload bank");
}
