/*
 * Checks the textures behind a playing video: their names, formats and pools, the bytes uploaded
 * to them, and what survives a device reset. The expected planes come from decoding the same
 * stream directly with the codec, and the actual ones from locking the textures the wrapper
 * exposes. A frame generally passes through Update, which decodes it at once or on the thread
 * pool, then Bind, which uploads it, and only then is it read. The pool and the asynchronous
 * switch are global, so the fixture puts both back after each test.
 */
#include "coreengine/FileIO/FileRequestLog.h"
#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/TextureHandle.h"
#include "coreengine/Graphics/Video/VideoWrapper_ZVI.h"
#include "coreengine/ThreadWork/ThreadWorkManager.h"
#include "coreengine/tests/Graphics/GraphicsDeviceFixture.h"
#include "testkit/TempDir.h"
#include "testkit/VideoTestClips.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using video_test::TClipSpec;

// A plane texture's texels row after row: two bytes each (first plane, second plane) in a two-channel
// texture, four (blue, green, red, alpha) in a four-channel one.
struct TTexels
{
    std::vector<std::uint8_t> bytes;
    std::size_t texelBytes = 0;
};

// Reads level 0 only. A null handle, a missing texture or a failed lock gives an empty result with
// texelBytes 0, which the helpers below rely on.
TTexels ReadTexels(CTextureHandle* handle)
{
    TTexels texels;
    CWGraphicsTexture* texture = handle ? handle->GetTexture() : nullptr;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (!texture || texture->GetLevelDesc(0, &desc) != S_OK || !texture->LockRect(0, &locked, nullptr, 0))
        return texels;
    // Any format other than A8R8G8B8 is taken to have two bytes a texel, so a new plane format
    // needs a case here.
    texels.texelBytes = desc.Format == D3DFMT_A8R8G8B8 ? 4 : 2;
    for (UINT y = 0; y < desc.Height; ++y)
    {
        // Rows are stepped by the locked pitch, which may be larger than the texels of a row, and
        // only the texels are copied.
        const auto* row =
            static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
        texels.bytes.insert(texels.bytes.end(), row, row + texels.texelBytes * desc.Width);
    }
    texture->UnlockRect(0);
    return texels;
}

enum class EPlane
{
    First,
    Second
};

// One plane of a two-plane texture: the first where a shader's .r reads it, the second where .a does.
std::vector<std::uint8_t> PlaneBytes(CTextureHandle* handle, EPlane plane)
{
    const TTexels texels = ReadTexels(handle);
    // A8R8G8B8 lies in memory as blue, green, red, alpha, so red is byte 2; in A8L8 the luminance
    // is byte 0.
    constexpr std::size_t kRed = 2;
    const std::size_t first = texels.texelBytes == 4 ? kRed : 0;
    // Alpha is the last byte in both formats: 1 of two or 3 of four. For an unreadable texture
    // there are no bytes, so the loop below ends before its first step whatever the offset is.
    const std::size_t offset = plane == EPlane::First ? first : texels.texelBytes - 1;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = offset; i < texels.bytes.size(); i += texels.texelBytes)
        bytes.push_back(texels.bytes[i]);
    return bytes;
}

// Whether every four-channel texel's blue and green repeat its red, so that .rgb reads as grey (as a
// two-channel texture's always does).
bool TexelsAreGrey(CTextureHandle* handle)
{
    const TTexels texels = ReadTexels(handle);
    // Two-channel texels skip the loop, because a luminance format already gives the same value
    // for red, green and blue.
    for (std::size_t i = 0; texels.texelBytes == 4 && i < texels.bytes.size(); i += 4)
    {
        const std::uint8_t* texel = texels.bytes.data() + i;
        if (texel[0] != texel[2] || texel[1] != texel[2])
            return false;
    }
    // An unreadable texture counts as not grey, so a failed lock cannot pass for success.
    return !texels.bytes.empty();
}

// D3DFMT_UNKNOWN stands for a missing handle or texture, so a comparison with a real format fails
// instead of crashing.
D3DFORMAT FormatOf(CTextureHandle* handle)
{
    D3DSURFACE_DESC desc{};
    if (!handle || !handle->GetTexture() || handle->GetTexture()->GetLevelDesc(0, &desc) != S_OK)
        return D3DFMT_UNKNOWN;
    return desc.Format;
}

