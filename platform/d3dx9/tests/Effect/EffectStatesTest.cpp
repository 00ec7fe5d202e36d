// What an effect does to the device on the null device: the states, samplers, textures and
// program of each pass for its draws, what End puts back under each Begin flag, when parameter
// values reach the program, and device loss.

#include "platform/d3d9/D3D9TestHooks.h"
#include "platform/d3dx9/tests/Effect/EffectTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using fxtest::Ref;

// Runs an effect against the null device and compares the device's state before, during and after
// its passes. A test sets known device values, goes through Begin, BeginPass, a draw, EndPass and
// End, and then reads the result. State during a draw comes from the device's draw log, which
// records it for each draw, while the rest is read from the device directly. The helpers all look
// at the same device, so their answers depend on where in that sequence they are called.
class EffectStates : public ::testing::Test
{
protected:
    // A draw needs the vertex declaration, and the Textured technique needs a texture in Image, so
    // both are set here. The log is cleared last, so the counts in the tests include their own
    // draws alone.
    void SetUp() override
    {
        ASSERT_TRUE(device_.Created());
        fxtest::Created created = fxtest::CreateEffect(Device(), fxtest::kTintEffect);
        ASSERT_EQ(D3D_OK, created.result) << created.messages;
        effect_ = std::move(created.effect);
        declaration_ = fxtest::QuadDeclaration(Device());
        ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration_.Get()));
        image_ = fxtest::MakeTexture(Device(), 2, 2, std::vector<D3DCOLOR>(4, 0xFF808080u));
        ASSERT_EQ(D3D_OK, effect_->SetTexture("Image", image_.Get()));
        D3D9TestClearDrawLog(Device());
    }

    IDirect3DDevice9* Device() const { return device_.Get(); }

    DWORD State(D3DRENDERSTATETYPE state) const
    {
        // Filled with a value the tests never expect, so a failed read cannot pass for a real
        // state.
        DWORD value = 0xDEADu;
        Device()->GetRenderState(state, &value);
        return value;
    }

    // Looks at stage 0, the one stage these tests check; Stage0 below does the same for the
    // texture.
    DWORD Sampler(D3DSAMPLERSTATETYPE type) const
    {
        DWORD value = 0xDEADu;
        Device()->GetSamplerState(0, type, &value);
        return value;
    }

    // Gives the program bound to the device now, or an empty Ref when none is. The Ref holds a
    // reference and releases it when it goes out of scope.
    Ref<ID3D9ShaderProgram> Program() const
    {
        Ref<ID3D9ShaderProgram> program;
        D3D9GetShaderProgram(Device(), program.Out());
        return program;
    }

    Ref<IDirect3DBaseTexture9> Stage0() const
    {
        Ref<IDirect3DBaseTexture9> texture;
        Device()->GetTexture(0, texture.Out());
        return texture;
    }

    // Picks the DrawPrimitiveUP records out of the log in draw order, leaving out other kinds of
    // entry. The records are not copied: the pointers refer to the log's own entries.
    std::vector<const D3D9DrawRecord*> Draws() const
    {
        std::vector<const D3D9DrawRecord*> draws;
        for (UINT i = 0; i < D3D9TestDrawLogSize(Device()); ++i)
        {
            const D3D9DrawRecord* record = D3D9TestDrawLogEntry(Device(), i);
            if (record->Kind == D3D9LogKind::DrawPrimitiveUP)
                draws.push_back(record);
        }
        return draws;
    }

    // Reads a uniform from the bound program, not from the effect, so it shows what a draw would
    // use at that moment. Without a program or a uniform of that name it records a failure and
    // returns values of -1.
    std::vector<float> Uniform(const char* name, UINT floats) const
    {
        Ref<ID3D9ShaderProgram> program = Program();
        std::vector<float> values(floats, -1.0f);
        const INT index = program ? program->GetUniformIndex(name) : -1;
        EXPECT_GE(index, 0) << name;
        if (index >= 0)
            program->GetUniform(static_cast<UINT>(index), 0, 1, values.data());
        return values;
    }

    // Comes first so that it is destroyed last, after the effect, the declaration and the texture
    // that were made from it.
    d3d9test::TestDevice device_{fxtest::DeviceOf(D3D9Backend::Null)};
    Ref<ID3DXEffect> effect_;
    Ref<IDirect3DVertexDeclaration9> declaration_;
    Ref<IDirect3DTexture9> image_;
};

