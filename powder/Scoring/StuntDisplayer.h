#pragma once

// The on-screen feedback of a performed stunt (slide and split displayers derive from it); built with
// the stunt displayers. A score combo owns and deletes its displayers.
class CBaseStuntDisplayer
{
public:
    CBaseStuntDisplayer() = default;
    virtual ~CBaseStuntDisplayer() = default;
    CBaseStuntDisplayer(const CBaseStuntDisplayer&) = delete;
    CBaseStuntDisplayer& operator=(const CBaseStuntDisplayer&) = delete;
};
