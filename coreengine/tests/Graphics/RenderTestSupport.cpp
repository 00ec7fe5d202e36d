/*
 * Sets up a device with two real effect files in its shader folder, and turns what tests write and
 * draw into plain vectors they can compare. The shaders are copied before the device is made, and
 * the shared line renderer is released before the device goes. Textures travel from pixel lists
 * through an image to a DDS file, while draw records and buffer contents are copied out, so the
 * results stay valid after the log is cleared or the buffer unlocked.
 */
#include "coreengine/tests/Graphics/RenderTestSupport.h"

#include "coreengine/Graphics/Render/LineRender.h"
#include "platform/d3dx9/TextureCodec/DdsWriter.h"

#include "SourceDir.h"
#include <cstring>
#include <filesystem>

namespace graphics_test
{

void RenderTest::SetUp()
{
    const std::filesystem::path shaders = m_Dir.Path() / "Data" / "Shaders";
    std::filesystem::create_directories(shaders);
    // copy_file throws when the source is missing or the copy already exists, so a wrong source
    // folder stops the test here.
    for (const char* effect : {"ablur.fx", "BasicEffect.fx"})
        std::filesystem::copy_file(std::filesystem::path(RE_SOURCE_DIR) / "content/Data/Shaders" / effect,
                                   shaders / effect);
    GraphicsDeviceTest::SetUp();
}

void RenderTest::TearDown()
{
    // The one wide-line renderer outlives every device: it lets go of this one's resources here.
    GetLineRender()->Release();
    GraphicsDeviceTest::TearDown();
}

std::vector<D3D9DrawRecord> RenderTest::Draws(D3D9LogKind kind) const
{
    std::vector<D3D9DrawRecord> draws;
    IDirect3DDevice9* device = D3DDevice();
    for (UINT i = 0; i < D3D9TestDrawLogSize(device); ++i)
    {
        const D3D9DrawRecord* record = D3D9TestDrawLogEntry(device, i);
        if (record->Kind == kind)
            draws.push_back(*record);
    }
    return draws;
}

void RenderTest::ClearDraws() const
{
    D3D9TestClearDrawLog(D3DDevice());
}

void RenderTest::WriteTexture(const std::string& relative, unsigned width, unsigned height,
                              const std::vector<std::uint32_t>& pixels)
{
    // One list of pixels is a texture with a single level.
    WriteTexture(relative, width, height, std::vector<std::vector<std::uint32_t>>{pixels});
}

void RenderTest::WriteTexture(const std::string& relative, unsigned width, unsigned height,
                              const std::vector<std::vector<std::uint32_t>>& levels)
{
    d3dxtex::TextureShape shape;
    shape.format = D3DFMT_A8R8G8B8;
    shape.width = width;
    shape.height = height;
    shape.mipLevels = static_cast<UINT>(levels.size());
    d3dxtex::TextureImage image;
    ASSERT_TRUE(d3dxtex::CreateTextureImage(shape, image).Ok());
    for (std::size_t k = 0; k < levels.size(); ++k)
    {
        // Each pixel takes four bytes, so a 4 x 2 level needs 8 pixels for 32 bytes. The check
        // keeps the copy below within both buffers; a failure returns before a file is written.
        ASSERT_EQ(levels[k].size() * 4, image.levels[k].bytes.size()) << "level " << k;
        std::memcpy(image.levels[k].bytes.data(), levels[k].data(), levels[k].size() * 4);
    }
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(d3dxtex::WriteDds(image, file).Ok());
    m_Dir.WriteFile(relative, std::string(file.begin(), file.end()));
}

void RenderTest::WriteTexture(const std::string& relative, unsigned width, unsigned height,
                              std::uint32_t colour)
{
    // Widened before multiplying, so the product is not cut to unsigned.
    WriteTexture(relative, width, height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, colour));
}

// Lock takes bytes, so `first` is multiplied by the vertex size. A null buffer or a failed lock
// gives an empty vector; check the size before indexing.
std::vector<TRenderVertex> ReadVertices(CWGraphicsVertexBuffer* pBuffer, unsigned count, unsigned first)
{
    std::vector<TRenderVertex> vertices(count);
    void* data = nullptr;
    const unsigned stride = sizeof(TRenderVertex);
    if (!pBuffer || !pBuffer->Lock(first * stride, count * stride, &data, D3DLOCK_READONLY))
        return {};
    std::memcpy(vertices.data(), data, count * sizeof(TRenderVertex));
    pBuffer->Unlock();
    return vertices;
}

std::vector<TRenderVertex> ReadUploadedVertices(const CRenderObject& object, unsigned count)
{
    return ReadVertices(object.GetVertexBuffer(), count, object.GetFirstVertex());
}

// Zero offset and zero size lock the whole buffer, so `count` must not exceed the indices it
// holds. They are read as 16-bit values.
std::vector<std::uint16_t> ReadIndices(CWGraphicsIndexBuffer* pBuffer, unsigned count)
{
    std::vector<std::uint16_t> indices(count);
    void* data = nullptr;
    if (!pBuffer || !pBuffer->Lock(0, 0, &data, D3DLOCK_READONLY))
        return {};
    std::memcpy(indices.data(), data, count * sizeof(std::uint16_t));
    pBuffer->Unlock();
    return indices;
}

} // namespace graphics_test
