# D3DX meshes in system memory (the render objects copy them). Included from
# platform/d3dx9/CMakeLists.txt; paths are relative to platform/d3dx9.
add_library(platform_d3dx9_mesh STATIC
  Mesh/D3DXMeshImpl.cpp
)
target_link_libraries(platform_d3dx9_mesh PUBLIC project_options platform_d3d9_types)