// The planes the codec decodes for a frame, read straight from the stream.
struct TPlanes
{
    // From DecodePlanes, alpha is empty when the clip has no alpha plane; from Bound it is filled,
    // since the texture has an alpha channel either way.
    std::vector<std::uint8_t> luma, cb, cr, alpha;
};

// Uses a decoder of its own, independent of the wrapper's position and buffers, so it can serve as
// the reference for any frame.
TPlanes DecodePlanes(const std::vector<std::uint8_t>& stream, std::uint32_t frame)
{
    TVidDecoder* d = VidOpen(stream.data(), kVidMemorySource | kVidPrivateBuffers,
                             static_cast<std::uint32_t>(stream.size()));
    VidSeek(d, frame, 0);
    VidDecodeFrame(d);
    TVidFrame f{};
    VidGetFrame(d, &f);
    // Each row without the decoder's padding, as the textures hold it.
    const auto rows =
        [](const std::uint8_t* plane, std::uint32_t width, std::uint32_t height, std::uint32_t pitch)
    {
        std::vector<std::uint8_t> bytes;
        // A null plane, such as the alpha of a clip without one, yields an empty vector.
        for (std::uint32_t y = 0; plane && y < height; ++y)
            bytes.insert(bytes.end(), plane + std::size_t{y} * pitch, plane + std::size_t{y} * pitch + width);
        return bytes;
    };
    // The rows are copied out before VidClose, as the frame structure only points at the decoder's
    // planes.
    TPlanes p{rows(f.pLuma, f.nLumaWidth, f.nLumaHeight, f.nLumaPitch),
              rows(f.pCb, f.nChromaWidth, f.nChromaHeight, f.nChromaPitch),
              rows(f.pCr, f.nChromaWidth, f.nChromaHeight, f.nChromaPitch),
              rows(f.pAlpha, f.nLumaWidth, f.nLumaHeight, f.nLumaPitch)};
    VidClose(d);
    return p;
}

class VideoDeviceTest : public graphics_test::GraphicsDeviceTest
{
protected:
    // Runs after the test body, so the wrappers it held locally are already gone. The effect is
    // released and the pool stopped while the device still exists; the base class comes last.
    void TearDown() override
    {
        if (m_pEffect)
            m_pEffect->Release();
        gVideoAsyncDecode = 0;
        GetThreadWorkManager().Shutdown();
        GraphicsDeviceTest::TearDown();
    }

    std::unique_ptr<CVideoWrapper_ZVI>
    Open(const TClipSpec& layout, std::vector<std::uint8_t>* stream = nullptr, int bSampledOften = 0)
    {
        const std::string path = video_test::WriteClip("Data/Video", "Bars.zvd", layout);
        if (stream)
            *stream = video_test::EncodeClip(layout);
        auto wrapper = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
        // Has to come before Open, which creates the plane textures in the format this setting
        // selects.
        wrapper->SetSampledOften(bSampledOften);
        EXPECT_EQ(1, wrapper->Open("Bars.zvd", path.c_str(), 2, 0));
        return wrapper;
    }

    // Binds the planes to an effect, which uploads a decoded frame.
    void Bind(CVideoWrapper_ZVI& video)
    {
        if (!m_pEffect)
            m_pEffect = m_Device->GetEffect("Missing.fx");
        video.BindTextures(m_pEffect);
    }

    // Fetched by the first Bind, reused by later ones and released in TearDown.
    CBaseEffect* m_pEffect = nullptr;

    // The planes bound for drawing now.
    static TPlanes Bound(CVideoWrapper_ZVI& video)
    {
        // The read set is already a texture index, the first of its set, so the plane constants
        // are added to it directly.
        const std::uint32_t set = video.GetReadSet();
        CTextureHandle* lumaAlpha = video.GetPlaneTexture(set + CVideoWrapper_ZVI::kLumaAlpha);
        CTextureHandle* chroma = video.GetPlaneTexture(set + CVideoWrapper_ZVI::kChroma);
        return TPlanes{PlaneBytes(lumaAlpha, EPlane::First), PlaneBytes(chroma, EPlane::First),
                       PlaneBytes(chroma, EPlane::Second), PlaneBytes(lumaAlpha, EPlane::Second)};
    }
};

