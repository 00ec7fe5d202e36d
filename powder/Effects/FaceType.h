#pragma once

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"

// One kind of prop a face can wear (a hat, glasses ...); its picture is built with the faces.
class CFaceProp
{
public:
    String m_Name;
};

// A kind of face and the props it offers. Round files name a prop by its position in this list, so
// an entry may be empty (a prop withdrawn from the type) and still keep the later positions.
class CFaceType
{
public:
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

    // Not owned.
    DynArray<const CFaceProp*> m_Props;
};
