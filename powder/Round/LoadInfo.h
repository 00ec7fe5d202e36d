#pragma once

#include "coreengine/Templates/DynArray.h"
#include "platform/d3dx9/D3DXVector.h"

#include <cstdint>

class CPowderBall;
class CPowderGroup;
class CPowderAttachment;
class CXMLWriter;
struct TXMLAttribute;

// The plain records a round keeps of its soft bodies, read from and written to its round file and
// turned into live objects by spawning. Ball numbers run over the whole round; powders are referred
// to by their position in the round.

inline constexpr std::uint32_t kNoStickyLine = 0xFFFFFFFFu;

struct SpringLoadInfo
{
    int Ball0 = -1;
    int Ball1 = -1;
    float RestLen = 0.0f;
    float SpringK = 0.0f;
    float SpringD = 0.0f;

    void Read(const TXMLAttribute* pAttributes, int nCount);
    void Write(CXMLWriter& writer) const;
};

struct ElementLoadInfo
{
    int Ball0 = -1;
    int Ball1 = -1;
    int Ball2 = -1;
    // Signed rest area, taken as written.
    float RestArea = 0.0f;
    float AreaK = 0.0f;
    float AreaD = 0.0f;

    void Read(const TXMLAttribute* pAttributes, int nCount);
    void Write(CXMLWriter& writer) const;
};

struct AttachmentLoadInfo
{
    int Powder0 = -1;
    int Powder1 = -1;
    // A slot whose Ball0 is -1 is free while the file is read.
    SpringLoadInfo Springs[2];
    ElementLoadInfo Elements[2];

    // A Spring or Element goes into slot 0 while that is free, else into slot 1.
    void ReadElement(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes, int nCount);
    void Capture(const CPowderAttachment& attachment);
};

struct PropLoadInfo
{
    // Index in the face type's prop list; -1 none.
    int ID = -1;
    int Flags = 0;
    float Center_X = 0.0f;
    float Center_Y = 0.0f;
    // The prop's x axis; its length is the prop's size.
    float DirectionX_X = 0.0f;
    float DirectionX_Y = 0.0f;

    void Read(const TXMLAttribute* pAttributes, int nCount);
    void Write(CXMLWriter& writer) const;
    void Capture(const CPowderGroup& group, int nPropIndex);
};

// One powder (a powder ball's shape); the six per-ball arrays always hold m_nBallCount entries.
struct PowderLoadInfo
{
    int m_nIndex = 0;
    int m_nBallCount = 0;
    DynArray<float> m_Radii;
    DynArray<D3DXVECTOR2> m_Positions;
    // Position of the ball's collision line in the scene's line list; kNoStickyLine when free.
    DynArray<std::uint32_t> m_StickyLines;
    DynArray<std::uint32_t> m_StickySegments;
    DynArray<float> m_StickyParams;
    DynArray<float> m_StickyK;
    std::uint32_t m_dwColor = 0;
    int m_nColorID = 0;
    int m_nJellyType = 0;
    // Number of the powder's group.
    int m_nGroup = 0;
    DynArray<ElementLoadInfo> m_Elements;
    DynArray<SpringLoadInfo> m_Springs;

    // Deep copy of every field and array.
    void Copy(const PowderLoadInfo& source) { *this = source; }
    // Reads a Powder, Ball, Spring or Element element of this powder; other names are ignored.
    void ReadElement(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes, int nCount);
    void Capture(const CPowderBall& powder);
};

// One group: its member powders (the first is the base powder), attachments, face and props.
struct GroupLoadInfo
{
    int m_nIndex = 0;
    DynArray<std::uint32_t> m_Members;
    DynArray<AttachmentLoadInfo> m_Attachments;
    int m_nJellyType = 0;
    // A face centre of (0, 0) means no stored face placement.
    float m_fFaceCenterX = 0.0f;
    float m_fFaceCenterY = 0.0f;
    float m_fFaceDirectionX = 0.0f;
    float m_fFaceDirectionY = 0.0f;
    DynArray<PropLoadInfo> m_Props;

    void Copy(const GroupLoadInfo& source) { *this = source; }
    // Reads a Group, Prop, member Powder or Attachment element, and hands Spring and Element to the
    // last attachment; other names are ignored.
    void ReadElement(const char16_t* pName, int nNameLength, const TXMLAttribute* pAttributes, int nCount);
    void Capture(const CPowderGroup& group);
};
