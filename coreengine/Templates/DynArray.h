#pragma once

#include "coreengine/Templates/AlignedMemory.h"
#include "coreengine/Templates/String.h"
#include "coreengine/Templates/TemplatesCheck.h"

#include <climits>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename T, int Reserved = 0> class DynArray;

// Element types whose bytes may be moved to a new address without running any constructor. Growth,
// insertion and removal then move memory in one go; other types are moved element by element.
template <typename T> struct IsBitwiseRelocatable : std::is_trivially_copyable<T>
{
};
template <> struct IsBitwiseRelocatable<String> : std::true_type
{
};
template <typename T, int Reserved> struct IsBitwiseRelocatable<DynArray<T, Reserved>> : std::true_type
{
};

// Element equality used by Find, AddUnique and Remove; strings compare without regard to case like
// every other string comparison of the engine.
template <typename T> bool DynArrayElementsEqual(const T& a, const T& b)
{
    return a == b;
}
inline bool DynArrayElementsEqual(const String& a, const String& b)
{
    return a.EqualsNoCase(b);
}

// The engine's growable array. Storage is 16-byte aligned, grows to the larger of twice the capacity,
// 10 and the requested count, and never shrinks while elements remain, so lists emptied and refilled
// every frame keep their storage. Indices are not compared with the size: callers keep them below it.
template <typename T, int Reserved> class DynArray
{
public:
    DynArray() = default;
    DynArray(const DynArray& other) { Copy(other); }
    DynArray(DynArray&& other) noexcept
        : pArray(other.pArray), m_nSize(other.m_nSize), m_nCapacity(other.m_nCapacity)
    {
        other.Forget();
    }
    DynArray& operator=(const DynArray& other)
    {
        Copy(other);
        return *this;
    }
    DynArray& operator=(DynArray&& other) noexcept
    {
        if (this != &other)
        {
            RemoveAll();
            pArray = other.pArray;
            m_nSize = other.m_nSize;
            m_nCapacity = other.m_nCapacity;
            other.Forget();
        }
        return *this;
    }
    virtual ~DynArray() { RemoveAll(); }

    // Destroys the elements and frees the storage; the array stays usable.
    void RemoveAll()
    {
        DestroyRange(0, m_nSize);
        AlignedFree(pArray);
        Forget();
    }

    int GetSize() const { return m_nSize; }
    int GetCapacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_nSize == 0; }
    T* GetData() { return pArray; }
    const T* GetData() const { return pArray; }

    T& operator[](int nIndex) { return TEMPLATES_CHECK(pArray, "pArray") ? pArray[nIndex] : Fallback(); }
    const T& operator[](int nIndex) const
    {
        return TEMPLATES_CHECK(pArray, "pArray") ? pArray[nIndex] : Fallback();
    }
    T GetAt(int nIndex) const { return TEMPLATES_CHECK(pArray, "pArray") ? pArray[nIndex] : T(); }
    T* GetFirst() { return TEMPLATES_CHECK(m_nSize > 0, "m_nSize > 0") ? pArray : nullptr; }
    T* GetLast() { return TEMPLATES_CHECK(m_nSize > 0, "m_nSize > 0") ? pArray + (m_nSize - 1) : nullptr; }

    T* begin() { return pArray; }
    T* end() { return pArray + m_nSize; }
    const T* begin() const { return pArray; }
    const T* end() const { return pArray + m_nSize; }

    // Sets the element count: dropped elements are destroyed (the storage is kept), new ones are
    // value-initialised. Returns the capacity.
    int Resize(int nNewSize)
    {
        if (nNewSize == m_nSize)
            return m_nCapacity;
        if (!TEMPLATES_CHECK(nNewSize >= 0, "nNewSize >= 0"))
            return m_nCapacity;
        if (nNewSize < m_nSize)
        {
            DestroyRange(nNewSize, m_nSize);
            m_nSize = nNewSize;
            return m_nCapacity;
        }
        if (nNewSize > m_nCapacity && !Grow(nNewSize))
            return m_nCapacity;
        for (int i = m_nSize; i < nNewSize; ++i)
            new (pArray + i) T();
        m_nSize = nNewSize;
        return m_nCapacity;
    }

    // Appends a copy of the value; returns its index (-1 when the storage could not grow).
    int Add(const T& value)
    {
        if (m_nSize < m_nCapacity)
        {
            new (pArray + m_nSize) T(value);
            return m_nSize++;
        }
        T copy(value); // the value may live in the storage that growth releases
        return Add(std::move(copy));
    }
    int Add(T&& value)
    {
        if (m_nSize == m_nCapacity && !GrowForOneMore())
            return -1;
        new (pArray + m_nSize) T(std::move(value));
        return m_nSize++;
    }
    // Appends the value unless an equal element is present (then -1).
    int AddUnique(const T& value) { return Find(value) >= 0 ? -1 : Add(value); }
    // Appends a value-initialised element and returns it (null when the storage could not grow).
    T* AddNew()
    {
        const int nOld = m_nSize;
        Resize(nOld + 1);
        return m_nSize > nOld ? pArray + nOld : nullptr;
    }
    // Appends copies of the other array's elements (the array itself may be passed).
    void Append(const DynArray& other)
    {
        const int nOld = m_nSize;
        const int nMore = other.m_nSize;
        if (nMore == 0 || !TEMPLATES_CHECK(nMore <= INT_MAX - nOld, "m_nSize + nCount <= INT_MAX"))
            return;
        Resize(nOld + nMore);
        if (m_nSize != nOld + nMore)
            return;
        for (int i = 0; i < nMore; ++i)
            pArray[nOld + i] = other.pArray[i];
    }
    // Inserts the value before index nIndex (0..size); 0 when the index is past the end.
    int InsertAt(int nIndex, const T& value)
    {
        if (nIndex < 0 || nIndex > m_nSize)
            return 0;
        T copy(value); // the value may live in the part of the storage that moves
        if (m_nSize == m_nCapacity && !GrowForOneMore())
            return 0;
        if constexpr (IsBitwiseRelocatable<T>::value)
        {
            std::memmove(static_cast<void*>(pArray + nIndex + 1), static_cast<const void*>(pArray + nIndex),
                         sizeof(T) * static_cast<std::size_t>(m_nSize - nIndex));
            new (pArray + nIndex) T(std::move(copy));
        }
        else if (nIndex == m_nSize)
        {
            new (pArray + nIndex) T(std::move(copy));
        }
        else
        {
            new (pArray + m_nSize) T(std::move(pArray[m_nSize - 1]));
            for (int i = m_nSize - 1; i > nIndex; --i)
                pArray[i] = std::move(pArray[i - 1]);
            pArray[nIndex] = std::move(copy);
        }
        ++m_nSize;
        return 1;
    }
    // Removes the element and keeps the order; removing the only element frees the storage.
    int RemoveAt(int nIndex)
    {
        if (nIndex < 0 || nIndex >= m_nSize)
            return 0;
        if (m_nSize == 1)
        {
            RemoveAll();
            return 1;
        }
        if constexpr (IsBitwiseRelocatable<T>::value)
        {
            pArray[nIndex].~T();
            std::memmove(static_cast<void*>(pArray + nIndex), static_cast<const void*>(pArray + nIndex + 1),
                         sizeof(T) * static_cast<std::size_t>(m_nSize - nIndex - 1));
        }
        else
        {
            for (int i = nIndex; i + 1 < m_nSize; ++i)
                pArray[i] = std::move(pArray[i + 1]);
            pArray[m_nSize - 1].~T();
        }
        --m_nSize;
        return 1;
    }
    // Removes the element by moving the last one into its slot; the order is not kept.
    int RemoveAtSwap(int nIndex)
    {
        if (nIndex < 0 || nIndex >= m_nSize)
            return 0;
        const int nLast = m_nSize - 1;
        if (nIndex != nLast)
        {
            if constexpr (IsBitwiseRelocatable<T>::value)
            {
                pArray[nIndex].~T();
                std::memcpy(static_cast<void*>(pArray + nIndex), static_cast<const void*>(pArray + nLast),
                            sizeof(T));
            }
            else
            {
                pArray[nIndex] = std::move(pArray[nLast]);
                pArray[nLast].~T();
            }
        }
        else
        {
            pArray[nLast].~T();
        }
        m_nSize = nLast;
        return 1;
    }
    // Removes the first equal element as RemoveAtSwap does; 1 when one was found.
    int Remove(const T& value)
    {
        const int nIndex = Find(value);
        return nIndex >= 0 ? RemoveAtSwap(nIndex) : 0;
    }
    int Find(const T& value) const
    {
        for (int i = 0; i < m_nSize; ++i)
        {
            if (DynArrayElementsEqual(pArray[i], value))
                return i;
        }
        return -1;
    }
    // Takes the last element out. An empty array of strings gives the empty string; any other empty
    // array reports "m_nSize > 0" and gives a value-initialised element.
    T Pop()
    {
        if constexpr (std::is_same_v<T, String>)
        {
            if (m_nSize == 0)
                return String();
        }
        if (!TEMPLATES_CHECK(m_nSize > 0, "m_nSize > 0"))
            return T();
        T last(std::move(pArray[m_nSize - 1]));
        Resize(m_nSize - 1);
        return last;
    }
    // Makes this array an element-by-element copy of the other.
    void Copy(const DynArray& other)
    {
        if (this == &other)
            return;
        Resize(other.m_nSize);
        const int nCount = m_nSize < other.m_nSize ? m_nSize : other.m_nSize;
        for (int i = 0; i < nCount; ++i)
            pArray[i] = other.pArray[i];
    }
    // For arrays that own the objects they point at: deletes them and frees the storage.
    void DeleteAll() requires std::is_pointer_v<T>
    {
        for (int i = 0; i < m_nSize; ++i)
        {
            delete pArray[i];
            pArray[i] = nullptr;
        }
        RemoveAll();
    }

