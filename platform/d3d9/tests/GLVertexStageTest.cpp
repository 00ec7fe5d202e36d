// The driver (llvmpipe) compiles a vertex stage for each layout it gives a vertex array's attributes.
// An array whose streams move between draws (a stream at a new offset, vertices streamed from memory)
// must keep the layout of its first draw: a second layout a few draws in is a compile in the middle
// of play. The driver's compiles are counted where it names its modules to LLVM: this program
// stands in front of LLVM for that one function (it exports its symbols for it).
#include "platform/d3d9/tests/GLDeviceFixture.h"

#include <atomic>
#include <cstring>

#include <dlfcn.h>

namespace
{
std::atomic<int> gVertexStages{0};
} // namespace

extern "C" void* LLVMModuleCreateWithNameInContext(const char* name, void* context);

extern "C" void* LLVMModuleCreateWithNameInContext(const char* name, void* context)
{
    using Create = void* (*)(const char*, void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "LLVMModuleCreateWithNameInContext"));
    if (name && std::strncmp(name, "draw_llvm_vs_variant", 20) == 0)
        ++gVertexStages;
    return next ? next(name, context) : nullptr;
}

namespace
{
using d3d9test::Ref;

struct WorldVertex
{
    float x, y, z;
    D3DCOLOR colour;
};

constexpr int kDraws = 12;
const WorldVertex kTriangles[kDraws + 2] = {
    {-1, 1, 0.5f, 0xFFFF0000u},  {1, 1, 0.5f, 0xFF00FF00u},   {-1, -1, 0.5f, 0xFF0000FFu},
    {1, -1, 0.5f, 0xFFFFFFFFu},  {-1, 1, 0.5f, 0xFFFF0000u},  {1, 1, 0.5f, 0xFF00FF00u},
    {-1, -1, 0.5f, 0xFF0000FFu}, {1, -1, 0.5f, 0xFFFFFFFFu},  {-1, 1, 0.5f, 0xFFFF0000u},
    {1, 1, 0.5f, 0xFF00FF00u},   {-1, -1, 0.5f, 0xFF0000FFu}, {1, -1, 0.5f, 0xFFFFFFFFu},
    {-1, 1, 0.5f, 0xFFFF0000u},  {1, 1, 0.5f, 0xFF00FF00u}};

const D3DVERTEXELEMENT9 kElements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                       D3DDECL_END()};

class GLVertexStages : public d3d9test::GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(D3D_OK, Device()->CreateVertexBuffer(sizeof(kTriangles), D3DUSAGE_WRITEONLY, 0,
                                                       D3DPOOL_DEFAULT, buffer_.Out(), nullptr));
        void* pLocked = nullptr;
        ASSERT_EQ(D3D_OK, buffer_->Lock(0, sizeof(kTriangles), &pLocked, 0));
        std::memcpy(pLocked, kTriangles, sizeof(kTriangles));
        ASSERT_EQ(D3D_OK, buffer_->Unlock());
    }

    Ref<IDirect3DVertexBuffer9> buffer_;
};

// The i-th draw of one triangle.
using DrawOne = HRESULT (*)(IDirect3DDevice9* device, IDirect3DVertexBuffer9* buffer, int i);

HRESULT DrawFromMovedStream(IDirect3DDevice9* device, IDirect3DVertexBuffer9* buffer, int i)
{
    const HRESULT hr =
        device->SetStreamSource(0, buffer, static_cast<UINT>(i) * sizeof(WorldVertex), sizeof(WorldVertex));
    return FAILED(hr) ? hr : device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
}

HRESULT DrawFromMemory(IDirect3DDevice9* device, IDirect3DVertexBuffer9*, int i)
{
    return device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &kTriangles[i], sizeof(WorldVertex));
}

class GLVertexStagesOf : public GLVertexStages, public ::testing::WithParamInterface<DrawOne>
{
};

INSTANTIATE_TEST_SUITE_P(Streams, GLVertexStagesOf, ::testing::Values(&DrawFromMovedStream, &DrawFromMemory),
                         [](const ::testing::TestParamInfo<DrawOne>& draw) {
                             return draw.param == &DrawFromMovedStream ? "MovedAlongItsBuffer"
                                                                       : "StreamedFromMemory";
                         });

TEST_P(GLVertexStagesOf, AnArrayWhoseStreamsMoveKeepsTheVertexStageOfItsFirstDraw)
{
    const DrawOne draw = GetParam();
    Ref<IDirect3DVertexDeclaration9> declaration;
    ASSERT_EQ(D3D_OK, Device()->CreateVertexDeclaration(kElements, declaration.Out()));
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration.Get()));
    const int nBefore = gVertexStages.load();
    ASSERT_EQ(D3D_OK, draw(Device(), buffer_.Get(), 0));
    const int nFirst = gVertexStages.load();
    if (nFirst == nBefore)
        GTEST_SKIP() << "the driver compiled no vertex stage with LLVM for the first draw";
    for (int i = 1; i < kDraws; ++i)
        ASSERT_EQ(D3D_OK, draw(Device(), buffer_.Get(), i));
    EXPECT_EQ(nFirst, gVertexStages.load()) << "vertex stages compiled after the array's first draw";
}

} // namespace
