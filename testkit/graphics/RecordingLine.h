/*
 * Replaces a D3DX line in tests: drawing calls become journal text and copied points, and settings
 * are stored so that the getters return them. Lifetime follows COM counting, so whoever creates
 * the object ends with Release and must read the records before the last one.
 */
#pragma once

// A D3DX line object that draws nothing and records its calls: "Begin", "End", "Width w",
// "Antialias a" and "Draw n colour", with the points of every draw.

#include "platform/d3dx9/Effect/D3DXLine.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace testkit
{

class RecordingLine : public ID3DXLine
{
public:
    HRESULT QueryInterface(REFIID, void** ppObject) override
    {
        // COM callers expect the out pointer to be null when the call fails.
        if (ppObject)
            *ppObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_nReferences; }
    ULONG Release() override
    {
        // The count is copied first because the member no longer exists after the delete.
        const ULONG left = --m_nReferences;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        if (ppDevice)
            *ppDevice = nullptr;
        return D3DERR_INVALIDCALL;
    }
    HRESULT Begin() override
    {
        journal.push_back("Begin");
        return D3D_OK;
    }
    HRESULT Draw(const D3DXVECTOR2* pVertexList, DWORD count, D3DCOLOR color) override
    {
        char entry[64];
        // The colour is eight hex digits, so two points in opaque red give "Draw 2 FFFF0000". The
        // longest entry is 24 characters, well within the buffer.
        std::snprintf(entry, sizeof(entry), "Draw %u %08X", static_cast<unsigned>(count), color);
        journal.push_back(entry);
        // The points are copied, so the caller may reuse its array. This happens before the result
        // is chosen, which means a draw made to fail is recorded as well.
        draws.emplace_back(pVertexList, pVertexList + count);
        return failDraws ? D3DERR_INVALIDCALL : D3D_OK;
    }
    HRESULT End() override
    {
        journal.push_back("End");
        return D3D_OK;
    }
    HRESULT SetWidth(float width) override
    {
        // The journal drops the fraction: a width of 2.5 is written as "Width 2", while GetWidth
        // still returns 2.5.
        journal.push_back("Width " + std::to_string(static_cast<int>(width)));
        m_fWidth = width;
        return D3D_OK;
    }
    float GetWidth() override { return m_fWidth; }
    HRESULT SetAntialias(BOOL antialias) override
    {
        journal.push_back("Antialias " + std::to_string(antialias));
        m_bAntialias = antialias;
        return D3D_OK;
    }
    BOOL GetAntialias() override { return m_bAntialias; }
    HRESULT OnLostDevice() override
    {
        journal.push_back("OnLostDevice");
        return D3D_OK;
    }
    HRESULT OnResetDevice() override
    {
        journal.push_back("OnResetDevice");
        return D3D_OK;
    }

    std::vector<std::string> journal;
    std::vector<std::vector<D3DXVECTOR2>> draws;
    bool failDraws = false;

private:
    // Private, so the object can't live on the stack or be deleted from outside; Release is the
    // way to end it.
    ~RecordingLine() = default;

    // Starts at 1: the creator already holds a reference.
    std::atomic<ULONG> m_nReferences{1};
    float m_fWidth = 1.0f;
    BOOL m_bAntialias = FALSE;
};

} // namespace testkit
