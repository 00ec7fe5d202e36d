/*
 * Turns manifest text into row structs, and expands and compares the package names those rows
 * hold. Both parsers give ForEachRow a column count and a lambda; it splits, trims and checks a
 * line, then calls the lambda, which appends to the caller's vector. Parsing stops at the first
 * bad row, so the rows before it are already in the vector when false comes back. Paths are stored
 * unexpanded, and a caller that wants the names runs ExpandPattern itself. Nothing is kept between
 * calls.
 */
#include "tools/manifest/ManifestFile.h"

#include <cctype>
#include <sstream>

namespace manifest
{
namespace
{

std::string Trim(const std::string& text)
{
    // The '\r' is in the set because getline cuts at '\n' alone, so lines ending in "\r\n" would
    // keep it in their last column.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitColumns(const std::string& line)
{
    std::vector<std::string> columns;
    std::string::size_type start = 0;
    for (;;)
    {
        const auto bar = line.find('|', start);
        // A bar at the end opens one more, empty column: "a | b |" gives "a", "b" and "", and the
        // count test in ForEachRow sees three.
        columns.push_back(
            Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos)
            return columns;
        start = bar + 1;
    }
}

std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Calls row(lineNumber, columns) for every row line; false with the error at the first bad one.
template <typename RowFunction>
bool ForEachRow(const std::string& text, std::size_t columnCount, std::string& error, RowFunction row)
{
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);)
    {
        ++lineNumber;
        const std::string trimmed = Trim(line);
        // Tested after trimming, so a '#' behind leading blanks still marks a comment. Skipped
        // lines have been counted, which keeps the reported numbers those of the text.
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        std::vector<std::string> columns = SplitColumns(trimmed);
        // The count must match exactly, but just the first column has to be filled; an empty kind,
        // maker or reason passes.
        if (columns.size() != columnCount || columns[0].empty())
        {
            error = "line " + std::to_string(lineNumber) + ": expected " + std::to_string(columnCount) +
                    " columns separated by '|'";
            return false;
        }
        // Expanded here just to test it, and the names are dropped. A row that reaches the
        // callback therefore has a path that stands for at least one name.
        if (ExpandPattern(columns[0]).empty())
        {
            error = "line " + std::to_string(lineNumber) + ": bad pattern in " + columns[0];
            return false;
        }
        row(lineNumber, columns);
    }
    return true;
}

// The names of one brace's contents ("1..3", "01..10", "a,b"); empty when it is not a pattern.
std::vector<std::string> BraceChoices(const std::string& inside)
{
    std::vector<std::string> choices;
    // The dots are looked for before the commas, so contents with ".." are read as a number range
    // or refused: "a..b,c" gives no names.
    const auto dots = inside.find("..");
    if (dots != std::string::npos)
    {
        const std::string first = inside.substr(0, dots);
        const std::string last = inside.substr(dots + 2);
        auto isNumber = [](const std::string& s)
        {
            // Six digits at most keep std::stoi below within the range of int.
            if (s.empty() || s.size() > 6)
                return false;
            for (char c : s)
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return false;
            return true;
        };
        if (!isNumber(first) || !isNumber(last))
            return choices;
        const int from = std::stoi(first);
        const int to = std::stoi(last);
        // "01..10" has width 2 and gives 01, 02 up to 10; "1..3" has width 1, which pads nothing.
        // A lone "0" is one character long, so "0..12" is not padded either.
        const std::size_t width = first.size() > 1 && first[0] == '0' ? first.size() : 1;
        // A range that runs downwards, such as "3..1", never enters the loop and ends up as a bad
        // pattern.
        for (int n = from; n <= to; ++n)
        {
            std::string number = std::to_string(n);
            if (number.size() < width)
                number.insert(0, width - number.size(), '0');
            choices.push_back(number);
        }
        return choices;
    }
    std::string::size_type start = 0;
    for (;;)
    {
        const auto comma = inside.find(',', start);
        const std::string choice =
            inside.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // One empty alternative voids the whole list, so "{a,,b}" and "{}" give no names.
        if (choice.empty())
            return {};
        choices.push_back(choice);
        if (comma == std::string::npos)
            return choices;
        start = comma + 1;
    }
}

} // namespace

bool ParseManifest(const std::string& text, std::vector<TManifestRow>& rows, std::string& error)
{
    return ForEachRow(text, 4, error,
                      [&](int line, const std::vector<std::string>& columns)
                      {
                          TManifestRow row;
                          row.nLine = line;
                          row.sPath = columns[0];
                          row.sKind = columns[1];
                          row.Needs = SplitWords(columns[2]);
                          row.sMaker = columns[3];
                          for (const std::string& need : row.Needs)
                              row.bOptional = row.bOptional || need == "optional";
                          rows.push_back(std::move(row));
                      });
}

bool ParseReasonList(const std::string& text, std::vector<TReasonRow>& rows, std::string& error)
{
    // With exactly two columns, a '|' inside the reason makes the row a bad one.
    return ForEachRow(text, 2, error,
                      [&](int line, const std::vector<std::string>& columns) {
                          rows.push_back({line, columns[0], columns[1]});
                      });
}

std::vector<std::string> ExpandPattern(const std::string& pattern)
{
    const auto open = pattern.find('{');
    if (open == std::string::npos)
        return {pattern};
    const auto close = pattern.find('}', open);
    if (close == std::string::npos)
        return {};
    // The rest after the brace is expanded by recursion, and a rest without braces comes back as a
    // single tail, even when empty. "a{1..2}b{x,y}" gives a1bx, a1by, a2bx, a2by. If either side
    // is empty the loops add nothing, so one bad brace voids the whole pattern.
    const std::vector<std::string> choices = BraceChoices(pattern.substr(open + 1, close - open - 1));
    const std::vector<std::string> tails = ExpandPattern(pattern.substr(close + 1));
    std::vector<std::string> names;
    for (const std::string& choice : choices)
        for (const std::string& tail : tails)
            names.push_back(pattern.substr(0, open) + choice + tail);
    return names;
}

bool SamePackageName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which a plain char above 127 can be.
        auto fold = [](char c)
        { return c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

} // namespace manifest
