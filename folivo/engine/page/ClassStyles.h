// The look a pasted page keeps in its style sheet's class rules, put into
// the elements themselves: the converter's page styles its runs through
// classes ("SPAN.t5 { font-weight: bold }"), and a fragment taken into a
// book page keeps no style sheet of its own, so each element gets the
// declarations of its classes in its style attribute.
//
// Thread rules: pure functions, any thread.
#pragma once

#include <string>
#include <vector>

namespace plat::html
{
class Document;
}

namespace editor
{

// One rule of a style sheet whose selector is a class, with or without a
// tag ("SPAN.t5", ".t5"); other selectors are not kept.
struct ClassRule
{
    std::wstring tag;          // upper case, empty for any element
    std::wstring className;
    std::wstring declarations; // "font-weight: bold; font-size: 20pt"
};

// The class rules of a style sheet's text, in the sheet's order.
std::vector<ClassRule> ParseClassRules(const std::wstring& css);

// Gives every element of `doc` with a class that a STYLE element's rules
// name the declarations of those rules in front of its own style attribute
// (its own declarations still win), and drops the classes so resolved.
// The STYLE elements themselves stay.
void InlineClassStyles(plat::html::Document& doc);

} // namespace editor
