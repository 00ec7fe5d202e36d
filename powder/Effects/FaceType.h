#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTextureHandle;
class CVideoWrapper;

// One kind of prop a face can wear (a hat, glasses ...) and its picture (not owned here).
class CFaceProp
{
public:
    String m_Name;
    CTextureHandle* m_pTexture = nullptr;
};

inline constexpr int kFaceEyeKinds = 2;
inline constexpr int kMouthShapeCount = 10;
inline constexpr int kMouthFrameCodes = 256;

// The media every face is built from: the eye clips (regular, narrow), the smile clips, the ten mouth
// shapes of talking with the character table that picks them, and the props. Round files name a prop by
// its position in the prop list, so an entry may be empty (a prop withdrawn from the type) and still
// keep the later positions.
class CFaceType
{
public:
    // Empty media; every character shows mouth shape 10.
    CFaceType();
    // Deletes the clips, lets go of the textures and the props it loaded.
    ~CFaceType();
    CFaceType(const CFaceType&) = delete;
    CFaceType& operator=(const CFaceType&) = delete;

    // Loads the media through the game manager from "Faces/" under the data folder: the eye and smile
    // clips (sources only), the props Prop001, Prop002 ... up to the first missing number, the mouth
    // shapes DrobbleFace0001..0010.
    void Load(const String& dataFolder);
    void LoadSmile(const String& dataFolder, const char* pszName);

    // Position of the prop kind in the list; -1 when the type does not offer it.
    int FindProp(const CFaceProp* pProp) const
    {
        for (int i = 0; i < m_Props.GetSize(); ++i)
        {
            if (pProp && m_Props[i] == pProp)
                return i;
        }
        return -1;
    }
    // A position inside the list whose entry is present.
    bool HasProp(int nIndex) const { return nIndex >= 0 && nIndex < m_Props.GetSize() && m_Props[nIndex]; }
    const CFaceProp* GetProp(int nIndex) const { return HasProp(nIndex) ? m_Props[nIndex] : nullptr; }

    // Mouth shape 1..10 of a character code.
    int GetMouthFrame(unsigned char c) const;
    // Mouth shape f (1..10), null when missing.
    CTextureHandle* GetMouthTexture(int nFrame) const;
    CVideoWrapper* GetSmileClip(bool bIn) const { return bIn ? m_pSmileIn : m_pSmileOut; }

    CVideoWrapper* m_apEyeClips[kFaceEyeKinds] = {};
    CVideoWrapper* m_pSmileIn = nullptr;
    CVideoWrapper* m_pSmileOut = nullptr;
    std::uint32_t m_adwMouthFrames[kMouthFrameCodes] = {};
    CTextureHandle* m_apTalking[kMouthShapeCount] = {};
    // Not owned (a type may list props kept elsewhere); Load lists the props it owns.
    DynArray<const CFaceProp*> m_Props;

private:
    void FillMouthFrames();
    void LoadProps(const String& dataFolder);

    std::vector<std::unique_ptr<CFaceProp>> m_OwnedProps;
};

// The face-type catalogue: one type loaded from the data folder, appended to the array.
void LoadFaceTypeTable(DynArray<CFaceType*>& types, const String& dataFolder);
// Deletes every type of the catalogue and empties it.
void DeleteFaceTypeTable(DynArray<CFaceType*>& types);
