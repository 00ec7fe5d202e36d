// Skinned 2D meshes: binding vertices to the bones near them, and following the bones as they move.
// The last test bends a strip by its bones on OpenGL and reads the picture back; RE_TEST_SCREENSHOTS
// keeps it as "skinned-mesh.png".

#include "coreengine/Graphics/GraphicsDevice.h"
#include "coreengine/Graphics/Screen/BackBufferPicture.h"
#include "coreengine/Graphics/WindowDesc.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DXMatrixFunctions.h"
#include "powder/Effects/SkinnedMesh2D.h"
#include "testkit/Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

LRESULT NoWindowProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

struct DeleteMesh
{
    void operator()(CSkinnedMesh2D* pMesh) const { delete pMesh; }
};
using MeshPtr = std::unique_ptr<CSkinnedMesh2D, DeleteMesh>;

constexpr unsigned kScreenWidth = 320;
constexpr unsigned kScreenHeight = 180;

class SkinnedMeshTest : public ::testing::Test
{
protected:
    void StartDevice(D3D9Backend backend)
    {
        SetD3D9Backend(backend);
        m_pDevice = std::make_unique<CGraphicsDevice>();
        m_pDevice->SetContentFolders("Data/Shaders/", "Data/Textures/");
        TWindowDesc desc;
        desc.pfnWndProc = NoWindowProcedure;
        desc.nWidth = kScreenWidth;
        desc.nHeight = kScreenHeight;
        ASSERT_EQ(1, m_pDevice->Initialize(&desc));
    }
    void SetUp() override { StartDevice(D3D9Backend::Null); }
    void TearDown() override
    {
        m_pMesh.reset();
        m_pDevice.reset();
        SetD3D9Backend(D3D9Backend::Null);
    }

    // A strip of columns x 3 vertices from (0, -20) to (width, 20).
    CSkinnedMesh2D& Strip(unsigned nColumns, float fWidth)
    {
        m_pMesh.reset(new CSkinnedMesh2D());
        EXPECT_EQ(1, m_pMesh->CreateGrid(nColumns, 3, D3DXVECTOR3(fWidth * 0.5f, 0.0f, 0.0f),
                                         D3DXVECTOR3(fWidth * 0.5f, 0.0f, 0.0f),
                                         D3DXVECTOR3(0.0f, 20.0f, 0.0f)));
        return *m_pMesh;
    }
    static void SetBone(SkinBone2D& bone, float x, float y, float fAngle, float fLength, float fRadius)
    {
        bone.fOriginX = x;
        bone.fOriginY = y;
        bone.fDirectionX = std::cos(fAngle);
        bone.fDirectionY = std::sin(fAngle);
        bone.fLength = fLength;
        bone.fRadius = fRadius;
    }
    // The rest positions of every vertex.
    std::vector<D3DXVECTOR2> Positions() const
    {
        std::vector<D3DXVECTOR2> positions;
        for (unsigned v = 0; v < m_pMesh->GetVertexCount(); ++v)
            positions.emplace_back(m_pMesh->GetVertices()[v].x, m_pMesh->GetVertices()[v].y);
        return positions;
    }

    std::unique_ptr<CGraphicsDevice> m_pDevice;
    MeshPtr m_pMesh;
};

TEST_F(SkinnedMeshTest, BonesAsBoundGiveEveryVertexItsRestPositionBack)
{
    CSkinnedMesh2D& mesh = Strip(11, 200.0f);
    mesh.SetBoneCount(2);
    SetBone(mesh.Bone(0), 0.0f, 0.0f, 0.0f, 100.0f, 5.0f);
    SetBone(mesh.Bone(1), 100.0f, 0.0f, 0.0f, 100.0f, 5.0f);
    const std::vector<D3DXVECTOR2> rest = Positions();
    mesh.BindSkin();
    mesh.Deform();
    const std::vector<D3DXVECTOR2> moved = Positions();
    for (std::size_t v = 0; v < rest.size(); ++v)
    {
        EXPECT_NEAR(rest[v].x, moved[v].x, 1e-4f) << v;
        EXPECT_NEAR(rest[v].y, moved[v].y, 1e-5f) << v;
        EXPECT_FLOAT_EQ(-1.0f, mesh.GetVertices()[v].nz);
    }
}

