#pragma once

// Shared by the line file tests: each test runs in a fresh working folder with a fresh "debug.txt",
// writes its files there and reads the log back.

#include "powder/Lines/LineLoadContext.h"
#include "testkit/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace line_files_test
{

// An outline file with the given element texts; an empty colour leaves the element out.
std::string OutlineText(const std::string& count, const std::string& data, const std::string& color = "");

class LineFiles : public ::testing::Test
{
protected:
    // The map folder the tests write into.
    static constexpr const char* kMapFolder = "Maps/Test/";
    static constexpr const char* kMapPath = "Maps/Test.XML";

    void SetUp() override;
    void TearDown() override;

    std::string LogText() const;
    void WriteFile(const std::string& relative, const std::string& text) const;
    // A map file of the given elements inside a root element.
    void WriteMap(const std::string& elements) const;
    // A context over kMapFolder with the default layer; error boxes are collected in m_ErrorBoxes.
    TLineLoadContext Context();

    testkit::TempDir m_Dir;
    testkit::ScopedWorkingDir m_InDir{m_Dir.Path()};
    std::vector<std::string> m_ErrorBoxes;
};

} // namespace line_files_test
