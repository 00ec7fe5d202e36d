/*
 * Fills a TGameSetup from one element's attributes through a table that pairs each attribute name
 * with a pointer to the float member it sets. One loop serves the whole table, so a new float
 * constant needs a member with its default and a row here. The integer frame count does not fit
 * the table's pointer type and is handled after the loop.
 */
#include "powder/Scene/GameSetup.h"

namespace
{
struct TFloatField
{
    const char* pszName;
    float TGameSetup::*pField;
};

// In the order the file vocabulary lists them.
constexpr TFloatField kFloatFields[] = {
    {"PowderXScale", &TGameSetup::fPowderXScale},
    {"PowderXKCoef", &TGameSetup::fPowderXKCoef},
    {"Gravity", &TGameSetup::fGravity},
    {"PowderAreaK", &TGameSetup::fPowderAreaK},
    {"PowderBaseK", &TGameSetup::fPowderBaseK},
    {"PowderBaseD", &TGameSetup::fPowderBaseD},
    {"PowderAttachK", &TGameSetup::fPowderAttachK},
    {"PowderAttachD", &TGameSetup::fPowderAttachD},
    {"PowderBallRadius", &TGameSetup::fPowderBallRadius},
    {"PowderExplodeThreshold", &TGameSetup::fPowderExplodeThreshold},
    {"PowderExplodeStrength", &TGameSetup::fPowderExplodeStrength},
    {"PowderExplodeDamping", &TGameSetup::fPowderExplodeDamping},
    {"PowderExplodeFlyGravity", &TGameSetup::fPowderExplodeFlyGravity},
    {"PowderExplodeFlyTime", &TGameSetup::fPowderExplodeFlyTime},
    {"PowderExplodeFlyTime_SizeEffect", &TGameSetup::fPowderExplodeFlyTimeSizeEffect},
    {"PowderExplodeFallTime", &TGameSetup::fPowderExplodeFallTime},
    {"PowderExplodeFallTime_SizeEffect", &TGameSetup::fPowderExplodeFallTimeSizeEffect},
    {"MagnetRange", &TGameSetup::fMagnetRange},
    {"MagnetPower", &TGameSetup::fMagnetPower},
    {"PushRange", &TGameSetup::fPushRange},
    {"PushPower", &TGameSetup::fPushPower},
    {"PowerBarFillRate", &TGameSetup::fPowerBarFillRate},
    {"PowerBar_FlipCost", &TGameSetup::fPowerBarFlipCost},
};
} // namespace

void ReadGameSetupElement(TGameSetup& setup, const TXMLAttribute* pAttributes, int nCount)
{
    // This untouched copy supplies both the reset and the fallback for each attribute read. If an
    // earlier element set Gravity to 5 and this one names only MagnetRange, Gravity returns to
    // kStandardGravity.
    const TGameSetup defaults;
    setup = defaults;
    for (const TFloatField& field : kFloatFields)
    {
        if (const TXMLAttribute* pAttribute = FindXMLAttribute(field.pszName, pAttributes, nCount))
            setup.*field.pField = pAttribute->GetFloat(defaults.*field.pField);
    }
    if (const TXMLAttribute* pAttribute = FindXMLAttribute("SlowMotionFrames", pAttributes, nCount))
        setup.nSlowMotionFrames = pAttribute->GetInt(defaults.nSlowMotionFrames);
    // Must stay after the attribute read, since it replaces whatever that gave.
    setup.nSlowMotionFrames = kForcedSlowMotionFrames;
}