TEST_F(SkinnedMeshTest, ABoneTurnedAQuarterCarriesItsVerticesRigidly)
{
    CSkinnedMesh2D& mesh = Strip(5, 100.0f);
    mesh.SetBoneCount(1);
    SetBone(mesh.Bone(0), 0.0f, 0.0f, 0.0f, 100.0f, 10.0f);
    const std::vector<D3DXVECTOR2> rest = Positions();
    mesh.BindSkin();
    SetBone(mesh.Bone(0), 0.0f, 0.0f, static_cast<float>(M_PI / 2), 100.0f, 10.0f);
    mesh.Deform();
    const std::vector<D3DXVECTOR2> moved = Positions();
    for (std::size_t v = 0; v < rest.size(); ++v)
    {
        EXPECT_NEAR(-rest[v].y, moved[v].x, 1e-4f) << v;
        EXPECT_NEAR(rest[v].x, moved[v].y, 1e-4f) << v;
    }
}

TEST_F(SkinnedMeshTest, AVertexBetweenTwoBonesBlendsThemAndOneOutOfReachGoesToTheOrigin)
{
    CSkinnedMesh2D& mesh = Strip(3, 200.0f);
    // The middle column (x = 100) sits at the end of one bone and the start of the other.
    mesh.SetBoneCount(2);
    SetBone(mesh.Bone(0), 0.0f, 0.0f, 0.0f, 100.0f, 2.0f);
    SetBone(mesh.Bone(1), 100.0f, 0.0f, 0.0f, 100.0f, 2.0f);
    // One vertex far from both (reach 20).
    mesh.GetVertices()[0].x = -500.0f;
    mesh.BindSkin();
    SetBone(mesh.Bone(1), 100.0f, 10.0f, 0.0f, 100.0f, 2.0f);
    mesh.Deform();
    const std::vector<D3DXVECTOR2> moved = Positions();
    EXPECT_FLOAT_EQ(0.0f, moved[0].x);
    EXPECT_FLOAT_EQ(0.0f, moved[0].y);
    EXPECT_EQ(0u, mesh.GetSkinRecords()[0].nInfluences);
    // The middle vertex of the middle row: equal weights, so half the second bone's lift.
    EXPECT_NEAR(5.0f, moved[4].y, 1e-4f);
    // The right end follows its bone alone.
    EXPECT_NEAR(10.0f, moved[5].y, 1e-4f);
}

TEST_F(SkinnedMeshTest, SeventeenEqualBonesKeepTheFirstSixteenAndDeadBonesHoldNothing)
{
    CSkinnedMesh2D& mesh = Strip(2, 10.0f);
    mesh.SetBoneCount(19);
    for (unsigned b = 0; b < 17; ++b)
        SetBone(mesh.Bone(b), 0.0f, 0.0f, 0.0f, 10.0f, 10.0f);
    // A bone of radius 0 and one without a direction (left zeroed) reach nothing.
    SetBone(mesh.Bone(17), 0.0f, 0.0f, 0.0f, 10.0f, 0.0f);
    mesh.BindSkin();
    const CSkinnedMesh2D::TSkinRecord& record = mesh.GetSkinRecords()[0];
    ASSERT_EQ(16u, record.nInfluences);
    for (unsigned i = 0; i < 16; ++i)
    {
        EXPECT_EQ(&mesh.Bone(i), record.aInfluences[i].pBone) << i;
        EXPECT_FLOAT_EQ(1.0f / 16.0f, record.aInfluences[i].fNormalisedWeight);
    }
}

TEST_F(SkinnedMeshTest, DeformingWithoutABindingOfTheCurrentGeometryChangesNothing)
{
    CSkinnedMesh2D& mesh = Strip(3, 100.0f);
    mesh.SetBoneCount(1);
    SetBone(mesh.Bone(0), 0.0f, 0.0f, 0.0f, 100.0f, 10.0f);
    const std::vector<D3DXVECTOR2> rest = Positions();
    mesh.Deform();
    EXPECT_EQ(rest.size(), Positions().size());
    EXPECT_FLOAT_EQ(rest[1].x, Positions()[1].x);
    mesh.BindSkin();
    ASSERT_EQ(1, mesh.CreateGrid(4, 3, D3DXVECTOR3(50, 0, 0), D3DXVECTOR3(50, 0, 0), D3DXVECTOR3(0, 20, 0)));
    const std::vector<D3DXVECTOR2> regrown = Positions();
    SetBone(mesh.Bone(0), 0.0f, 30.0f, 0.0f, 100.0f, 10.0f);
    mesh.Deform();
    EXPECT_FLOAT_EQ(regrown[1].y, Positions()[1].y);
}