// One Begin flag value, and whether the render states and the program should be back to their old
// values after End.
struct FlagCase
{
    const char* name;
    DWORD flags;
    bool statesRestored;
    bool programRestored;
};

// Takes its parameter through WithParamInterface because EffectStates is already a test class;
// TestWithParam would bring in a second copy of the test base.
class EffectBeginFlags : public EffectStates, public ::testing::WithParamInterface<FlagCase>
{
};

// The draw must see the pass's states whatever the flags are; they decide only what is left on the
// device afterwards.
TEST_P(EffectBeginFlags, PassStatesHoldForTheDrawAndEndPutsBackWhatWasSaved)
{
    const FlagCase& c = GetParam();
    // These four start values differ from what the pass sets, so after End each one tells a
    // restored state from one left behind.
    Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Device()->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER); // a state no pass sets

    ASSERT_EQ(D3D_OK, fxtest::DrawFullTarget(effect_.Get(), Device(), 64, 64, c.flags));
    const auto draws = Draws();
    ASSERT_EQ(1u, draws.size());
    // Read from the log entry, because by now End has run and the device may hold the old values
    // again.
    EXPECT_EQ(static_cast<DWORD>(TRUE), draws[0]->RenderStates[D3DRS_ALPHABLENDENABLE]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_SRCALPHA), draws[0]->RenderStates[D3DRS_SRCBLEND]);
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_INVSRCALPHA), draws[0]->RenderStates[D3DRS_DESTBLEND]);
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_NONE), draws[0]->RenderStates[D3DRS_CULLMODE]);
    EXPECT_NE(nullptr, draws[0]->Program);

    // A restored state shows the start value from above, and the others still show the pass's:
    // cull mode is CCW after flags 0 and NONE after DONOTSAVESTATE.
    const bool restored = c.statesRestored;
    EXPECT_EQ(restored ? FALSE : TRUE, static_cast<BOOL>(State(D3DRS_ALPHABLENDENABLE)));
    EXPECT_EQ(restored ? D3DBLEND_ONE : D3DBLEND_SRCALPHA, State(D3DRS_SRCBLEND));
    EXPECT_EQ(restored ? D3DBLEND_ZERO : D3DBLEND_INVSRCALPHA, State(D3DRS_DESTBLEND));
    EXPECT_EQ(restored ? D3DCULL_CCW : D3DCULL_NONE, State(D3DRS_CULLMODE));
    EXPECT_EQ(static_cast<DWORD>(D3DCMP_GREATER), State(D3DRS_ZFUNC));
    // No program was bound before the draw, so having it put back means that none is bound now.
    EXPECT_EQ(c.programRestored, Program().Get() == nullptr);
}

// DONOTSAVESTATE alone also leaves the program bound, while DONOTSAVESHADERSTATE leaves the
// program but restores the render states. The 3 in the last row is both flags together (1 | 2) and
// ends like the first of them.
INSTANTIATE_TEST_SUITE_P(Flags, EffectBeginFlags,
                         ::testing::Values(FlagCase{"SaveAll", 0, true, true},
                                           FlagCase{"DoNotSaveState", D3DXFX_DONOTSAVESTATE, false, false},
                                           FlagCase{"DoNotSaveShaderState", D3DXFX_DONOTSAVESHADERSTATE, true,
                                                    false},
                                           FlagCase{"AsTheEngineBegins", 3, false, false}),
                         [](const ::testing::TestParamInfo<FlagCase>& tested)
                         { return std::string(tested.param.name); });

TEST_F(EffectStates, SamplerStatesAndTheTextureOfEachStageAreSetAndPutBack)
{
    // A second texture, distinct from image_, so that stage 0 can show whether the old one came
    // back.
    Ref<IDirect3DTexture9> previous = fxtest::MakeTexture(Device(), 2, 2, std::vector<D3DCOLOR>(4, 0));
    Device()->SetTexture(0, previous.Get());
    Device()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    Device()->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    ASSERT_EQ(D3D_OK, effect_->SetTechnique("Textured"));

    UINT passes = 0;
    ASSERT_EQ(D3D_OK, effect_->Begin(&passes, 0));
    // The pass is opened by hand here so the device can be read while it is active, before End
    // puts anything back.
    ASSERT_EQ(D3D_OK, effect_->BeginPass(0));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_POINT), Sampler(D3DSAMP_MINFILTER));
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_WRAP), Sampler(D3DSAMP_ADDRESSV));
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(image_.Get()), Stage0().Get());
    ASSERT_EQ(D3D_OK, fxtest::DrawPixelRect(Device(), 0, 0, 64, 64, 64, 64));
    ASSERT_EQ(D3D_OK, effect_->EndPass());
    ASSERT_EQ(D3D_OK, effect_->End());
    // Textured has two passes, but pass 0 alone was begun, so there is one draw.
    ASSERT_EQ(1u, Draws().size());
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(image_.Get()), Draws()[0]->Textures[0]);
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), Sampler(D3DSAMP_MINFILTER));
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_MIRROR), Sampler(D3DSAMP_ADDRESSV));
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(previous.Get()), Stage0().Get());

    // The first round restored the linear filter and the old texture, so finding the effect's
    // values after this one proves that the flag kept them.
    ASSERT_EQ(D3D_OK, effect_->Begin(&passes, D3DXFX_DONOTSAVESAMPLERSTATE));
    ASSERT_EQ(D3D_OK, effect_->BeginPass(0));
    ASSERT_EQ(D3D_OK, effect_->EndPass());
    ASSERT_EQ(D3D_OK, effect_->End());
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_POINT), Sampler(D3DSAMP_MINFILTER));
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(image_.Get()), Stage0().Get());
}

