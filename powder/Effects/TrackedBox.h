#pragma once

#include "coreengine/Templates/String.h"
#include "coreengine/XML/SAXCallback.h"
#include "platform/d3dx9/D3DXVector.h"

// One four-cornered box traced from a frame of a movie (an outline file with its "color", "count" and
// "data"), whose corner order can be matched to another box's so that a quad follows the box from frame
// to frame. Nothing in the game makes one.
class CTrackedBox : public ISAXCallback
{
public:
    // Reads the file; the rotation goes back to 0.
    void Load(const String& fileName);
    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;
    int OnElementContent(const char16_t* text, int length, bool moreFollows) override;
    // Text after an element's end (the line breaks between elements) belongs to no element.
    int OnElementEnd(const char16_t* name, int nameLength) override;

    // Corner (i + rotation) modulo 4; i is never negative.
    const D3DXVECTOR2& GetCorner(int i) const;
    // The sum of the squared distances between the two boxes' corners, corner by corner.
    float CornerDistance(const CTrackedBox& other) const;
    // The rotation (0 to 3) that brings this box's corners closest to the other's, the first one on a
    // tie; it becomes this box's rotation.
    int AlignCorners(const CTrackedBox& other);

    bool IsBoxFound() const { return m_bBoxFound != 0; }
    int GetRotation() const { return m_nRotation; }

private:
    void EndElement();

    D3DXVECTOR2 m_avCorners[4];
    int m_nRotation = 0;
    // The file's "color" was not zero.
    int m_bBoxFound = 0;
    // The element's text arrives in further pieces.
    int m_bContinues = 0;
    String m_Text;
    String m_Element;
};