// A strip along four bones bent upwards, drawn white on black: the bent strip's far end is lit where
// the straight strip would not be, and the straight strip's far end is dark.
TEST_F(SkinnedMeshTest, DrawsAStripBentByItsBones)
{
    m_pDevice.reset();
    StartDevice(D3D9Backend::OpenGL);
    CWGraphicsDevice* pWrapper = m_pDevice->GetDeviceWrapper();
    D3DXMATRIX projection;
    D3DXMATRIX view;
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, static_cast<float>(kScreenWidth), 0.0f,
                               static_cast<float>(kScreenHeight), -10.0f, 10.0f);
    D3DXMatrixIdentity(&view);
    m_pDevice->SetProjectionMatrix(projection);
    m_pDevice->SetViewMatrix(view);
    const D3DVIEWPORT9 screen{0, 0, kScreenWidth, kScreenHeight, 0.0f, 1.0f};
    m_pDevice->SetViewport(&screen);

    CSkinnedMesh2D& mesh = Strip(41, 240.0f);
    mesh.SetBoneCount(4);
    for (unsigned b = 0; b < 4; ++b)
        SetBone(mesh.Bone(b), 60.0f * static_cast<float>(b), 0.0f, 0.0f, 60.0f, 3.0f);
    mesh.BindSkin();
    // Each joint turns the rest of the strip 10 degrees more, starting at the left of the screen.
    float x = 20.0f;
    float y = 40.0f;
    for (unsigned b = 0; b < 4; ++b)
    {
        const float fAngle = static_cast<float>(b + 1) * 10.0f * static_cast<float>(M_PI) / 180.0f;
        SetBone(mesh.Bone(b), x, y, fAngle, 60.0f, 3.0f);
        x += 60.0f * std::cos(fAngle);
        y += 60.0f * std::sin(fAngle);
    }
    mesh.Deform();
    ASSERT_EQ(1, mesh.LoadTexture("White.DDS"));
    ASSERT_EQ(1, mesh.LoadEffect("BasicEffect.fx"));

    pWrapper->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(1, pWrapper->BeginScene());
    mesh.Render(1);
    pWrapper->EndScene();

    unsigned nWidth = 0;
    unsigned nHeight = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(ReadBackBufferPixels(*m_pDevice, nWidth, nHeight, pixels));
    std::vector<std::uint32_t> picture;
    for (unsigned row = 0; row < kScreenHeight; ++row)
        picture.insert(picture.end(), pixels.begin() + row * nWidth,
                       pixels.begin() + row * nWidth + kScreenWidth);
    testkit::SaveScreenshot("skinned-mesh", kScreenWidth, kScreenHeight, picture);
    // Pixels count from the top: world y runs up from the bottom.
    const auto lit = [&](float wx, float wy)
    {
        EXPECT_TRUE(wx >= 0.0f && wy >= 0.0f && wx < kScreenWidth && wy < kScreenHeight) << wx << ", " << wy;
        const unsigned px = std::min(static_cast<unsigned>(std::max(wx, 0.0f)), kScreenWidth - 1);
        const unsigned py =
            kScreenHeight - 1 - std::min(static_cast<unsigned>(std::max(wy, 0.0f)), kScreenHeight - 1);
        return (picture[py * kScreenWidth + px] & 0xFFu) > 128u;
    };
    EXPECT_TRUE(lit(x - 5.0f * std::cos(40.0f * static_cast<float>(M_PI) / 180.0f),
                    y - 5.0f * std::sin(40.0f * static_cast<float>(M_PI) / 180.0f)))
        << "the bent end";
    EXPECT_TRUE(lit(25.0f, 40.0f)) << "the start";
    EXPECT_FALSE(lit(250.0f, 40.0f)) << "where the straight strip would end";
}

} // namespace