private:
    static T& Fallback()
    {
        thread_local T dummy{};
        dummy = T();
        return dummy;
    }
    void Forget()
    {
        pArray = nullptr;
        m_nSize = 0;
        m_nCapacity = 0;
    }
    void DestroyRange(int nFrom, int nTo)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (int i = nFrom; i < nTo; ++i)
                pArray[i].~T();
        }
    }
    bool GrowForOneMore()
    {
        return TEMPLATES_CHECK(m_nSize < INT_MAX, "m_nSize < INT_MAX") && Grow(m_nSize + 1);
    }
    // Moves the elements to a new block that holds at least nNeeded elements.
    bool Grow(int nNeeded)
    {
        int nCapacity = m_nCapacity > INT_MAX / 2 ? INT_MAX : 2 * m_nCapacity;
        if (nCapacity < 10)
            nCapacity = 10;
        if (nCapacity <= nNeeded)
            nCapacity = nNeeded;
        T* pNew = static_cast<T*>(AlignedAlloc(sizeof(T) * static_cast<std::size_t>(nCapacity)));
        if (!TEMPLATES_CHECK(pNew, "pArray"))
            return false;
        if (m_nSize > 0)
        {
            if constexpr (IsBitwiseRelocatable<T>::value)
            {
                std::memcpy(static_cast<void*>(pNew), static_cast<const void*>(pArray),
                            sizeof(T) * static_cast<std::size_t>(m_nSize));
            }
            else
            {
                for (int i = 0; i < m_nSize; ++i)
                {
                    new (pNew + i) T(std::move(pArray[i]));
                    pArray[i].~T();
                }
            }
        }
        AlignedFree(pArray);
        pArray = pNew;
        m_nCapacity = nCapacity;
        return true;
    }

    T* pArray = nullptr;
    int m_nSize = 0;
    int m_nCapacity = 0;
};
