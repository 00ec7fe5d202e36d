/*
 * Holds the strings that log calls pass as their source, as StressTestBlockPool does with
 * kGraphicsPoolLogSource; inline lets all including files share one definition, and each doubled
 * backslash is a single character.
 */
#pragma once

// Source names the rendering layer's log lines carry.
inline constexpr char kWrapperLogSource[] = "Graphics\\GraphicsWrapperDX9";
inline constexpr char kContextLogSource[] = "Graphics\\Context";
inline constexpr char kGraphicsDeviceLogSource[] = "Graphics\\GraphicsDevice";
inline constexpr char kEffectLogSource[] = "Graphics\\DX9\\Effect_DX9";
inline constexpr char kGraphicsPoolLogSource[] = "Graphics\\GraphicsPool";
inline constexpr char kRenderObjectLogSource[] = "Graphics\\RenderObject";
inline constexpr char kRenderTargetLogSource[] = "Graphics\\RenderTarget";
inline constexpr char kGraphicsLayerLogSource[] = "Graphics\\GraphicsLayer";
