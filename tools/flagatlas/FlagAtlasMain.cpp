// re-flagatlas FOLDER: builds "BigFlagTex.DDS" and "BigFlagTex.IDX" in FOLDER from the flag pictures
// ("cc.png") in it. Exit 0 when both were written, 1 on a usage error, 2 when nothing could be built.

#include "platform/d3d9/D3D9.h"
#include "powder/GUI/CountryFlagAtlasBuild.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: re-flagatlas FOLDER\n");
        return 1;
    }
    SetD3D9Backend(D3D9Backend::Null);
    IDirect3D9* pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 16;
    parameters.BackBufferHeight = 16;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    IDirect3DDevice9* pDevice = nullptr;
    if (!pDirect3D ||
        FAILED(pDirect3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                       &parameters, &pDevice)))
    {
        std::fprintf(stderr, "re-flagatlas: no graphics device\n");
        if (pDirect3D)
            pDirect3D->Release();
        return 2;
    }
    std::vector<_scountry_ID> codes;
    const bool bBuilt = BuildCountryFlagAtlas(pDevice, argv[1], argv[1], &codes);
    pDevice->Release();
    pDirect3D->Release();
    if (!bBuilt)
    {
        std::fprintf(stderr, "re-flagatlas: no atlas built from %s\n", argv[1]);
        return 2;
    }
    std::printf("re-flagatlas: %zu flags\n", codes.size());
    return 0;
}
