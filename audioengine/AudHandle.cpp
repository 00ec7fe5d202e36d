/*
 * Controls one playing sound through a state, three atomic parameters, a callback and a sample
 * source. Changes to state, parameters and callback take the handle's mutex, while the queries
 * read the atomics without it. Position, readiness and format calls go straight to the source.
 * States are ordered, with finished and destroyed above stopped, so plain comparisons tell whether
 * a handle can still play.
 */
#include "audioengine/AudHandle.h"

#include "audioengine/AudMutex.h"
#include "audioengine/AudSampleSource.h"

namespace
{

// Checks and stores under one lock, so a finish or destroy made under the same mutex can't slip in
// between and be undone.
int MoveTo(AudHandle* handle, int state)
{
    AudLock lock(handle->mutex);
    if (handle->state.load() > kAudStateStopped)
        return -1;
    handle->state.store(state);
    return 1;
}

// Gives null for an unknown index, which the callers turn into -1.
std::atomic<float>* Param(AudHandle* handle, int index)
{
    switch (index)
    {
    case kAudParamPan:
        return &handle->pan;
    case kAudParamPitch:
        return &handle->pitch;
    case kAudParamGain:
        return &handle->gain;
    default:
        return nullptr;
    }
}

} // namespace

int AudHandleDestroy(AudHandle* handle)
{
    AudLock lock(handle->mutex);
    // Skips the check in MoveTo, so a finished handle can be destroyed too. This just marks the
    // handle; its memory and source are not freed here.
    handle->state.store(kAudStateDestroyed);
    return 1;
}

int AudHandlePlay(AudHandle* handle)
{
    return MoveTo(handle, kAudStatePlaying);
}

int AudHandleStop(AudHandle* handle)
{
    return MoveTo(handle, kAudStateStopped);
}

int AudHandleIsPlaying(const AudHandle* handle)
{
    return handle->state.load() == kAudStatePlaying ? 1 : 0;
}

int AudHandleIsStopped(const AudHandle* handle)
{
    return handle->state.load() == kAudStateStopped ? 1 : 0;
}

int AudHandleIsFinished(const AudHandle* handle)
{
    // Also true for a destroyed handle, as that state lies higher still.
    return handle->state.load() > kAudStateStopped ? 1 : 0;
}

int AudHandleIsDestroyed(const AudHandle* handle)
{
    return handle->state.load() > kAudStateFinished ? 1 : 0;
}

int AudHandleSetParam(AudHandle* handle, int index, float value)
{
    std::atomic<float>* param = Param(handle, index);
    if (!param)
        return -1;
    AudLock lock(handle->mutex);
    param->store(value);
    return 1;
}

int AudHandleGetParam(const AudHandle* handle, int index, float* value)
{
    // The cast lets both directions share Param; the value is only loaded here.
    const std::atomic<float>* param = Param(const_cast<AudHandle*>(handle), index);
    if (!param)
        return -1;
    // A null value is allowed and simply tests whether the index exists.
    if (value)
        *value = param->load();
    return 1;
}

int AudHandleSetParamInt(AudHandle*, int, std::int32_t)
{
    // The three parameters are all floats, so no index is valid here.
    return -1;
}

int AudHandleGetParamInt(const AudHandle*, int, std::int32_t*)
{
    return -1;
}

int AudHandleSetCallback(AudHandle* handle, AudHandleCallback callback, void* context)
{
    // Function and context change under one lock, so a reader holding it never sees a mismatched
    // pair.
    AudLock lock(handle->mutex);
    handle->callback = callback;
    handle->callbackContext = context;
    return 1;
}

std::int32_t AudHandleTell(AudHandle* handle, int which)
{
    if (which != 0 && which != 1)
        return -1;
    // Stays -1 if the source does not fill in a total.
    std::int32_t total = -1;
    const std::int32_t position = AudSampleSourceTell(handle->source, &total);
    return which == 0 ? position : total;
}

int AudHandleSeek(AudHandle* handle, std::int32_t frame)
{
    AudSampleSourceSeek(handle->source, frame);
    return 1;
}

int AudHandleReady(AudHandle* handle, std::int32_t frames)
{
    return AudSampleSourceReady(handle->source, frames);
}

void AudHandleGetFormat(const AudHandle* handle, AudFormat* format)
{
    AudSampleSourceGetFormat(handle->source, format);
}
