/*
 * Opens a file, reserves a header whose sizes are still open and hands the FILE to the caller, who
 * appends the samples before AudWavWriterClose completes the header.
 */
#include "audioengine/AudWavWriter.h"

#include "platform/xaudio2/WavFileFormat.h"

std::FILE* AudWavWriterOpen(const char* path, long* dataSizeOffset)
{
    if (!path || !dataSizeOffset)
        return nullptr;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return nullptr;
    if (!WriteWavHeader(file))
    {
        std::fclose(file);
        return nullptr;
    }
    *dataSizeOffset = kWavDataSizeOffset;
    return file;
}

int AudWavWriterClose(std::FILE* file, long dataSizeOffset)
{
    if (!file)
        return -1;
    // Has to come before fclose, as it writes through the open file; a failure here still lets the
    // close below run.
    const bool finished = FinishWavHeader(file, dataSizeOffset);
    const bool closed = std::fclose(file) == 0;
    return finished && closed ? 1 : -1;
}