// Two channels a texel; four for a clip sampled often.
TEST_F(VideoDeviceTest, TexturesAreNamedSetsOfTwoPlaneTexturesStagedInSystemMemory)
{
    TClipSpec layout;
    layout.alpha = true;
    for (int often = 0; often < 2; ++often)
    {
        const D3DFORMAT format = often ? D3DFMT_A8R8G8B8 : D3DFMT_A8L8;
        auto video = Open(layout, nullptr, often);
        ASSERT_EQ(1, video->IsDoubleBuffered());
        // Double buffering means two sets of plane textures, numbered through: the name's suffix
        // is the index over both sets, and the index modulo kSetTextures tells which plane pair it
        // is.
        for (int i = 0; i < 2 * CVideoWrapper_ZVI::kSetTextures; ++i)
        {
            CTextureHandle* handle = video->GetPlaneTexture(i);
            ASSERT_NE(nullptr, handle) << i;
            String expected;
            expected.Format("ZVD_Bars.zvd_%d", i);
            EXPECT_STREQ(expected.c_str(), handle->GetFileName().c_str());
            D3DSURFACE_DESC desc{};
            handle->GetTexture()->GetLevelDesc(0, &desc);
            EXPECT_EQ(format, desc.Format) << often;
            EXPECT_EQ(D3DPOOL_DEFAULT, desc.Pool);
            const bool chroma = i % CVideoWrapper_ZVI::kSetTextures == CVideoWrapper_ZVI::kChroma;
            // Chroma is stored at half size both ways, so a 64 by 32 clip has 32 by 16 chroma
            // textures.
            EXPECT_EQ(chroma ? 32u : 64u, desc.Width);
            EXPECT_EQ(chroma ? 16u : 32u, desc.Height);
        }
        for (int i = 0; i < CVideoWrapper_ZVI::kSetTextures; ++i)
        {
            ASSERT_NE(nullptr, video->GetStagingTexture(i));
            EXPECT_EQ(D3DPOOL_SYSTEMMEM, video->GetStagingTexture(i)->GetTexture()->GetPool());
            EXPECT_EQ(format, FormatOf(video->GetStagingTexture(i))) << often;
        }
        EXPECT_EQ(1, m_Device->GetActiveVideoCount());
        // Taken while the video still holds its textures, so the difference after the reset counts
        // just what it gives back: four plane textures and two staging ones.
        const int cached = m_Device->GetTextureCacheSize();
        video.reset();
        EXPECT_EQ(0, m_Device->GetActiveVideoCount());
        EXPECT_EQ(cached + 6, m_Device->GetTextureCacheSize()); // all six go back to the cache
    }
}

