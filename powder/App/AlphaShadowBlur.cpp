/*
 * Turns a picture with four bytes per pixel into a blurred grey shadow mask, in place. A
 * tent-shaped blur runs along the rows into a float buffer and then down the columns back into the
 * pixels. The row pass must be complete before the column pass starts, because each column reads
 * results from many rows. Both passes share one job record and run on the thread pool if it has
 * threads, otherwise directly.
 */
#include "powder/App/AlphaShadowBlur.h"

#include "coreengine/ThreadWork/ThreadWorkManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct TBlurJob
{
    std::uint8_t* pPixels;
    int width;
    int height;
    // Bytes from one row to the next, which may be more than 4 * width.
    int pitch;
    float radius;
    // The radius cut to whole pixels, which bounds the taps on either side.
    int reach;
    std::vector<float>* pRows;
};

// Weight of a tap k pixels away.
float Weight(int distance, float radius)
{
    // Falls linearly from 1 at the pixel itself to 0 at the radius: with radius 4, a tap 1 away
    // weighs 0.75.
    return 1.0f - static_cast<float>(std::abs(distance)) / radius;
}

// How much of a pixel casts shadow: its alpha, less a quarter of its brightness.
float Shadow(const std::uint8_t* p)
{
    const float b = static_cast<float>(p[0]);
    const float g = static_cast<float>(p[1]);
    const float r = static_cast<float>(p[2]);
    const float a = static_cast<float>(p[3]);
    // Opaque black gives 255, opaque white 0.75 * 255 = 191.25, and a fully transparent pixel 0
    // whatever its colour.
    return (1.0f - 0.25f * (r + g + b) / 765.0f * a / 255.0f) * a;
}

int BlurRows(std::uint32_t nStart, std::uint32_t nEnd, void* pUser)
{
    const TBlurJob& job = *static_cast<TBlurJob*>(pUser);
    for (auto y = static_cast<int>(nStart); y < static_cast<int>(nEnd); ++y)
    {
        const std::uint8_t* pRow = job.pPixels + static_cast<std::size_t>(y) * job.pitch;
        float* pOut = job.pRows->data() + static_cast<std::size_t>(y) * job.width;
        for (int x = 0; x < job.width; ++x)
        {
            float sum = 0.0f;
            float weights = 0.0f;
            // The taps end before x + reach (weight 0 there) or at the last column, which counts.
            const int kEnd = std::min(job.width, x + job.reach);
            for (int k = std::max(0, x - job.reach); k < kEnd; ++k)
            {
                const float q = Weight(k - x, job.radius);
                sum += Shadow(pRow + 4 * k) * q;
                weights += q;
            }
            // Dividing by the weights actually used keeps the edges from darkening where taps fall
            // outside the picture. The 255 brings the result to 0..1, and no taps at all gives 0.
            pOut[x] = weights > 0.0f ? sum / (weights * 255.0f) : 0.0f;
        }
    }
    return 0;
}

int BlurColumns(std::uint32_t nStart, std::uint32_t nEnd, void* pUser)
{
    const TBlurJob& job = *static_cast<TBlurJob*>(pUser);
    const float* pRows = job.pRows->data();
    for (auto x = static_cast<int>(nStart); x < static_cast<int>(nEnd); ++x)
    {
        for (int y = 0; y < job.height; ++y)
        {
            float sum = 0.0f;
            float weights = 0.0f;
            const int kEnd = std::min(job.height, y + job.reach);
            for (int k = std::max(0, y - job.reach); k < kEnd; ++k)
            {
                const float q = Weight(k - y, job.radius);
                // Reads the float buffer, never the pixels, so overwriting the picture below
                // cannot disturb later taps.
                sum += pRows[static_cast<std::size_t>(k) * job.width + x] * q;
                weights += q;
            }
            const float v = weights > 0.0f ? sum / weights * 255.0f : 0.0f;
            // Rounding in the division can push a full value slightly above 255, and converting an
            // out-of-range float to a byte is undefined.
            const auto byte = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
            std::uint8_t* p = job.pPixels + static_cast<std::size_t>(y) * job.pitch + 4 * x;
            p[0] = p[1] = p[2] = p[3] = byte;
        }
    }
    return 0;
}
} // namespace

void BlurAlphaIntoGreyMask(std::uint8_t* pPixels, int width, int height, int pitch, float radius)
{
    // Written as a negated comparison so that a NaN radius is turned away as well.
    if (!pPixels || width <= 0 || height <= 0 || !(radius > 0.0f))
        return;
    std::vector<float> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    TBlurJob job{pPixels, width, height, pitch, radius, static_cast<int>(radius), &rows};
    CThreadWorkManager& pool = GetThreadWorkManager();
    // Every row (then every column) is computed whole by one thread, so the split changes nothing.
    if (pool.GetNumThreads() > 0)
    {
        // Has to wait: the job and its buffer live on this stack frame, and the columns need every
        // row finished.
        pool.ParallelForWait(BlurRows, static_cast<std::uint32_t>(height), &job);
        pool.ParallelForWait(BlurColumns, static_cast<std::uint32_t>(width), &job);
        return;
    }
    BlurRows(0, static_cast<std::uint32_t>(height), &job);
    BlurColumns(0, static_cast<std::uint32_t>(width), &job);
}