// Draws both passes of Textured within a single Begin and End, one draw for each.
TEST_F(EffectStates, LaterPassesKeepWhatEarlierPassesSetUntilEnd)
{
    ASSERT_EQ(D3D_OK, effect_->SetTechnique("Textured"));
    ASSERT_EQ(D3D_OK, fxtest::DrawFullTarget(effect_.Get(), Device(), 64, 64, 0));
    const auto draws = Draws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(7u, draws[0]->RenderStates[D3DRS_COLORWRITEENABLE]);
    EXPECT_EQ(static_cast<DWORD>(FALSE), draws[0]->RenderStates[D3DRS_ALPHATESTENABLE]);
    // The second pass does not set the write mask itself, so the 7 is left over from the first.
    EXPECT_EQ(7u, draws[1]->RenderStates[D3DRS_COLORWRITEENABLE]) << "D3DX does not reset between passes";
    EXPECT_EQ(static_cast<DWORD>(TRUE), draws[1]->RenderStates[D3DRS_ALPHATESTENABLE]);
    EXPECT_EQ(0x80u, draws[1]->RenderStates[D3DRS_ALPHAREF]);
    EXPECT_NE(draws[0]->Program, draws[1]->Program);
    // End goes back to the values from before Begin, not to those between the passes: all four
    // channels writable and no alpha test.
    EXPECT_EQ(0xFu, State(D3DRS_COLORWRITEENABLE));
    EXPECT_EQ(static_cast<DWORD>(FALSE), State(D3DRS_ALPHATESTENABLE));
}

// An effect keeps its own copy of the values, and the program has another; this follows when the
// first is written to the second.
TEST_F(EffectStates, ValuesReachTheProgramAtBeginPassAndAtCommitChanges)
{
    const D3DXVECTOR4 quarter(0.25f, 0.25f, 0.25f, 1.0f);
    const D3DXVECTOR4 most(0.75f, 0.75f, 0.75f, 1.0f);
    ASSERT_EQ(D3D_OK, effect_->SetVector("Tint", &quarter));
    UINT passes = 0;
    ASSERT_EQ(D3D_OK, effect_->Begin(&passes, 0));
    ASSERT_EQ(D3D_OK, effect_->BeginPass(0));
    EXPECT_EQ((std::vector<float>{0.25f, 0.25f, 0.25f, 1.0f}), Uniform("Tint", 4));
    ASSERT_EQ(D3D_OK, effect_->SetVector("Tint", &most));
    // The effect already holds 0.75 here, while a draw would still use 0.25.
    EXPECT_EQ(0.25f, Uniform("Tint", 4)[0]) << "a value set inside a pass waits for CommitChanges";
    ASSERT_EQ(D3D_OK, effect_->CommitChanges());
    EXPECT_EQ(0.75f, Uniform("Tint", 4)[0]);

    // A clone shares the program; each effect writes its own values when it begins a pass.
    ASSERT_EQ(D3D_OK, effect_->EndPass());
    ASSERT_EQ(D3D_OK, effect_->End());
    Ref<ID3DXEffect> clone;
    ASSERT_EQ(D3D_OK, effect_->CloneEffect(Device(), clone.Out()));
    ASSERT_EQ(D3D_OK, clone->SetVector("Tint", &quarter));
    // The clone goes first and leaves 0.25 in the shared program. The original must then write
    // 0.75 again although its Tint has not changed since CommitChanges, so an effect cannot skip
    // values merely because it sent them before.
    for (auto [effect, expected] : {std::pair{clone.Get(), 0.25f}, std::pair{effect_.Get(), 0.75f}})
    {
        ASSERT_EQ(D3D_OK, effect->Begin(&passes, D3DXFX_DONOTSAVESTATE));
        ASSERT_EQ(D3D_OK, effect->BeginPass(0));
        EXPECT_EQ(expected, Uniform("Tint", 4)[0]);
        ASSERT_EQ(D3D_OK, effect->EndPass());
        ASSERT_EQ(D3D_OK, effect->End());
    }
}