// Each plane lands in its own channel, also where a row's width is not a whole number of the upload's
// sixteen-pixel steps (48 wide: chroma rows of 24), in two-channel and four-channel textures.
TEST_F(VideoDeviceTest, EachPlaneLandsInItsOwnChannelOfItsTexture)
{
    // Half-size chroma rows whole in sixteen-texel runs and not; a clip without alpha.
    struct TCase
    {
        std::uint32_t width;
        bool alpha;
        int often;
    };
    // Half-size chroma rows are 32, 24 and 40 texels wide for these clips: 32 is two runs of
    // sixteen, while 24 and 40 each leave eight over for the end of the row.
    for (const TCase c : {TCase{64u, true, 0}, TCase{48u, true, 0}, TCase{80u, false, 0}, TCase{64u, true, 1},
                          TCase{48u, true, 1}, TCase{80u, false, 1}})
    {
        TClipSpec layout;
        layout.alpha = c.alpha;
        layout.width = c.width;
        std::vector<std::uint8_t> stream;
        auto video = Open(layout, &stream, c.often);
        video->SetFrame(5);
        // Update(0) decodes frame 5 without moving the clock, and Bind uploads it; reading the
        // textures before both would show an older frame.
        video->Update(0);
        Bind(*video);
        const TPlanes expected = DecodePlanes(stream, 5);
        const TPlanes bound = Bound(*video);
        const std::string which = std::to_string(c.width) + (c.often ? " four channels" : " two channels");
        EXPECT_EQ(expected.luma, bound.luma) << which;
        EXPECT_EQ(expected.cb, bound.cb) << which;
        EXPECT_EQ(expected.cr, bound.cr) << which;
        // A clip without alpha must still draw opaque, so its alpha channel is expected to be 255
        // throughout.
        const std::vector<std::uint8_t> opaque(bound.luma.size(), 255);
        EXPECT_EQ(c.alpha ? expected.alpha : opaque, bound.alpha) << which;
        // Makes sure the two chroma planes differ in this clip, as otherwise swapped channels
        // would go unnoticed.
        EXPECT_NE(expected.cb, expected.cr) << which;
        // Rules out two empty planes comparing equal: for a width of 48 there must be 48 * 32 =
        // 1536 luma bytes.
        EXPECT_EQ(std::size_t{c.width} * 32u, bound.luma.size());
        const std::uint32_t set = video->GetReadSet();
        EXPECT_TRUE(TexelsAreGrey(video->GetPlaneTexture(set + CVideoWrapper_ZVI::kLumaAlpha))) << which;
        EXPECT_TRUE(TexelsAreGrey(video->GetPlaneTexture(set + CVideoWrapper_ZVI::kChroma))) << which;
    }
}

// Players take over how their source is sampled; a player made again from another source gets that
// one's textures, decoding on the pool.
TEST_F(VideoDeviceTest, APlayerKeepsItsPlanesAsItsSourceIsSampled)
{
    TClipSpec layout;
    layout.alpha = true;
    layout.frames = 12;
    ASSERT_EQ(1, GetThreadWorkManager().Initialize(128));
    gVideoAsyncDecode = 1;
    const std::string path = video_test::WriteClip("Data/Video", "Face.zvd", layout);
    const std::vector<std::uint8_t> stream = video_test::EncodeClip(layout);
    // Declared before the player, so the sources are destroyed after it.
    std::unique_ptr<CVideoWrapper_ZVI> sources[2];
    for (int often = 0; often < 2; ++often)
    {
        sources[often].reset(CVideoWrapper_ZVI::Create());
        ASSERT_EQ(1, sources[often]->Preload("Face.zvd", path.c_str()));
        // Setting this after Preload is early enough, because the player's textures take their
        // format when CreateInstance runs.
        sources[often]->SetSampledOften(often);
    }
    auto player = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
    // The same player goes from four channels to two and back, so textures kept from the previous
    // source would show up as a wrong format in either direction.
    for (const int often : {1, 0, 1})
    {
        player->CreateInstance(sources[often].get(), 0);
        const D3DFORMAT format = often ? D3DFMT_A8R8G8B8 : D3DFMT_A8L8;
        for (int i = 0; i < 2 * CVideoWrapper_ZVI::kSetTextures; ++i)
            EXPECT_EQ(format, FormatOf(player->GetPlaneTexture(i))) << often << " " << i;
        for (int i = 0; i < CVideoWrapper_ZVI::kSetTextures; ++i)
            EXPECT_EQ(format, FormatOf(player->GetStagingTexture(i))) << often << " " << i;
        for (int step = 0; step < 4; ++step)
            player->Update(1);
        Bind(*player);
        // The reference follows the frame the player reports, so the check is that the planes
        // match its clock even though the frame was decoded on the pool.
        const TPlanes decoded = DecodePlanes(stream, static_cast<std::uint32_t>(player->GetCurrentFrame()));
        const TPlanes bound = Bound(*player);
        EXPECT_EQ(decoded.luma, bound.luma) << often;
        EXPECT_EQ(decoded.alpha, bound.alpha) << often;
        EXPECT_EQ(decoded.cr, bound.cr) << often;
    }
}

