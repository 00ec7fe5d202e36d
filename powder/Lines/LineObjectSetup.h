#pragma once

class CLineObject;
struct TLineLoadContext;
struct TLineObjectElement;

// Makes a line object of one read LineObject element: its surface and animation settings, the
// collision bitmap check, its collision outline ("<map folder><Name>0.XML"), its visual and its pivot
// animation. False (logged) when the outline does not load: such a line has no points and does not
// join the scene. A missing animation or visual only leaves the line without it.
bool SetUpLineObject(CLineObject& line, const TLineObjectElement& element, const TLineLoadContext& context);
