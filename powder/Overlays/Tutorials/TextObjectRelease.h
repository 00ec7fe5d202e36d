#pragma once

class CTextObject;

// Deletes an owned text object (sprite, bubble part) and clears the pointer; nothing for null.
void ReleaseTextObject(CTextObject*& pObject);
