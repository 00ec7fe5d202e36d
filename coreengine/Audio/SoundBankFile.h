#pragma once

// One slot of the sound bank: the variants of one sound (numbered files), which of them played last,
// and whether a random pick may repeat it.
//
// A slot is filled once by one thread and read by others: the filling thread builds the whole list,
// then publishes its length with release order, and readers see the list only through that length
// (acquire), so they never meet a list being built. Emptying a slot is for when no other thread reads
// it (the engine's shutdown, or under the bank lock for music).

#include "coreengine/Templates/DynArray.h"
#include "coreengine/Templates/String.h"

#include <atomic>

class CMySoundSource;

class CSoundBankFile
{
public:
    CSoundBankFile() = default;
    ~CSoundBankFile() { Unload(); }
    CSoundBankFile(const CSoundBankFile&) = delete;
    CSoundBankFile& operator=(const CSoundBankFile&) = delete;

    // Fills the slot from the folder: the name's file (".ogg" in place of its extension), else its last
    // path component; numbered, every file stem + 1, 2, ... up to the first missing one (two digits,
    // 01, 02, ..., when there is no 1). Nothing while no sound system runs; a file that does not decode
    // still takes its place. Returns the variant count.
    int Load(const String& folder, const String& name, int bNumbered, int bNoRepeat);
    // Adds the file as a variant when it exists (not yet published); 1 when it did.
    int AddVariantIfPresent(const String& path);
    // Variants added by the filling thread so far, published or not.
    int GetFilledCount() const { return m_aVariants.GetSize(); }
    // Frees every variant; last variant and no-repeat back to 0.
    void Unload();
    // Takes over the other slot's variants and settings (the other is left empty), replacing its own.
    void TakeFrom(CSoundBankFile& other);

    // The published variants.
    int GetVariantCount() const { return m_nPublished.load(std::memory_order_acquire); }
    CMySoundSource* GetVariant(int nIndex) const;
    // The variant to play: null when there is none; the only one, leaving the argument and the last
    // variant alone; otherwise -1 picks at random (never the last one with no-repeat set) and other
    // values are clamped, and the choice is written back and remembered.
    CMySoundSource* PickVariant(int* pVariant);

    int GetLastVariant() const { return m_nLastVariant; }
    int IsNoRepeat() const { return m_bNoRepeat; }

private:
    void Publish() { m_nPublished.store(m_aVariants.GetSize(), std::memory_order_release); }

    DynArray<CMySoundSource*> m_aVariants;
    int m_nLastVariant = 0;
    int m_bNoRepeat = 0;
    std::atomic<int> m_nPublished{0};
};
