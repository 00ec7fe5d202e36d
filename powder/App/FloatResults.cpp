/*
 * Writes a text file of maths results for a fixed chain of input values. For each value the report
 * holds two blocks of scalar results, the source bits and then the vector routines, four lanes to
 * a line. CFloatReport formats the lines and borrows the open file, so the file must outlive it.
 * The bit patterns show differences that the rounded decimals hide.
 */
#include "coreengine/FileIO/DiskFile.h"
#include "coreengine/math/FastTrig.h"
#include "powder/App/GameManager.h"

#include <immintrin.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// The floating-point diagnostic: how this processor computes the library's and the engine's maths
// and the vector routines, value by value, as decimal numbers and as bit patterns, so that two
// machines' files can be compared when replays disagree.

namespace
{

constexpr int kValueCount = 100;
constexpr float kFirstValue = 0.0001f;

// Copying the bytes reads the pattern without breaking the aliasing rules; 1.0f gives 3F800000.
unsigned Bits(float value)
{
    unsigned bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class CFloatReport
{
public:
    explicit CFloatReport(CDiskFile& file) : m_File(file) {}

    void Line(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[512];
        va_list args;
        va_start(args, fmt);
        const int length = std::vsnprintf(text, sizeof(text), fmt, args);
        va_end(args);
        // vsnprintf returns the length the full text would have had, so a longer line is cut to
        // the 511 characters that are in the buffer.
        if (length > 0)
            m_File.Write(text, static_cast<unsigned>(
                                   length < static_cast<int>(sizeof(text)) ? length : sizeof(text) - 1));
    }

    // One routine's results: the value, then four results as numbers and as bits.
    void Block(float x, float a, float b, float c, float d)
    {
        Line("%f - %f %f %f %f\r\n", static_cast<double>(x), static_cast<double>(a), static_cast<double>(b),
             static_cast<double>(c), static_cast<double>(d));
        Line("%X - %X %X %X %X\r\n\r\n", Bits(x), Bits(a), Bits(b), Bits(c), Bits(d));
    }

    void Vector(const char* label, __m128 value)
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, value);
        Line("%s %X %X %X %X\r\n", label, Bits(lanes[0]), Bits(lanes[1]), Bits(lanes[2]), Bits(lanes[3]));
    }

private:
    CDiskFile& m_File;
};

// The instruction gives only an approximation, whose low bits may differ between processor makers;
// that is why it stands beside the exact root.
float ReciprocalSqrtEstimate(float x)
{
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
}

__m128 Splat(float value)
{
    return _mm_set1_ps(value);
}

// The length of (x, y) in every lane.
__m128 Length2(__m128 v)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return Splat(std::sqrt(lanes[0] * lanes[0] + lanes[1] * lanes[1]));
}

void WriteVectorRoutines(CFloatReport& report, float x)
{
    // _mm_set_ps takes the highest lane first, so the lanes in memory are x, x * x, 2x and 2 / x,
    // the same order as the SOURCE DATA line.
    const __m128 v = _mm_set_ps(2.0f / x, 2.0f * x, x * x, x);
    const __m128 one = Splat(1.0f);
    // Clears the sign bit, so the roots below take the absolute value of each lane.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    report.Vector("XMVectorReciprocal", _mm_div_ps(one, v));
    report.Vector("Vec2Len", Length2(v));
    report.Vector("fabs/ABS/MAX/MIN",
                  _mm_set_ps(std::fmin(x, x * x), std::fmax(x, x * x), std::fabs(-x), std::fabs(x)));
    // All four lanes are divided by the length of the first two only.
    report.Vector("Vec2Norm", _mm_div_ps(v, Length2(v)));
    report.Vector("XMVectorReciprocalEst", _mm_rcp_ps(v));
    report.Vector("XMVectorReciprocalSqrt", _mm_div_ps(one, _mm_sqrt_ps(_mm_and_ps(v, absMask))));
    report.Vector("XMVectorReciprocalSqrtEst", _mm_rsqrt_ps(_mm_and_ps(v, absMask)));
    report.Vector("XMVectorSqrt", _mm_sqrt_ps(_mm_and_ps(v, absMask)));
    // The root is estimated as v times the reciprocal root of v, without a division.
    report.Vector("XMVectorSqrtEst", _mm_mul_ps(v, _mm_rsqrt_ps(_mm_and_ps(v, absMask))));
    report.Vector("XMVector2ReciprocalLength", _mm_div_ps(one, Length2(v)));
    report.Vector("XMVector2ReciprocalLengthEst", _mm_rsqrt_ps(_mm_mul_ps(Length2(v), Length2(v))));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    report.Vector("XMVectorSinEst",
                  _mm_set_ps(FastSin(lanes[3]), FastSin(lanes[2]), FastSin(lanes[1]), FastSin(lanes[0])));
}

} // namespace

void CGameManager::WriteFloatResults()
{
    CDiskFile file;
    const String path = m_strRootFolder + "FloatRes.txt";
    if (!file.Open(path.c_str(), CDiskFile::kWrite))
        return;
    CFloatReport report(file);
    float x = kFirstValue;
    for (int block = 0; block < kValueCount; ++block)
    {
        report.Block(x, std::sin(x), std::cos(x), std::sqrt(x), 1.0f / std::sqrt(x));
        report.Block(x, FastSin(x), FastCos(x), std::sqrt(x), ReciprocalSqrtEstimate(x));
        report.Line("SOURCE DATA %X %X %X %X\r\n", Bits(x), Bits(x * x), Bits(2.0f * x), Bits(2.0f / x));
        WriteVectorRoutines(report, x);
        report.Line("\r\n * \r\n");
        // Even blocks double x and odd blocks add its squared fraction, which varies the low bits:
        // 0.0001 becomes 0.0002, then 0.00020004, then 0.00040008. Both steps belong to the
        // compared output, so changing them makes new files incomparable with older ones.
        if (block % 2 == 0)
            x = 2.0f * x;
        else
        {
            const float fraction = x - std::floor(x);
            x = x + fraction * fraction;
        }
    }
    file.Close();
}
