// "CamPosition.XML": the overview's default position of an event, read when the camera is made,
// moved with the developer keys and written back into the editors' overlay.
#include "coreengine/XML/XMLParser.h"
#include "coreengine/XML/XMLWriter.h"
#include "platform/win32/VirtualKeys.h"
#include "powder/App/GameManager.h"
#include "powder/EditorFiles/EditorFileWrite.h"
#include "powder/Effects/FloatingCamera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
constexpr char kCamPositionFile[] = "CamPosition.XML";
constexpr char kDefaultPosElement[] = "DefaultPos";

constexpr float kEditStep = 0.025f;
constexpr float kFineEditStep = 0.00625f;
constexpr float kHeightPerStep = 1000.0f;
constexpr float kDriftPerStep = 200.0f;
constexpr float kDriftLimit = 400.0f;
constexpr float kMovedEnough = 1e-6f;

// A value that is not a finite number reads as 0: the attribute reader gives NaN as 0 and holds an
// infinity or a number beyond the float range at the largest float, which is no position either.
float ReadCoordinate(const TXMLAttribute* attributes, int count, const char* pszName)
{
    const TXMLAttribute* pAttribute = FindXMLAttribute(pszName, attributes, count);
    const float f = pAttribute ? pAttribute->GetFloat(0.0f) : 0.0f;
    return std::isfinite(f) && std::fabs(f) < FLT_MAX ? f : 0.0f;
}

String FormatCoordinate(float f)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(f));
    return String(text);
}

float KeyAxis(const CGameManager& manager, int nPlus, int nMinus)
{
    return (manager.IsKeyDown(nPlus) ? 1.0f : 0.0f) - (manager.IsKeyDown(nMinus) ? 1.0f : 0.0f);
}
} // namespace

int CFloatingCamera::OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                                    int count)
{
    if (!MatchXMLName(kDefaultPosElement, name, nameLength))
        return 0;
    m_vDefaultPos =
        D3DXVECTOR3(ReadCoordinate(attributes, count, "X"), ReadCoordinate(attributes, count, "Y"),
                    ReadCoordinate(attributes, count, "Z"));
    return 0;
}

void CFloatingCamera::LoadCamPosition()
{
    m_vDefaultPos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (gGlobalGameManager)
    {
        const String path = gGlobalGameManager->m_strEventFolder + kCamPositionFile;
        CXMLParser parser;
        parser.SetCallback(this);
        // A missing file leaves the default position at 0.
        if (FAILED(parser.ParseFile(path.c_str())))
            m_vDefaultPos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    m_fFitDistance = m_vDefaultPos.z;
}

int CFloatingCamera::SaveCamPosition()
{
    if (!gGlobalGameManager)
        return 0;
    // Into the editors' overlay: the installed file is never written, and a failed write keeps the old
    // copy (both logged there).
    const String path = gGlobalGameManager->m_strEventFolder + kCamPositionFile;
    return SaveEditorXML(path,
                         [this](CXMLWriter& writer)
                         {
                             writer.StartElement(kDefaultPosElement);
                             writer.AddAttribute("X", FormatCoordinate(m_vDefaultPos.x));
                             writer.AddAttribute("Y", FormatCoordinate(m_vDefaultPos.y));
                             writer.AddAttribute("Z", FormatCoordinate(m_vDefaultPos.z));
                             writer.EndElement();
                         });
}

void CFloatingCamera::EditDefaultPosition()
{
    const CGameManager* pManager = gGlobalGameManager;
    if (!pManager)
        return;
    const CGameManager& manager = *pManager;
    float fStep = manager.IsKeyDown(VK_SHIFT) ? kFineEditStep : kEditStep;
    if (manager.IsKeyDown(VK_CONTROL))
        fStep = 0.0f;
    const D3DXVECTOR3 vBefore = m_vDefaultPos;
    m_vDefaultPos.z += kHeightPerStep * fStep * KeyAxis(manager, 'O', 'U');
    m_vDefaultPos.x += kHeightPerStep * fStep * KeyAxis(manager, 'L', 'J');
    m_vDefaultPos.y += kHeightPerStep * fStep * KeyAxis(manager, 'I', 'K');
    m_vDrift.x += kDriftPerStep * fStep * KeyAxis(manager, VK_OEM_PERIOD, VK_OEM_COMMA);
    m_vDrift.x = std::clamp(m_vDrift.x, -kDriftLimit, kDriftLimit);
    const D3DXVECTOR3 vMoved = m_vDefaultPos - vBefore;
    if (vMoved.x * vMoved.x + vMoved.y * vMoved.y + vMoved.z * vMoved.z > kMovedEnough)
        m_fSettleTime = 0.0f;
    if (manager.IsKeyDown(VK_CONTROL) && manager.IsKeyPressed('S'))
        SaveCamPosition();
}
