#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/XML/SAXCallback.h"
#include "powder/Animation/KeyFrame.h"

// Reads one AnimationSequence XML file into keys of its own, checking them on the way: element and
// attribute names without regard to case, the first attribute of a name, a missing or empty value
// read as 0. The first problem is logged with the file's name and line and stops the parse, so the
// sequence that asked for the file is only changed by a file that read completely and correctly.
class CAnimationSequenceReader final : public ISAXCallback
{
public:
    // More keys than this are taken for a damaged count rather than an animation.
    static constexpr int kMaxKeyFrames = 65536;

    explicit CAnimationSequenceReader(const char* pszFileName);

    // Parses the file; true when it held a complete, consistent sequence.
    bool Read();

    int OnElementBegin(const char16_t* name, int nameLength, const TXMLAttribute* attributes,
                       int count) override;
    void OnError(HRESULT code, const char* message) override;

    DynArray<CKeyFrame>& GetKeys() { return m_aKeys; }
    int GetAnimationMode() const { return m_nAnimationMode; }

private:
    int BeginSequence(const TXMLAttribute* attributes, int count);
    int BeginKeyFrame(const TXMLAttribute* attributes, int count);
    bool ReadKeyFrame(CKeyFrame& key, const TXMLAttribute* attributes, int count);
    bool CheckKeyTime(const CKeyFrame& key);
    bool ReadFloat(const char* pszName, const TXMLAttribute* attributes, int count, float& fValue);
    bool ReadInt(const char* pszName, const TXMLAttribute* attributes, int count, int& nValue);
    bool CheckComplete();
    // Logs the first problem only; returns false so callers can stop with it.
    bool Fail(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

    const char* m_pszFileName;
    DynArray<CKeyFrame> m_aKeys;
    int m_nAnimationMode = 0;
    int m_nNextKey = 0;
    bool m_bSequenceSeen = false;
    bool m_bFailed = false;
    bool m_bParsing = false;
};
