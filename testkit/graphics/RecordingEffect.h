/*
 * Lets a test see what code asks of a shader effect without compiling one. A lookup by name hands
 * out a pointer to the matching string in the effect's own set, the recording setters turn that
 * pointer back into a map key, and the test reads the public maps and lists afterwards. Handles
 * therefore stay valid only while the effect that gave them lives. The setters that take no named
 * arguments report success and keep nothing.
 */
#pragma once

// An effect that draws nothing itself and records what is asked of it: the parameters it has (by
// name), every value set through them, the passes begun and ended. Handles are the parameter names.

#include "coreengine/Graphics/BaseEffect.h"
#include "coreengine/Graphics/GraphicsDevice.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testkit
{

class RecordingEffect : public CBaseEffect
{
public:
    explicit RecordingEffect(std::set<std::string> parameters, UINT passes = 1)
        : CBaseEffect("Recording.fx"), m_Parameters(std::move(parameters)), m_nPasses(passes)
    {
    }
    // A copy the graphics device listed (clones are) leaves its list.
    ~RecordingEffect() override
    {
        // There may be no device, so an effect can also be destroyed outside a running renderer.
        if (CGraphicsDevice* device = GetGraphicsDevice())
            device->RemoveEffect(this);
    }

    int CreateEffectFromFile(const String&) override { return 1; }
    // The copy gets the same names and pass count but starts with empty records. The caller
    // receives a plain new object and has to delete it.
    int Clone(CBaseEffect** ppClone) override
    {
        *ppClone = new RecordingEffect(m_Parameters, m_nPasses);
        // Counted on the effect that was cloned; the copy's own count starts at 0.
        ++clones;
        return 1;
    }
    int Begin(UINT* pPasses, DWORD flags) override
    {
        *pPasses = m_nPasses;
        // Kept apart from the journal, so the nth entry here belongs to the nth "Begin" there.
        beginFlags.push_back(flags);
        journal.push_back("Begin");
        return 1;
    }
    int BeginPass(UINT pass) override
    {
        journal.push_back("BeginPass " + std::to_string(pass));
        return 1;
    }
    int EndPass() override
    {
        journal.push_back("EndPass");
        return 1;
    }
    int End() override
    {
        journal.push_back("End");
        return 1;
    }
    int CommitChanges() override { return 1; }
    void OnLostDevice() override {}
    void OnResetDevice() override {}
    // The set is filled once in the constructor and not changed later, which keeps the returned
    // pointer stable. An unknown name gives null, and the recording setters skip a null handle.
    // The name itself must not be null, as it is converted to a std::string.
    D3DXHANDLE GetParameterByName(const char* name) override
    {
        const auto found = m_Parameters.find(name);
        return found == m_Parameters.end() ? nullptr : found->c_str();
    }
    D3DXHANDLE GetTechnique(UINT) override { return nullptr; }
    D3DXHANDLE GetTechniqueByName(const char*) override { return nullptr; }
    int SetTechnique(D3DXHANDLE) override { return 1; }
    int SetTechniqueByName(const char* name) override
    {
        // Holds the latest choice only.
        technique = name;
        techniques.emplace_back(name);
        return 1;
    }
    int SetInt(D3DXHANDLE, int) override { return 1; }
    // Stored as a list of one value in the same map as the arrays, so the last call for a name
    // wins whichever setter made it. The result is 1 even for a null handle, while SetFloatArray
    // returns 0 there.
    int SetFloat(D3DXHANDLE parameter, float value) override
    {
        if (parameter)
            floats[parameter] = std::vector<float>{value};
        return 1;
    }
    int SetFloatArray(D3DXHANDLE parameter, const float* pValues, UINT count) override
    {
        if (parameter)
            floats[parameter] = std::vector<float>(pValues, pValues + count);
        return parameter ? 1 : 0;
    }
    int SetVector(D3DXHANDLE, const D3DXVECTOR4*) override { return 1; }
    int SetFloat3(D3DXHANDLE, const float*) override { return 1; }
    int SetFloat2(D3DXHANDLE, const float*) override { return 1; }
    int SetVectorArray(D3DXHANDLE, const D3DXVECTOR4*, UINT) override { return 1; }
    int SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* pMatrix) override
    {
        // Copied by value, so the record stays as it was when the caller reuses its matrix.
        if (parameter)
            matrices[parameter] = *pMatrix;
        return parameter ? 1 : 0;
    }
    int SetTexture(D3DXHANDLE parameter, CWGraphicsTexture* pTexture) override
    {
        // Only the pointer is kept: compare it freely, but follow it only while the texture
        // exists. A null texture is recorded too, as an entry holding null.
        if (parameter)
            textures[parameter] = pTexture;
        return parameter ? 1 : 0;
    }
    int SetTextureHandle(D3DXHANDLE parameter, CTextureHandle* pHandle) override
    {
        if (parameter)
            textureHandles[parameter] = pHandle;
        return parameter ? 1 : 0;
    }

    // One value for each name, the last one set; how the sets were ordered against the passes
    // can't be read from these maps.
    std::map<std::string, D3DXMATRIX> matrices;
    std::map<std::string, std::vector<float>> floats;
    std::map<std::string, CWGraphicsTexture*> textures;
    std::map<std::string, CTextureHandle*> textureHandles;
    std::vector<DWORD> beginFlags;
    std::vector<std::string> journal;
    std::string technique;
    // Every technique chosen by name, in order.
    std::vector<std::string> techniques;
    int clones = 0;

private:
    std::set<std::string> m_Parameters;
    UINT m_nPasses;
};

} // namespace testkit