TEST_F(VideoDeviceTest, TheSameFrameIsVisibleAgainAfterADeviceReset)
{
    TClipSpec layout;
    std::vector<std::uint8_t> stream;
    auto video = Open(layout, &stream);
    for (int i = 0; i < 7; ++i)
        video->Update(1);
    Bind(*video);
    const TPlanes before = Bound(*video);
    m_Device->OnLostDevice();
    EXPECT_EQ(1, m_Device->GetLostVideoCount());
    // The handle outlives the loss, but its default-pool texture is gone until the reset.
    EXPECT_EQ(nullptr, video->GetPlaneTexture(0)->GetTexture());
    ASSERT_EQ(1, m_Device->OnResetDevice());
    EXPECT_EQ(1, m_Device->GetActiveVideoCount());
    EXPECT_EQ(0, m_Device->GetLostVideoCount());
    // There is no Bind between the reset and this read, so the reset itself has to refill the
    // planes.
    const TPlanes after = Bound(*video);
    EXPECT_EQ(before.luma, after.luma);
    EXPECT_EQ(before.cr, after.cr);
    // A clip without an alpha plane is opaque in its luma texture's alpha.
    EXPECT_EQ(std::vector<std::uint8_t>(before.luma.size(), 255), after.alpha);
    EXPECT_EQ(0, video->OnResetDevice()); // not lost any more
}

TEST_F(VideoDeviceTest, AResetAsksForNoFileNamedAfterAPlane)
{
    TClipSpec layout;
    layout.alpha = true;
    auto video = Open(layout);
    Bind(*video);
    // Logging starts only once the clip is open and bound, so its own loading does not appear;
    // passing null afterwards ends it before the log is read.
    SetFileRequestLogPath("requests.txt");
    m_Device->OnLostDevice();
    ASSERT_EQ(1, m_Device->OnResetDevice());
    SetFileRequestLogPath(nullptr);
    EXPECT_EQ("", testkit::ReadWholeFile("requests.txt")) << "files asked for during the reset";
    EXPECT_NE(nullptr, video->GetPlaneTexture(CVideoWrapper_ZVI::kLumaAlpha)->GetTexture());
}

TEST_F(VideoDeviceTest, DecodingOnThePoolShowsWhatSynchronousDecodingShows)
{
    TClipSpec layout;
    layout.inter = true;
    layout.frames = 40;
    ASSERT_EQ(1, GetThreadWorkManager().Initialize(128));
    std::vector<TPlanes> shown[2];
    // The first pass decodes synchronously and the second on the pool, with the same steps and
    // jumps, so the two lists can be compared entry by entry.
    for (int async = 0; async < 2; ++async)
    {
        gVideoAsyncDecode = async;
        auto video = Open(layout);
        for (int step = 0; step < 70; ++step)
        {
            video->Update(1);
            // The jump falls between Update and Bind, so the clock moves while a pool job may
            // still be decoding. At step 13, for example, it goes to 13 % 7 * 0.1 = 0.6 s.
            if (step % 9 == 4)
                video->SetTime(static_cast<float>(step % 7) * 0.1f); // jumps seek
            Bind(*video);
            shown[async].push_back(Bound(*video));
        }
    }
    // Stops here on a mismatch, since the loop below indexes both lists by the first one's size.
    ASSERT_EQ(shown[0].size(), shown[1].size());
    for (std::size_t i = 0; i < shown[0].size(); ++i)
    {
        EXPECT_EQ(shown[0][i].luma, shown[1][i].luma) << i;
        EXPECT_EQ(shown[0][i].cb, shown[1][i].cb) << i;
    }
}

TEST_F(VideoDeviceTest, AJobThePoolRefusesDecodesAtOnce)
{
    ASSERT_EQ(1, GetThreadWorkManager().Initialize(128));
    gVideoAsyncDecode = 1;
    std::vector<std::uint8_t> stream;
    auto video = Open(TClipSpec{}, &stream);
    // Stopped only after the clip is open, with asynchronous decoding still switched on, so Update
    // does try the pool and has to fall back when it is refused.
    GetThreadWorkManager().StopThreads(); // the pool refuses jobs from now on
    video->Update(1);
    video->Update(1);        // frame 1
    video->WaitForDecode(0); // nothing to wait for
    Bind(*video);
    EXPECT_EQ(DecodePlanes(stream, 1).luma, Bound(*video).luma);
}

