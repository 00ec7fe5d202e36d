#pragma once

struct TXMLAttribute;

// Numbers in animation files. A missing (null) or empty attribute reads as 0. Otherwise the value
// must start with a decimal number ("-1.5", "2e3", ".5"; leading white space allowed) that fits the
// type; anything after the number is ignored, as files have always been read.
enum class EAttributeRead
{
    Ok,
    NotANumber,
    OutOfRange,
};

EAttributeRead ReadDecimalFloat(const TXMLAttribute* pAttribute, float& fValue);
EAttributeRead ReadDecimalInt(const TXMLAttribute* pAttribute, int& nValue);