// Walks through the order Begin, BeginPass, EndPass, End and tries wrong calls at each step. The
// refused calls must not disturb the state, since the correct ones after them still succeed.
TEST_F(EffectStates, CallsOutOfOrderFail)
{
    UINT passes = 0;
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->BeginPass(0));
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->EndPass());
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->End());
    EXPECT_EQ(D3D_OK, effect_->CommitChanges()) << "outside a pass there is nothing to commit";
    ASSERT_EQ(D3D_OK, effect_->Begin(&passes, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->Begin(&passes, 0));
    // Pass indexes start at 0, so the count itself is the first invalid one. The failure opens no
    // pass, and BeginPass(0) works right after it.
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->BeginPass(passes));
    ASSERT_EQ(D3D_OK, effect_->BeginPass(0));
    // Passes do not nest: even the same index is refused until EndPass.
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->BeginPass(0));
    EXPECT_EQ(D3D_OK, effect_->EndPass());
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->EndPass());
    EXPECT_EQ(D3D_OK, effect_->End());
}

// A Direct3D 9 device cannot be reset while default pool resources are alive, so the effect has to
// drop such a texture in OnLostDevice.
TEST_F(EffectStates, DeviceLossLetsGoOfDefaultPoolTexturesSoTheResetSucceeds)
{
    Ref<IDirect3DTexture9> target;
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                              D3DPOOL_DEFAULT, target.Out(), nullptr));
    ASSERT_EQ(D3D_OK, effect_->SetTexture("Image", target.Get()));
    // Gives up the test's own reference, which leaves the effect as the holder that stands in the
    // way of the Reset.
    target.Reset();
    // A second effect with a managed texture, to show that OnLostDevice drops textures by pool and
    // not all of them.
    Ref<ID3DXEffect> keeper = fxtest::CreateEffect(Device(), fxtest::kTintEffect).effect;
    ASSERT_EQ(D3D_OK, keeper->SetTexture("Image", image_.Get()));
    UINT passes = 0;
    ASSERT_EQ(D3D_OK, effect_->Begin(&passes, 0)); // left open when the device goes

    D3DPRESENT_PARAMETERS parameters = device_.Parameters();
    EXPECT_EQ(D3DERR_INVALIDCALL, Device()->Reset(&parameters)) << "the effect still holds the target";
    EXPECT_EQ(D3D_OK, effect_->OnLostDevice());
    EXPECT_EQ(D3D_OK, keeper->OnLostDevice());
    // Reset may write to the structure it is given, so the second attempt starts from a fresh
    // copy.
    parameters = device_.Parameters();
    ASSERT_EQ(D3D_OK, Device()->Reset(&parameters));
    EXPECT_EQ(D3D_OK, effect_->OnResetDevice());
    EXPECT_EQ(D3D_OK, keeper->OnResetDevice());

    IDirect3DBaseTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, effect_->GetTexture("Image", &texture));
    // A dropped texture reads back as null with D3D_OK, and there is then no reference to release.
    EXPECT_EQ(nullptr, texture);
    ASSERT_EQ(D3D_OK, keeper->GetTexture("Image", &texture));
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(image_.Get()), texture) << "managed textures stay";
    // Unlike the null above, this texture came with a reference. The check keeps the test from
    // crashing if the comparison before it failed.
    if (texture)
        texture->Release();
    EXPECT_EQ(D3DERR_INVALIDCALL, effect_->End()) << "the loss ended the open Begin";
    // Reset returns the device to its default state, so the declaration from SetUp has to be set
    // again before drawing.
    ASSERT_EQ(D3D_OK, Device()->SetVertexDeclaration(declaration_.Get()));
    // The effect still works after the reset. It draws with Flat, the first technique, which does
    // not sample the Image that was dropped.
    EXPECT_EQ(D3D_OK, fxtest::DrawFullTarget(effect_.Get(), Device(), 64, 64));
}

} // namespace