// Two players of one preloaded clip, one reaching a frame by advancing and the other by a jump, decoded
// on the pool: each says which frame of which clip its planes hold, and equal frames hold equal planes,
// so one binding can draw both.
TEST_F(VideoDeviceTest, PlayersOfOneClipSayWhichFrameTheirPlanesHold)
{
    TClipSpec layout;
    layout.inter = true;
    layout.alpha = true;
    layout.frames = 40;
    ASSERT_EQ(1, GetThreadWorkManager().Initialize(128));
    gVideoAsyncDecode = 1;
    const std::string path = video_test::WriteClip("Data/Video", "Shared.zvd", layout);
    const std::vector<std::uint8_t> stream = video_test::EncodeClip(layout);
    // Declared before its players, so it outlives them.
    auto source = std::unique_ptr<CVideoWrapper_ZVI>(CVideoWrapper_ZVI::Create());
    ASSERT_EQ(1, source->Preload("Shared.zvd", path.c_str()));
    TShownVideoFrame none;
    EXPECT_FALSE(source->GetShownFrame(&none)) << "a preloaded clip plays nothing itself";
    std::unique_ptr<CVideoWrapper> a(CreateVideoInstance(source.get()));
    std::unique_ptr<CVideoWrapper> b(CreateVideoInstance(source.get()));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    for (int i = 0; i < 14; ++i)
        a->Update(1);
    // The first player stepped through its frames; this one takes over its time in one jump, and
    // Update(0) decodes there without moving on.
    b->SetTime(a->GetTime());
    b->Update(0);
    TShownVideoFrame frameA;
    TShownVideoFrame frameB;
    ASSERT_TRUE(a->GetShownFrame(&frameA));
    ASSERT_TRUE(b->GetShownFrame(&frameB));
    EXPECT_EQ(a->GetCurrentFrame(), frameA.nFrame);
    // The clip is identified by the source block that players of one preloaded clip share.
    // Together with the frame number, this is what makes two shown frames equal.
    EXPECT_EQ(source->GetSourceBlock(), frameA.pClip);
    EXPECT_TRUE(frameA.IsSameFrameAs(frameB));
    ASSERT_EQ(2, frameA.nPlanes);
    EXPECT_NE(frameA.apPlanes[0], frameB.apPlanes[0]) << "each player has planes of its own";
    const TPlanes decoded = DecodePlanes(stream, static_cast<std::uint32_t>(frameA.nFrame));
    // Nothing was bound in this test, so the planes handed out by GetShownFrame must already hold
    // the frame.
    EXPECT_EQ(decoded.luma, PlaneBytes(frameA.apPlanes[CVideoWrapper_ZVI::kLumaAlpha], EPlane::First));
    EXPECT_EQ(decoded.luma, PlaneBytes(frameB.apPlanes[CVideoWrapper_ZVI::kLumaAlpha], EPlane::First));
    EXPECT_EQ(decoded.alpha, PlaneBytes(frameB.apPlanes[CVideoWrapper_ZVI::kLumaAlpha], EPlane::Second));
    EXPECT_EQ(decoded.cr, PlaneBytes(frameB.apPlanes[CVideoWrapper_ZVI::kChroma], EPlane::Second));
    // A frame on, the planes hold another frame.
    b->SetFrame(frameA.nFrame + 1);
    b->Update(0);
    ASSERT_TRUE(b->GetShownFrame(&frameB));
    EXPECT_EQ(frameA.nFrame + 1, frameB.nFrame);
    EXPECT_FALSE(frameA.IsSameFrameAs(frameB));
    EXPECT_EQ(DecodePlanes(stream, static_cast<std::uint32_t>(frameB.nFrame)).luma,
              PlaneBytes(frameB.apPlanes[CVideoWrapper_ZVI::kLumaAlpha], EPlane::First));
    // The same frame of another clip is another picture.
    auto other = Open(layout);
    other->SetTime(a->GetTime());
    other->Update(0);
    TShownVideoFrame frameOther;
    ASSERT_TRUE(other->GetShownFrame(&frameOther));
    EXPECT_EQ(frameA.nFrame, frameOther.nFrame);
    EXPECT_FALSE(frameA.IsSameFrameAs(frameOther));
}

} // namespace
